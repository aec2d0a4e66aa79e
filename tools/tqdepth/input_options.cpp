/*
 * Parses and cross-checks the options that say what a run reads: raw device frames, a depth unit,
 * or disparity options, which go to their own parser. Raw formats are known by name or decimal
 * code through one table. That table also gives bits per pixel, which sets the expected file size
 * and the name used in messages. checkInputOptions must run after parsing: it expands input paths,
 * refuses combinations that do not fit, and only then sets raw.enabled, which InputFrames reads.
 */
#include "input_options.h"

#include "image_file.h"
#include "image_io.h"
#include "input_paths.h"

#include <tequra/types.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace tqdepth {

namespace {

// Format codes of the host, by the names users know them by, with the bits one pixel takes in a
// frame (0: run-length coded, no fixed size).
struct FormatName {
    const char* name;
    int code;
    int bits;
};
// Two names share one code (z16 and y16). formatOf returns the first match, so
// rawFormatName(TQ_FORMAT_Y16) gives "z16".
constexpr FormatName kRawFormatNames[] = {
    {"z16", TQ_FORMAT_Y16, 16},          {"y16", TQ_FORMAT_Y16, 16},
    {"y12-packed", TQ_FORMAT_Y12_PACKED, 12}, {"rle", TQ_FORMAT_RLE, 0},
    {"y10", TQ_FORMAT_Y10, 10},          {"y11", TQ_FORMAT_Y11, 11},
    {"y12", TQ_FORMAT_Y12, 12},          {"rle14", TQ_FORMAT_RLE_14BIT, 0},
    {"y14", TQ_FORMAT_Y14, 14},          {"y10-16", TQ_FORMAT_Y10_16BIT, 16},
    {"y12-variant", TQ_FORMAT_Y12_VARIANT, 12}, {"y8", TQ_FORMAT_Y8, 8},
};
// This text is not built from the table, so a new entry needs adding here too.
constexpr const char* kRawFormatList = "z16, y16, y8, y10, y11, y12, y12-packed, y12-variant, y14, rle, rle14, y10-16";
constexpr int kLargestFormatCode = 255;
constexpr double kLargestDepthUnit = 1000;  // a metre per value

const FormatName* formatOf(int code) {
    for (const FormatName& f : kRawFormatNames) {
        if (f.code == code) {
            return &f;
        }
    }
    return nullptr;
}

// Each side is capped here at kMaxImageSide; the pixel count is checked separately against
// kMaxImagePixels in checkInputOptions.
int parseRawSide(const std::string& option, const std::string& text) {
    int value = 0;
    if (!parseCount(text, kMaxImageSide, &value)) {
        throw UsageError(option + " takes a whole number of pixels 1.." + std::to_string(kMaxImageSide) + ", got '" +
                         text + "'");
    }
    return value;
}

}  // namespace

int parseRawFormat(const std::string& option, const std::string& text) {
    for (const FormatName& f : kRawFormatNames) {
        if (text == f.name) {
            return f.code;
        }
    }
    double value = 0;
    // The range is checked before the whole-number test converts to int, so a huge code such as 1e10 is
    // refused instead of being converted out of range.
    if (!parseNumber(text, &value) || value < 0 || value > kLargestFormatCode || value != static_cast<int>(value)) {
        throw UsageError(option + " takes a format code 0.." + std::to_string(kLargestFormatCode) + " or a name (" +
                         kRawFormatList + "), got '" + text + "'");
    }
    // A code with no table entry, for example 200, is still returned. rawFrameBytes then gives 0,
    // so files of that code get no size check.
    return static_cast<int>(value);
}

std::string rawFormatName(int format) {
    const FormatName* f = formatOf(format);
    return f != nullptr ? f->name : "format " + std::to_string(format);
}

uint64_t rawFrameBytes(int format, int width, int height) {
    const FormatName* f = formatOf(format);
    if (f == nullptr || f->bits == 0) {
        return 0;
    }
    // Packed formats fill their last byte only partly when the bits do not come out even.
    return (uint64_t(width) * uint64_t(height) * uint64_t(f->bits) + 7) / 8;
}

