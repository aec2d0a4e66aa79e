/*
 * Turns the 24-row text configuration of the false-positive filter into its parameter record.
 * kRows pairs each schema row, in kFpSchema's order, with a value kind, an accepted range and the
 * byte offset of the field it sets inside FalsePositiveFilterParams. readFpRows parses and
 * range-checks every argument into an FpRowValues buffer without touching any record. storeFpRows
 * then writes that buffer through the offsets, so a caller can refuse the whole vector before
 * storing anything. resetFpAnchor restores selected byte spans from the default record, and
 * printFpKeyParams prints eight labelled fields.
 */
#include "refine/filters/false_positive_config.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/config_args.h"

namespace refine {

// The rows list the same names in the same order as kRows, so argument i is read against kRows[i].
// The bounds kRows enforces can differ from the ones written here, as the bleed length row shows.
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

// Chooses the parser (readFloat for Float, readInteger otherwise) and the stored width: one byte
// for Bool, a 16-bit word for Integer, a float for Float.
enum class Kind { Bool, Integer, Float };

struct Row {
    // Returned by readFpRows as the refused row's name, so it is the text the host sees in the
    // range error.
    const char* name;
    Kind kind;
    double min, max;  // what update_filter_config accepts
    size_t offset;    // of the anchor field the row sets
};

// Byte offsets of the three rule groups inside the record. The FP_ macros add a member's offset
// within its group, which gives the absolute offset that storeAt and resetFpAnchor write at.
constexpr size_t kEdge = offsetof(FalsePositiveFilterParams, edgeBleedFilterParams);
constexpr size_t kTexture = offsetof(FalsePositiveFilterParams, textureSparsityFilterParams);
constexpr size_t kPattern = offsetof(FalsePositiveFilterParams, patternAmbiguityFilterParams);
#define FP_EB(member) (kEdge + offsetof(EdgeBleedNoiseParams, member))
#define FP_TS(member) (kTexture + offsetof(TextureSparsityNoiseParams, member))
#define FP_PA(member) (kPattern + offsetof(PatternAmbiguityNoiseParams, member))

// The bleed length row advertises 256 but accepts any 16-bit length, as stored configurations rely on.
// The width and height ratio rows set the texture group's fields, which the pattern rule shares; the
// score row sets every entry of the score table.
constexpr Row kRows[kFpRowCount] = {
    {"fpEdgeBleedFilterEnable", Kind::Bool, 0, 1, FP_EB(is_edgeBleedFilter_enable)},
    {"fpebfROIMinXRatio", Kind::Float, 0, 1, FP_EB(min_x_ratio)},
    {"fpebfROIMaxXRatio", Kind::Float, 0, 1, FP_EB(max_x_ratio)},
    {"fpebfROIMinYRatio", Kind::Float, 0, 1, FP_EB(min_y_ratio)},
    {"fpebfROIMaxYRatio", Kind::Float, 0, 1, FP_EB(max_y_ratio)},
    {"fpebfMinBleedLength", Kind::Integer, 1, 65535, FP_EB(bleed_num)},
    {"fpTextureSparsityFilterEnable", Kind::Bool, 0, 1, FP_TS(is_textureSparsityFilter_enable)},
    {"fptsfROIMinXRatio", Kind::Float, 0, 1, FP_TS(min_x_ratio)},
    {"fptsfROIMaxXRatio", Kind::Float, 0, 1, FP_TS(max_x_ratio)},
    {"fptsfROIMinYRatio", Kind::Float, 0, 1, FP_TS(min_y_ratio)},
    {"fptsfROIMaxYRatio", Kind::Float, 0, 1, FP_TS(max_y_ratio)},
    {"fptsfMaxNoiseLevel", Kind::Integer, 1, 65535, FP_TS(max_depth)},
    {"fptsfMaxSpeckleSize", Kind::Integer, 1, 65535, FP_TS(max_size)},
    {"fpPatternAmbiguityFilterEnable", Kind::Bool, 0, 1, FP_PA(is_patternAmbiguityFilter_enable)},
    {"fppafROIMinXRatio", Kind::Float, 0, 1, FP_PA(min_x_ratio)},
    {"fppafROIMaxXRatio", Kind::Float, 0, 1, FP_PA(max_x_ratio)},
    {"fppafROIMinYRatio", Kind::Float, 0, 1, FP_PA(min_y_ratio)},
    {"fppafROIMaxYRatio", Kind::Float, 0, 1, FP_PA(max_y_ratio)},
    {"fppafMaxNoiseLevel", Kind::Integer, 1, 65535, FP_PA(max_depth)},
    {"fppafMaxSpeckleSize", Kind::Integer, 1, 65535, FP_PA(max_size)},
    {"fppafMaxWidthRatio", Kind::Float, 0, 1, FP_TS(max_w_ratio)},
    {"fppafMaxHeightRatio", Kind::Float, 0, 1, FP_TS(max_h_ratio)},
    {"fppafTolerance", Kind::Float, 0, 1, FP_PA(cont_ratio)},
    {"fppafScore", Kind::Integer, 1, 65535, FP_PA(score_array)},
};
// The score row is the last row. storeFpRows repeats its value across the whole score table
// instead of writing a single word.
constexpr size_t kScoreRow = kFpRowCount - 1;

#undef FP_EB
#undef FP_TS
#undef FP_PA

// Writes the value at the offset through a local: anchor fields may lie at odd addresses.
template <class T>
void storeAt(FalsePositiveFilterParams& record, size_t offset, T value) {
    // The byte count comes from T, so the row kind decides how many bytes are written: one for
    // Bool, two for Integer, sizeof(float) for Float.
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &value, sizeof value);
}

