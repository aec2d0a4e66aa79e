#include "refine/engines/disp_outliers_ini.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "common/config_args.h"
#include "refine/engines/ini_file.h"

namespace {

using Params = DispOutliersFilterParams;

// Room for the longest message of the presence checks: "Field %s not found in section %s" with the
// longest key and section names below.
constexpr size_t kMessageSize = 256;
// Floats are written with the fewest significant digits, from six, that read back as the same value;
// nine always do.
constexpr int kFloatDigits = 6;
constexpr int kExactFloatDigits = 9;
constexpr uint32_t kLow16 = 0xFFFFu;

// Where a layout keeps each group and how it names the indexed keys.
struct Layout {
    const char* speckle;
    const char* farDubious;
    const char* farIsolate;
    const char* nearDubious;
    const char* nearIsolate;
    const char* noiseInterval;
    int firstIndex;
    std::string (*roiKey)(int index);
    std::string (*bigRoiKey)(int index);
    std::string (*intervalKey)(int index);
};

const Layout kLoaderLayout{
    "speckleFilterParams",
    "dubiousJudgeParams",
    "isolateJudgeParams",
    "nearDubiousJudgeParams",
    "nearIsolateJudgeParams",
    "nearnoise_interval",
    1,
    [](int i) { return "roi_coord" + std::to_string(i); },
    [](int i) { return "roi_coord" + std::to_string(i) + "_big_noise"; },
    [](int i) { return "isolate_diff_interval" + std::to_string(i); },
};

const Layout kWriterLayout{
    "SpeckleFilterParams",
    "DubiousFarNoiseParams",
    "IsolateFarNoiseParams",
    "DubiousNearNoiseParams",
    "IsolateNearNoiseParams",
    "noise_interval",
    0,
    [](int k) { return "roi_" + std::to_string(k); },
    [](int k) { return "roi_big_" + std::to_string(k); },
    [](int k) { return "diff_interval_" + std::to_string(k); },
};

// The warnings of malformed list entries, as the loader has always printed them.
constexpr const char* kRoiWarning = "warningROI coord pair ";
constexpr const char* kFarIntervalWarning = "warningdisparity interval ";
constexpr const char* kNearIntervalWarning =
    "warning\xEF\xBF\xBD\xEF\xBF\xBD"
    "disparity interval ";
constexpr const char* kEntryWarningEnd = " 's format error";
constexpr const char* kNoiseIntervalWarning = "warning disparity interval ";

inline bool isScanBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer (blanks, optional sign, digits) as its low 16 bits, whatever its length, so no value
// of a file can overflow. Advances p past it; false without digits.
bool readLow16(const char*& p, uint16_t& out) {
    while (isScanBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    uint32_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        value = (value * 10 + static_cast<uint32_t>(*p++ - '0')) & kLow16;
    out = static_cast<uint16_t>((negative ? 0u - value : value) & kLow16);
    return true;
}

// A finite float: "nan", "inf" and values beyond float's range are malformed, as for the plain fields.
bool readFloat(const char*& p, float& out) {
    char* end = nullptr;
    out = strtof_l(p, &end, tqplugin::cLocale());
    if (end == p || !std::isfinite(out)) return false;
    p = end;
    return true;
}

// "a,b": two integers, each kept as its low 16 bits; anything after the second is ignored.
bool parsePair(const std::string& text, uint16_t& a, uint16_t& b) {
    const char* p = text.c_str();
    if (!readLow16(p, a) || *p != ',') return false;
    ++p;
    return readLow16(p, b);
}

// "x_b,y_b,x_e,y_e".
bool parseRoi(const std::string& text, ROICoord& roi) {
    const char* p = text.c_str();
    float* const corners[] = {&roi.x_b, &roi.y_b, &roi.x_e, &roi.y_e};
    for (size_t k = 0; k < 4; ++k) {
        if (k > 0) {
            if (*p != ',') return false;
            ++p;
        }
        if (!readFloat(p, *corners[k])) return false;
    }
    return true;
}

class Loader {
public:
    Loader(ini::IniFile& model, const Layout& layout, Params& record) : model_(model), layout_(layout), r_(record) {}

    bool run() {
        return speckle() && farDubious() && isolation(layout_.farIsolate, r_.iso_far_params, kFarIntervalWarning) &&
               nearDubious() && isolation(layout_.nearIsolate, r_.iso_near_params, kNearIntervalWarning);
    }

private:
    bool speckle() {
        const char* s = layout_.speckle;
        if (!plainKeys(s, {"img_width", "img_height", "new_val", "max_speckle_size", "max_diff"})) return false;
        auto& p = r_.spec_params;
        p.img_width = u16(s, "img_width");
        p.img_height = u16(s, "img_height");
        p.new_val = u16(s, "new_val");
        p.max_speckle_size = u16(s, "max_speckle_size");
        p.max_diff = u16(s, "max_diff");
        return true;
    }

    bool farDubious() {
        const char* s = layout_.farDubious;
        if (!plainKeys(s, {"max_pixel_count", "min_disp_mean", "max_y_ratio", "max_w_ratio", "max_h_ratio",
                           "max_disp_contrast", "roi_count"})) {
            return false;
        }
        auto& p = r_.dub_far_params;
        p.max_pixel_count = u16(s, "max_pixel_count");
        p.min_disp_mean = f32(s, "min_disp_mean");
        p.max_y_ratio = f32(s, "max_y_ratio");
        p.max_w_ratio = f32(s, "max_w_ratio");
        p.max_h_ratio = f32(s, "max_h_ratio");
        p.max_disp_contrast = f32(s, "max_disp_contrast");
        p.roi_count = u16(s, "roi_count");
        return rois(s, p.roi_count, layout_.roiKey, p.roi_coords);
    }

    bool isolation(const char* s, Params::IsolateNoiseParams& p, const char* warning) {
        if (!plainKeys(s, {"isolate_neighbor_dist", "isolate_direction_num", "isolate_neighbor_dist_second",
                           "isolate_diff_max", "isolate_diff_num"})) {
            return false;
        }
        p.isolate_neighbor_dist = u16(s, "isolate_neighbor_dist");
        p.isolate_direction_num = u16(s, "isolate_direction_num");
        p.isolate_neighbor_dist_second = u16(s, "isolate_neighbor_dist_second");
        p.isolate_diff_max = u16(s, "isolate_diff_max");
        p.isolate_diff_num = u16(s, "isolate_diff_num");
        return entries(
            s, p.isolate_diff_num, layout_.intervalKey, warning, p.isolate_diff_intervals,
            [](const std::string& text, DiffInterval& iv) { return parsePair(text, iv.low_diff, iv.high_diff); });
    }

    bool nearDubious() {
        const char* s = layout_.nearDubious;
        if (!plainKeys(s, {"max_pixel_count", "max_disp_contrast", layout_.noiseInterval, "roi_count",
                           "max_pixel_count_big_noise", "roi_count_big_noise"})) {
            return false;
        }
        auto& p = r_.dub_near_params;
        p.max_pixel_count = u16(s, "max_pixel_count");
        p.max_disp_contrast = f32(s, "max_disp_contrast");
        uint16_t low = 0;
        uint16_t high = 0;
        if (parsePair(text(s, layout_.noiseInterval), low, high)) {
            p.noise_interval = {low, high};
        } else {
            std::fprintf(stderr, "%s%s\n", kNoiseIntervalWarning, kEntryWarningEnd);
        }
        p.roi_count = u16(s, "roi_count");
        p.max_pixel_count_big_noise = u16(s, "max_pixel_count_big_noise");
        p.roi_count_big_noise = u16(s, "roi_count_big_noise");
        return rois(s, p.roi_count, layout_.roiKey, p.roi_coords) &&
               rois(s, p.roi_count_big_noise, layout_.bigRoiKey, p.roi_coords_big_noise);
    }

    bool rois(const char* s, uint16_t& count, std::string (*keyOf)(int), std::vector<ROICoord>& list) {
        return entries(s, count, keyOf, kRoiWarning, list, parseRoi);
    }

    // The count entries of a list, appended in order: a missing key ends the load, a malformed entry is
    // reported with `warning` and its index and skipped. The count then says how many entries were
    // stored, so the record describes its own lists and writes back as it was loaded.
    template <class T, class Parse>
    bool entries(const char* s, uint16_t& count, std::string (*keyOf)(int), const char* warning,
                 std::vector<T>& list, Parse parse) {
        uint16_t stored = 0;
        for (int k = 0; k < count; ++k) {
            const int index = layout_.firstIndex + k;
            const std::string key = keyOf(index);
            if (!fieldPresent(s, key)) return false;
            T entry{};
            if (parse(text(s, key), entry)) {
                list.push_back(entry);
                ++stored;
            } else {
                std::fprintf(stderr, "%s%d%s\n", warning, index, kEntryWarningEnd);
            }
        }
        count = stored;
        return true;
    }

    // The section must hold fields, and each of the keys.
    bool plainKeys(const char* s, std::initializer_list<const char*> keys) {
        char message[kMessageSize] = {};
        if (check_de_section(model_, s, message, sizeof message) != 0) {
            std::fprintf(stderr, "%s\n", message);
            return false;
        }
        for (const char* key : keys) {
            if (!fieldPresent(s, key)) return false;
        }
        return true;
    }

    // Looks the key up in place; only a missing key pays for the presence check's copy of the model, so a
    // file of many list entries costs one lookup per entry.
    bool fieldPresent(const char* s, const std::string& key) {
        const auto& sections = model_.sections();
        const auto section = sections.find(s);
        if (section != sections.end() && section->second.count(key) != 0) return true;
        char message[kMessageSize] = {};
        check_de_field(model_, s, key.c_str(), message, sizeof message);
        std::fprintf(stderr, "%s\n", message);
        return false;
    }

    const std::string& text(const char* s, const std::string& key) { return model_[s][key].asString(); }
    uint16_t u16(const char* s, const char* key) { return model_[s][key].asUInt16(); }
    float f32(const char* s, const char* key) { return model_[s][key].asFloat(); }

    ini::IniFile& model_;
    const Layout& layout_;
    Params& r_;
};

bool holdsFields(const ini::IniFile& model, const char* section) {
    const auto found = model.sections().find(section);
    return found != model.sections().end() && !found->second.empty();
}

// The text of a float in the "C" locale, as short as reads back the same value.
std::string floatText(float value) {
    std::string text;
    for (int digits = kFloatDigits; digits <= kExactFloatDigits; ++digits) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << std::setprecision(digits) << value;
        text = out.str();
        if (strtof_l(text.c_str(), nullptr, tqplugin::cLocale()) == value) break;
    }
    return text;
}

// Writes the record as the writer layout names it; every stream in the "C" locale.
class Writer {
public:
    explicit Writer(std::ostream& out) : out_(out) {}

