#include "refine/filters/false_positive_config.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdexcept>

#include "common/config_args.h"

namespace refine {

const char* const kFpSchema =
    "fpEdgeBleedFilterEnable, bool, 0, 1, 1, 0, Filter for noise bleeding along object edges. Set to 1 to enable\n"
    "fpebfROIMinXRatio, float, 0, 1, 0.01, 0.0, Process edge bleed noise only within a specified ratio of the "
    "frame's width (X-direction)\n"
    "fpebfROIMaxXRatio, float, 0, 1, 0.01, 1.0, Process edge bleed noise only within a specified ratio of the "
    "frame's width (X-direction)\n"
    "fpebfROIMinYRatio, float, 0, 1, 0.01, 0.0, Process edge bleed noise only within a specified ratio of the "
    "frame's height (Y-direction)\n"
    "fpebfROIMaxYRatio, float, 0, 1, 0.01, 0.6, Process edge bleed noise only within a specified ratio of the "
    "frame's height (Y-direction)\n"
    "fpebfMinBleedLength,  integer, 1, 256, 1, 40,  Process edge bleed noise only when the number of consecutive "
    "pixels with identical depth values meets this length (X-direction)\n"
    "fpTextureSparsityFilterEnable, bool, 0, 1, 1, 0, Filter for noise at low-texture regions . Set to 1 to enable\n"
    "fptsfROIMinXRatio, float, 0, 1, 0.01, 0.0, Process texture sparsity noise only within a specified ratio of "
    "the frame's width (X-direction)\n"
    "fptsfROIMaxXRatio, float, 0, 1, 0.01, 1.0, Process texture sparsity noise only within a specified ratio of "
    "the frame's width (X-direction)\n"
    "fptsfROIMinYRatio, float, 0, 1, 0.01, 0.0, Process texture sparsity noise only within a specified ratio of "
    "the frame's height (Y-direction)\n"
    "fptsfROIMaxYRatio, float, 0, 1, 0.01, 0.6, Process texture sparsity noise only within a specified ratio of "
    "the frame's height (Y-direction)\n"
    "fptsfMaxNoiseLevel, integer, 1, 65535, 1, 6000, Maximum depth value for texture sparsity noise\n"
    "fptsfMaxSpeckleSize, integer, 1, 65535, 1, 1000, Maximum size of texture sparsity noise\n"
    "fpPatternAmbiguityFilterEnable, bool, 0, 1, 1, 0, Filter for the noise at repetitive pattern regions. Set to "
    "1 to enable\n"
    "fppafROIMinXRatio, float, 0, 1, 0.01, 0.0, Process pattern ambiguity noise only within a specified ratio of "
    "the frame's width (X-direction)\n"
    "fppafROIMaxXRatio, float, 0, 1, 0.01, 1.0, Process pattern ambiguity noise only within a specified ratio of "
    "the frame's width (X-direction)\n"
    "fppafROIMinYRatio, float, 0, 1, 0.01, 0.0, Process pattern ambiguity noise only within a specified ratio of "
    "the frame's height (Y-direction)\n"
    "fppafROIMaxYRatio, float, 0, 1, 0.01, 0.6, Process pattern ambiguity noise only within a specified ratio of "
    "the frame's height (Y-direction)\n"
    "fppafMaxNoiseLevel, integer, 1, 65535, 1, 4000, Maximum depth value for pattern ambiguity noise\n"
    "fppafMaxSpeckleSize, integer, 1, 65535, 1, 3000, Maximum size of pattern ambiguity noise\n"
    "fppafMaxWidthRatio, float, 0, 1, 0.01, 0.3,  Classify as pattern ambiguity noise only if the noise span is "
    "less than this ratio of the frame's width\n"
    "fppafMaxHeightRatio, float, 0, 1, 0.01, 0.3,  Classify as pattern ambiguity noise only if the noise span is "
    "less than this ratio of the frame's height\n"
    "fppafTolerance, float, 0, 1, 0.01, 0.15, Tolerance for pattern ambiguity; lower values filter out even slight "
    "ambiguities\n"
    "fppafScore, integer, 1, 65535, 1, 50, Score for pattern ambiguity; lower values filter out even slight "
    "ambiguities";

namespace {

enum class Kind { Bool, Integer, Float };

struct Row {
    const char* name;
    Kind kind;
    double min, max;  // what update_filter_config accepts
};

// The bleed length row advertises 256 but accepts any 16-bit length, as stored configurations rely on.
constexpr Row kRows[kFpRowCount] = {
    {"fpEdgeBleedFilterEnable", Kind::Bool, 0, 1},       {"fpebfROIMinXRatio", Kind::Float, 0, 1},
    {"fpebfROIMaxXRatio", Kind::Float, 0, 1},            {"fpebfROIMinYRatio", Kind::Float, 0, 1},
    {"fpebfROIMaxYRatio", Kind::Float, 0, 1},            {"fpebfMinBleedLength", Kind::Integer, 1, 65535},
    {"fpTextureSparsityFilterEnable", Kind::Bool, 0, 1}, {"fptsfROIMinXRatio", Kind::Float, 0, 1},
    {"fptsfROIMaxXRatio", Kind::Float, 0, 1},            {"fptsfROIMinYRatio", Kind::Float, 0, 1},
    {"fptsfROIMaxYRatio", Kind::Float, 0, 1},            {"fptsfMaxNoiseLevel", Kind::Integer, 1, 65535},
    {"fptsfMaxSpeckleSize", Kind::Integer, 1, 65535},    {"fpPatternAmbiguityFilterEnable", Kind::Bool, 0, 1},
    {"fppafROIMinXRatio", Kind::Float, 0, 1},            {"fppafROIMaxXRatio", Kind::Float, 0, 1},
    {"fppafROIMinYRatio", Kind::Float, 0, 1},            {"fppafROIMaxYRatio", Kind::Float, 0, 1},
    {"fppafMaxNoiseLevel", Kind::Integer, 1, 65535},     {"fppafMaxSpeckleSize", Kind::Integer, 1, 65535},
    {"fppafMaxWidthRatio", Kind::Float, 0, 1},           {"fppafMaxHeightRatio", Kind::Float, 0, 1},
    {"fppafTolerance", Kind::Float, 0, 1},               {"fppafScore", Kind::Integer, 1, 65535},
};

// The leading base-10 integer, as std::stoi reads it but in the "C" locale.
int readInteger(const char* text) {
    if (text == nullptr) throw std::invalid_argument("stoi");
    errno = 0;
    char* end = nullptr;
    const long value = strtol_l(text, &end, 10, tqplugin::cLocale());
    if (end == text) throw std::invalid_argument("stoi");
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) throw std::out_of_range("stoi");
    return static_cast<int>(value);
}

// The leading float, as std::stof reads it but in the "C" locale. NaN reads, and then fails the range.
float readFloat(const char* text) {
    if (text == nullptr) throw std::invalid_argument("stof");
    errno = 0;
    char* end = nullptr;
    const float value = strtof_l(text, &end, tqplugin::cLocale());
    if (end == text) throw std::invalid_argument("stof");
    if (errno == ERANGE) throw std::out_of_range("stof");
    return value;
}

void printLine(const char* label, unsigned value) {
    std::printf("%s%u\n", label, value);
}

}  // namespace