// The leading base-10 integer, as std::stoi reads it but in the "C" locale.
int readInteger(const char* text) {
    // A null text is refused as non-numeric rather than parsed.
    if (text == nullptr) throw std::invalid_argument("stoi");
    // errno is cleared first because strtol_l reports overflow only by setting it to ERANGE.
    errno = 0;
    char* end = nullptr;
    // Parsing stops at the first character that is not a digit, so "12abc" reads as 12.
    const long value = strtol_l(text, &end, 10, tqplugin::cLocale());
    if (end == text) throw std::invalid_argument("stoi");
    // Overflow of long and values that fit long but not int are both out of range. For example,
    // with a 64-bit long, 3000000000 passes strtol_l but fails the INT_MAX test.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) throw std::out_of_range("stoi");
    return static_cast<int>(value);
}

// The leading float, as std::stof reads it but in the "C" locale. NaN reads, and then fails the range.
float readFloat(const char* text) {
    if (text == nullptr) throw std::invalid_argument("stof");
    errno = 0;
    char* end = nullptr;
    // Infinities and NaN parse as well. They are returned and left to the caller's range test.
    const float value = strtof_l(text, &end, tqplugin::cLocale());
    if (end == text) throw std::invalid_argument("stof");
    // Overflow beyond the float range throws here instead of being clamped.
    if (errno == ERANGE) throw std::out_of_range("stof");
    return value;
}

void printLine(const char* label, unsigned value) {
    std::printf("%s%u\n", label, value);
}

}  // namespace

// Stops at the first bad row, leaving earlier values in the buffer for the caller to discard.
// Integer rows pass through int before the double comparison, so "1.9" reads as 1 and passes a 1
// to 65535 range.
const char* readFpRows(const char** argv, FpRowValues& values) {
    for (size_t i = 0; i < kFpRowCount; ++i) {
        const char* text = tqplugin::argAt(argv, i);
        const double v = kRows[i].kind == Kind::Float ? readFloat(text) : readInteger(text);
        // The test is written as a negated conjunction, so a NaN, which fails every comparison, is
        // refused too. For example, fptsfROIMaxXRatio = 1.5 returns that row's name.
        if (!(v >= kRows[i].min && v <= kRows[i].max)) return kRows[i].name;
        values.value[i] = v;
    }
    return nullptr;
}

// Expects values already checked by readFpRows: the casts do no tests of their own. For example, a
// ratio of 0.25 is stored as the float 0.25 and a count of 40 as the uint16 40.
void storeFpRows(const FpRowValues& values, FalsePositiveFilterParams& a) {
    for (size_t i = 0; i < kFpRowCount; ++i) {
        const double v = values.value[i];
        switch (kRows[i].kind) {
            case Kind::Bool:
                // Bool rows are 0 or 1 after checking, so a single byte holds them.
                storeAt(a, kRows[i].offset, static_cast<uint8_t>(v));
                break;
            case Kind::Integer:
                // Consecutive 16-bit score entries follow the anchor offset, and each gets the
                // same value.
                for (int k = 0; k < (i == kScoreRow ? kFpTableLength : 1); ++k) {
                    storeAt(a, kRows[i].offset + k * sizeof(uint16_t), static_cast<uint16_t>(v));
                }
                break;
            case Kind::Float:
                storeAt(a, kRows[i].offset, static_cast<float>(v));
                break;
        }
    }
}

// Copies only the listed spans from a freshly built default record. Fields outside them, such as
// the whole groundBelowFilterParams group and the record's sizes, keep what the anchor held.
void resetFpAnchor(FalsePositiveFilterParams& a) {
    // The fields reset restores, as byte spans of the record: each takes its construction value.
    struct Span {
        size_t offset, size;
    };
    // The sizes are byte counts that cover adjacent fields, following the layout the inline notes
    // give. For example, 3 bytes is the one-byte switch plus the 16-bit bleed_num, and 16 bytes is
    // the four float window ratios.
    constexpr Span kRestored[] = {
        // switch and bleed_num; the window
        {kEdge + offsetof(EdgeBleedNoiseParams, is_edgeBleedFilter_enable), 3},
        {kEdge + offsetof(EdgeBleedNoiseParams, min_x_ratio), 16},
        // switch, max_size, max_depth; the window; max_w_ratio and max_h_ratio
        {kTexture + offsetof(TextureSparsityNoiseParams, is_textureSparsityFilter_enable), 5},
        {kTexture + offsetof(TextureSparsityNoiseParams, min_x_ratio), 16},
        {kTexture + offsetof(TextureSparsityNoiseParams, max_w_ratio), 8},
        // switch, max_size, max_depth; the window; cont_ratio
        {kPattern + offsetof(PatternAmbiguityNoiseParams, is_patternAmbiguityFilter_enable), 5},
        {kPattern + offsetof(PatternAmbiguityNoiseParams, min_x_ratio), 16},
        {kPattern + offsetof(PatternAmbiguityNoiseParams, cont_ratio), 4},
    };
    // Built once per call, so every span copies from the same default record.
    const FalsePositiveFilterParams defaults = defaultFpFilterParams();
    for (const Span& span : kRestored) {
        std::memcpy(reinterpret_cast<uint8_t*>(&a) + span.offset,
                    reinterpret_cast<const uint8_t*>(&defaults) + span.offset, span.size);
    }
    // Reset clears the scores (construction sets 50): with the rule switched back on, every smooth
    // candidate is then checked against its surroundings.
    for (int i = 0; i < kFpTableLength; ++i) a.patternAmbiguityFilterParams.score_array[i] = 0;
}

// Switches print as 1 only when their byte is exactly 1; any other nonzero byte prints 0.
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