    void write(const Params& r) {
        const Layout& l = kWriterLayout;
        section(l.speckle);
        line("img_width", r.spec_params.img_width);
        line("img_height", r.spec_params.img_height);
        line("new_val", r.spec_params.new_val);
        line("max_speckle_size", r.spec_params.max_speckle_size);
        line("max_diff", r.spec_params.max_diff);
        out_ << '\n';

        const auto& far = r.dub_far_params;
        section(l.farDubious);
        line("max_pixel_count", far.max_pixel_count);
        line("min_disp_mean", floatText(far.min_disp_mean));
        line("max_y_ratio", floatText(far.max_y_ratio));
        line("max_w_ratio", floatText(far.max_w_ratio));
        line("max_h_ratio", floatText(far.max_h_ratio));
        line("max_disp_contrast", floatText(far.max_disp_contrast));
        rois("roi_count", far.roi_count, far.roi_coords, l.roiKey);
        out_ << '\n';

        isolation(l.farIsolate, r.iso_far_params);
        out_ << '\n';

        const auto& near = r.dub_near_params;
        section(l.nearDubious);
        line("max_pixel_count", near.max_pixel_count);
        line("max_disp_contrast", floatText(near.max_disp_contrast));
        line(l.noiseInterval, std::to_string(near.noise_interval.low) + "," + std::to_string(near.noise_interval.high));
        rois("roi_count", near.roi_count, near.roi_coords, l.roiKey);
        line("max_pixel_count_big_noise", near.max_pixel_count_big_noise);
        rois("roi_count_big_noise", near.roi_count_big_noise, near.roi_coords_big_noise, l.bigRoiKey);
        out_ << '\n';

        isolation(l.nearIsolate, r.iso_near_params);
    }

private:
    // Entries below the count field that the list holds; the count written is their number, so the file
    // never names an entry it does not have.
    template <class T>
    static size_t written(uint16_t count, const std::vector<T>& list) {
        return count < list.size() ? count : list.size();
    }