const char* readFpRows(const char** argv, FpRowValues& values) {
    for (size_t i = 0; i < kFpRowCount; ++i) {
        const char* text = tqplugin::argAt(argv, i);
        const double v = kRows[i].kind == Kind::Float ? readFloat(text) : readInteger(text);
        if (!(v >= kRows[i].min && v <= kRows[i].max)) return kRows[i].name;
        values.value[i] = v;
    }
    return nullptr;
}

void storeFpRows(const FpRowValues& values, FalsePositiveFilterParams& a) {
    const double* v = values.value;
    auto flag = [](double x) { return static_cast<uint8_t>(x); };
    auto u16 = [](double x) { return static_cast<uint16_t>(x); };
    auto f = [](double x) { return static_cast<float>(x); };
    EdgeBleedNoiseParams& e = a.edgeBleedFilterParams;
    e.is_edgeBleedFilter_enable = flag(v[0]);
    e.min_x_ratio = f(v[1]);
    e.max_x_ratio = f(v[2]);
    e.min_y_ratio = f(v[3]);
    e.max_y_ratio = f(v[4]);
    e.bleed_num = u16(v[5]);
    TextureSparsityNoiseParams& t = a.textureSparsityFilterParams;
    t.is_textureSparsityFilter_enable = flag(v[6]);
    t.min_x_ratio = f(v[7]);
    t.max_x_ratio = f(v[8]);
    t.min_y_ratio = f(v[9]);
    t.max_y_ratio = f(v[10]);
    t.max_depth = u16(v[11]);
    t.max_size = u16(v[12]);
    PatternAmbiguityNoiseParams& p = a.patternAmbiguityFilterParams;
    p.is_patternAmbiguityFilter_enable = flag(v[13]);
    p.min_x_ratio = f(v[14]);
    p.max_x_ratio = f(v[15]);
    p.min_y_ratio = f(v[16]);
    p.max_y_ratio = f(v[17]);
    p.max_depth = u16(v[18]);
    p.max_size = u16(v[19]);
    t.max_w_ratio = f(v[20]);
    t.max_h_ratio = f(v[21]);
    p.cont_ratio = f(v[22]);
    for (int i = 0; i < kFpTableLength; ++i) p.score_array[i] = u16(v[23]);
}