void checkRawFileSize(const std::string& path, int format, int width, int height) {
    const uint64_t expected = rawFrameBytes(format, width, height);
    std::error_code error;
    // When the size cannot be read, for example for a missing file, error is set and the check is
    // skipped, so the reader later refuses the file with its own message.
    const uintmax_t size = std::filesystem::file_size(path, error);
    // A file of another size is another format or size than the user said; the unpacker would only say
    // "unsupported" or read part of it.
    if (expected != 0 && !error && size != expected) {
        failImage(path, "holds " + std::to_string(size) + " bytes, but a " + std::to_string(width) + "x" +
                            std::to_string(height) + " " + rawFormatName(format) + " frame is " +
                            std::to_string(expected) + " bytes");
    }
}

bool isDepthWordFormat(int format) {
    return format == TQ_FORMAT_Y16;
}

bool parseInputOption(int argc, const char* const* argv, int* i, InputOptions& input) {
    const std::string arg = argv[*i];
    RawFrameOptions& raw = input.raw;
    if (arg == "--format") {
        raw.format = parseRawFormat(arg, optionValue(argc, argv, i));
        raw.formatGiven = true;
    } else if (arg == "--depth-unit") {
        const std::string text = optionValue(argc, argv, i);
        // For example, 0.2 means an input value of 5000 stands for 1000 mm.
        if (!parseNumber(text, &input.depthUnit) || input.depthUnit <= 0 || input.depthUnit > kLargestDepthUnit) {
            throw UsageError("--depth-unit takes the millimetres one input value stands for, above 0 and up to " +
                             std::to_string(static_cast<int>(kLargestDepthUnit)) + " (0.2 for 1/5000 m), got '" +
                             text + "'");
        }
        input.depthUnitGiven = true;
    } else if (arg == "--width") {
        raw.width = parseRawSide(arg, optionValue(argc, argv, i));
        raw.widthGiven = true;
    } else if (arg == "--height") {
        raw.height = parseRawSide(arg, optionValue(argc, argv, i));
        raw.heightGiven = true;
    } else {
        // Anything not a raw or depth-unit option goes to the disparity parser, whose result says
        // whether argv[*i] was consumed.
        return parseDisparityOption(argc, argv, i, input.disparity);
    }
    return true;
}

void checkInputOptions(InputOptions& input, FrameOptions& frames) {
    checkDisparityStream(input.disparity);
    if (input.depthUnitGiven && input.disparity.enabled) {
        throw UsageError("--depth-unit is for depth inputs; a disparity stream gives its unit with --unit");
    }
    if (frames.difference && input.disparity.enabled) {
        throw UsageError("--diff compares depth with depth; disparity inputs are codes");
    }
    RawFrameOptions& raw = input.raw;
    const bool rawGiven = raw.formatGiven || raw.widthGiven || raw.heightGiven;
    // Paths are expanded even without raw options. With any raw option, a directory yields every
    // regular file; without one, only its .png and .pgm files.
    frames.inputs = expandInputPaths(frames.inputs, rawGiven ? InputKind::AnyFile : InputKind::Images);
    if (!rawGiven) {
        return;
    }
    // The three come as a set: for example, --format y16 --width 640 alone is refused here.
    if (!raw.formatGiven || !raw.widthGiven || !raw.heightGiven) {
        throw UsageError("raw frames need all of --format, --width and --height");
    }
    if (frames.inputs.empty()) {
        throw UsageError("--format needs raw input files; there is no synthetic raw sequence");
    }
    if (input.disparity.enabled) {
        throw UsageError("raw frames cannot be frames of a disparity stream as well");
    }
    // The product is taken in int64 to avoid int overflow. 32768x32768 is 2^30 pixels, above the
    // 2^26 limit, though each side alone passes.
    if (int64_t{raw.width} * raw.height > kMaxImagePixels) {
        throw UsageError("raw frames of " + std::to_string(raw.width) + "x" + std::to_string(raw.height) +
                         " pixels are larger than the tool takes");
    }
    // Set only after every refusal has passed, so a refused command never reaches InputFrames with
    // raw frames enabled.
    raw.enabled = true;
}

}  // namespace tqdepth
