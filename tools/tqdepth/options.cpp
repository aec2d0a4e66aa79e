#include "options.h"

#include "image_io.h"
#include "params_ini.h"

#include <tequra/types.h>

#include <cstdint>
#include <string>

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
    if (!parseNumber(text, &value) || value != static_cast<int>(value) || value < 0 || value > kLargestFormatCode) {
        throw UsageError("--format takes a format code 0.." + std::to_string(kLargestFormatCode) +
                         " or a name (y10, y11, y12, y12-packed, y12-variant, y14, rle, rle14, y10-16), got '" +
                         text + "'");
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

// --format, --width and --height come together, and only with raw input files.
void checkRawFrames(const Options& options, bool formatGiven, bool widthGiven, bool heightGiven) {
    if (!formatGiven && !widthGiven && !heightGiven) {
        return;
    }
    if (!formatGiven || !widthGiven || !heightGiven) {
        throw UsageError("raw frames need all of --format, --width and --height");
    }
    if (options.frames.inputs.empty()) {
        throw UsageError("--format needs raw input files; there is no synthetic raw sequence");
    }
    if (options.frames.preview) {
        throw UsageError("--preview needs depth images as inputs, not raw frames");
    }
    if (options.disparity.enabled) {
        throw UsageError("raw frames cannot be frames of a disparity stream as well");
    }
    if (int64_t{options.raw.width} * options.raw.height > kMaxImagePixels) {
        throw UsageError("raw frames of " + std::to_string(options.raw.width) + "x" +
                         std::to_string(options.raw.height) + " pixels are larger than the tool takes");
    }
}

void parseRun(int argc, const char* const* argv, int first, Options& options) {
    bool onlyInputs = false;  // after "--" every argument is an input, even one starting with '-'
    bool formatGiven = false;
    bool widthGiven = false;
    bool heightGiven = false;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyInputs || arg.empty() || arg[0] != '-') {
            if (options.filter.empty()) {
                options.filter = arg;
            } else {
                options.frames.inputs.push_back(arg);
            }
        } else if (arg == "--") {
            onlyInputs = true;
        } else if (arg == "--set") {
            options.settings.push_back(parseSetting(optionValue(argc, argv, &i), "NAME=VALUE"));
        } else if (arg == "--params-ini") {
            options.paramsIni = optionValue(argc, argv, &i);
        } else if (arg == "--format") {
            options.raw.format = parseRawFormat(optionValue(argc, argv, &i));
            formatGiven = true;
        } else if (arg == "--width") {
            options.raw.width = parseRawSide(arg, optionValue(argc, argv, &i));
            widthGiven = true;
        } else if (arg == "--height") {
            options.raw.height = parseRawSide(arg, optionValue(argc, argv, &i));
            heightGiven = true;
        } else if (!parseFrameOption(argc, argv, &i, options.frames) &&
                   !parseDisparityOption(argc, argv, &i, options.disparity)) {
            throw UsageError("unknown option '" + arg + "'");
        }
    }
    if (options.filter.empty()) {
        throw UsageError("run needs a filter name (tqdepth filters lists them)");
    }
    if (!options.paramsIni.empty() && options.filter != kParamsIniFilter) {
        throw UsageError(std::string("--params-ini configures ") + kParamsIniFilter + " only");
    }
    if (!options.paramsIni.empty() && !options.settings.empty()) {
        throw UsageError("--params-ini sets every parameter; put the values of --set into the file instead");
    }
    checkFrameOptions(options.frames, "run");
    checkDisparityStream(options.disparity);
    checkRawFrames(options, formatGiven, widthGiven, heightGiven);
    options.raw.enabled = formatGiven;
}

}  // namespace

Options parseOptions(int argc, const char* const* argv) {
    Options options;
    if (asksForHelp(argc, argv, 1)) {
        options.helpRequested = true;
        return options;
    }
    if (argc < 2) {
        return options;
    }
    const std::string command = argv[1];
    if (command == "help") {
        options.helpRequested = true;
    } else if (command == "filters") {
        if (argc > 2) {
            throw UsageError(std::string("filters takes no arguments, got '") + argv[2] + "'");
        }
        options.command = Command::Filters;
    } else if (command == "run") {
        options.command = Command::Run;
        parseRun(argc, argv, 2, options);
    } else if (!command.empty() && command[0] == '-') {
        throw UsageError("unknown option '" + command + "'");
    } else {
        throw UsageError("unknown command '" + command + "'");
    }
    return options;
}

const char* usageText() {
    return "usage:\n"
           "  tqdepth filters\n"
           "      List every filter the host can create, with its configuration items.\n"
           "  tqdepth run FILTER [--set NAME=VALUE]... [--preview] [INPUT...] -o OUTDIR\n"
           "      Run one filter instance over the inputs in order and write each result to OUTDIR\n"
           "      under the input's name and format. Inputs are 16-bit single-channel depth images\n"
           "      in millimetres (PNG, or binary PGM with maxval above 255); 0 marks invalid pixels.\n"
           "      Without inputs, a synthetic sequence synth_0000.png... is generated.\n"
           "  tqdepth run FILTER --format F --width W --height H [--set NAME=VALUE]... FILE... -o OUTDIR\n"
           "      Run the filter over raw device frames (for example FrameUnpacker): each FILE is the data\n"
           "      of one W x H frame of format F, and each result is written to OUTDIR as a 16-bit PNG\n"
           "      named after the file.\n"
           "\n"
           "options of run:\n"
           "  -o, --output DIR   output directory, created when missing (required)\n"
           "  --set NAME=VALUE   set a configuration item before the first frame (repeatable)\n"
           "  --preview          also write DIR/preview/<name>.png: input and output side by side\n"
           "  --frames N         length of the synthetic sequence (default 30)\n"
           "  --size WxH         frame size of the synthetic sequence (default 640x480)\n"
           "  --format F         raw frames of host format code F, or y10, y11, y12, y12-packed,\n"
           "                     y12-variant, y14, rle, rle14, y10-16\n"
           "  --width W, --height H  size of the raw frames\n"
           "  --params-ini FILE  FalsePositiveFilter only: load its parameters from an INI file\n"
           "  --                 every later argument is an input file\n"
           "  -h, --help         show this text\n";
}

}  // namespace tqdepth