void resetFpAnchor(FalsePositiveFilterParams& a) {
    EdgeBleedNoiseParams& e = a.edgeBleedFilterParams;
    e.is_edgeBleedFilter_enable = 0;
    e.min_x_ratio = 0.0f;
    e.max_x_ratio = 1.0f;
    e.min_y_ratio = 0.0f;
    e.max_y_ratio = 0.6f;
    e.bleed_num = 40;
    TextureSparsityNoiseParams& t = a.textureSparsityFilterParams;
    t.is_textureSparsityFilter_enable = 0;
    t.min_x_ratio = 0.0f;
    t.max_x_ratio = 1.0f;
    t.min_y_ratio = 0.0f;
    t.max_y_ratio = 0.6f;
    t.max_size = 1000;
    t.max_depth = 6000;
    t.max_w_ratio = 0.3f;
    t.max_h_ratio = 0.3f;
    PatternAmbiguityNoiseParams& p = a.patternAmbiguityFilterParams;
    p.is_patternAmbiguityFilter_enable = 0;
    p.min_x_ratio = 0.0f;
    p.max_x_ratio = 1.0f;
    p.min_y_ratio = 0.0f;
    p.max_y_ratio = 0.6f;
    p.max_size = 3000;
    p.max_depth = 4000;
    p.cont_ratio = 0.15f;
    // Reset clears the scores (construction sets 50): with the rule switched back on, every smooth
    // candidate is then checked against its surroundings.
    for (int i = 0; i < kFpTableLength; ++i) p.score_array[i] = 0;
}

void printFpKeyParams(const FalsePositiveFilterParams& r) {
    printLine("fpEdgeBleedFilterEnable:        ", r.edgeBleedFilterParams.is_edgeBleedFilter_enable == 1);
    printLine("fpebfMinBleedLength:            ", r.edgeBleedFilterParams.bleed_num);
    printLine("fpTextureSparsityFilterEnable:  ",
              r.textureSparsityFilterParams.is_textureSparsityFilter_enable == 1);
    printLine("fptsfMaxNoiseLevel:             ", r.textureSparsityFilterParams.max_depth);
    printLine("fptsfMaxSpeckleSize:            ", r.textureSparsityFilterParams.max_size);
    printLine("fpPatternAmbiguityFilterEnable: ",
              r.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable == 1);
    printLine("fppafMaxNoiseLevel:             ", r.patternAmbiguityFilterParams.max_depth);
    printLine("fppafMaxSpeckleSize:            ", r.patternAmbiguityFilterParams.max_size);
}

}  // namespace refine