    void section(const char* name) { out_ << '[' << name << "]\n"; }
    void line(const std::string& key, const std::string& value) { out_ << key << '=' << value << '\n'; }
    void line(const std::string& key, unsigned value) { line(key, std::to_string(value)); }

    void rois(const char* countKey, uint16_t count, const std::vector<ROICoord>& list, std::string (*keyOf)(int)) {
        const size_t n = written(count, list);
        line(countKey, static_cast<unsigned>(n));
        for (size_t k = 0; k < n; ++k) {
            const ROICoord& roi = list[k];
            line(keyOf(static_cast<int>(k)),
                 floatText(roi.x_b) + "," + floatText(roi.y_b) + "," + floatText(roi.x_e) + "," + floatText(roi.y_e));
        }
    }

    void isolation(const char* name, const Params::IsolateNoiseParams& iso) {
        section(name);
        const size_t n = written(iso.isolate_diff_num, iso.isolate_diff_intervals);
        line("isolate_diff_num", static_cast<unsigned>(n));
        for (size_t k = 0; k < n; ++k) {
            const DiffInterval& iv = iso.isolate_diff_intervals[k];
            line(kWriterLayout.intervalKey(static_cast<int>(k)),
                 std::to_string(iv.low_diff) + "," + std::to_string(iv.high_diff));
        }
        line("isolate_neighbor_dist", iso.isolate_neighbor_dist);
        line("isolate_direction_num", iso.isolate_direction_num);
        line("isolate_neighbor_dist_second", iso.isolate_neighbor_dist_second);
        line("isolate_diff_max", iso.isolate_diff_max);
    }

    std::ostream& out_;
};

}  // namespace

int load_do_filter_params(const char* path, DispOutliersFilterParams& record) noexcept {
    try {
        if (path == nullptr || !std::ifstream(path)) {
            std::fprintf(stderr, "Cannot open file %s\n", path != nullptr ? path : "");
            return -1;
        }
        ini::IniFile model(path, '=', ';');
        // A file in the writer's layout is read by the writer's names; any other by the loader's own, whose
        // first section then reports what is missing.
        const bool written = holdsFields(model, kWriterLayout.speckle) && !holdsFields(model, kLoaderLayout.speckle);
        return Loader(model, written ? kWriterLayout : kLoaderLayout, record).run() ? 0 : -1;
    } catch (...) {
        // Syntax errors and numbers that do not convert end the load without a message.
        return -1;
    }
}

void writeConfigAsIni(const DispOutliersFilterParams& record, const char* path) noexcept {
    try {
        if (path == nullptr) return;
        std::ostringstream text;
        text.imbue(std::locale::classic());
        Writer(text).write(record);
        std::ofstream file(path, std::ios::out | std::ios::trunc);
        if (!file) return;
        file << text.str();
    } catch (...) {
        // Out of memory: the writer reports nothing.
    }
}
