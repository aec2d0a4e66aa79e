#include "input_options.h"

#include "image_io.h"

#include <tequra/types.h>

#include <cstdint>

namespace tqdepth {

namespace {

// Format codes of the host, by the names users know them by.
struct FormatName {
    const char* name;
    int code;
};
constexpr FormatName kRawFormatNames[] = {
    {"y12-packed", TQ_FORMAT_Y12_PACKED},
    {"rle", TQ_FORMAT_RLE},
    {"y10", TQ_FORMAT_Y10},
    {"y11", TQ_FORMAT_Y11},
    {"y12", TQ_FORMAT_Y12},
    {"rle14", TQ_FORMAT_RLE_14BIT},
    {"y14", TQ_FORMAT_Y14},
    {"y10-16", TQ_FORMAT_Y10_16BIT},
    {"y12-variant", TQ_FORMAT_Y12_VARIANT},
};
constexpr int kLargestFormatCode = 255;

int parseRawFormat(const std::string& text) {
    for (const FormatName& f : kRawFormatNames) {
        if (text == f.name) {
            return f.code;
        }
    }
    double value = 0;
    // The range is checked before the whole-number test converts to int, so a huge code such as 1e10 is
    // refused instead of being converted out of range.
    if (!parseNumber(text, &value) || value < 0 || value > kLargestFormatCode || value != static_cast<int>(value)) {
        throw UsageError("--format takes a format code 0.." + std::to_string(kLargestFormatCode) +
                         " or a name (y10, y11, y12, y12-packed, y12-variant, y14, rle, rle14, y10-16), got '" + text +
                         "'");
    }
    return static_cast<int>(value);
}

int parseRawSide(const std::string& option, const std::string& text) {
    int value = 0;
    if (!parseCount(text, kMaxImageSide, &value)) {
        throw UsageError(option + " takes a whole number of pixels 1.." + std::to_string(kMaxImageSide) + ", got '" +
                         text + "'");
    }
    return value;
}

}  // namespace

bool parseInputOption(int argc, const char* const* argv, int* i, InputOptions& input) {
    const std::string arg = argv[*i];
    RawFrameOptions& raw = input.raw;
    if (arg == "--format") {
        raw.format = parseRawFormat(optionValue(argc, argv, i));
        raw.formatGiven = true;
    } else if (arg == "--width") {
        raw.width = parseRawSide(arg, optionValue(argc, argv, i));
        raw.widthGiven = true;
    } else if (arg == "--height") {
        raw.height = parseRawSide(arg, optionValue(argc, argv, i));
        raw.heightGiven = true;
    } else {
        return parseDisparityOption(argc, argv, i, input.disparity);
    }
    return true;
}

void checkInputOptions(InputOptions& input, const FrameOptions& frames) {
    checkDisparityStream(input.disparity);
    RawFrameOptions& raw = input.raw;
    if (!raw.formatGiven && !raw.widthGiven && !raw.heightGiven) {
        return;
    }
    if (!raw.formatGiven || !raw.widthGiven || !raw.heightGiven) {
        throw UsageError("raw frames need all of --format, --width and --height");
    }
    if (frames.inputs.empty()) {
        throw UsageError("--format needs raw input files; there is no synthetic raw sequence");
    }
    if (frames.preview) {
        throw UsageError("--preview needs depth images as inputs, not raw frames");
    }
    if (input.disparity.enabled) {
        throw UsageError("raw frames cannot be frames of a disparity stream as well");
    }
    if (int64_t{raw.width} * raw.height > kMaxImagePixels) {
        throw UsageError("raw frames of " + std::to_string(raw.width) + "x" + std::to_string(raw.height) +
                         " pixels are larger than the tool takes");
    }
    raw.enabled = true;
}

}  // namespace tqdepth
