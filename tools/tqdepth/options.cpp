#include "options.h"

#include "image_io.h"
#include "synthetic.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tqdepth {

namespace {

constexpr int kMaxFrames = 100000;

// Whole positive decimal number up to limit.
bool parseCount(const std::string& text, int limit, int* value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int parsed = std::atoi(text.c_str());
    if (parsed < 1 || parsed > limit) {
        return false;
    }
    *value = parsed;
    return true;
}

bool parseSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find('x');
    return x != std::string::npos && parseCount(text.substr(0, x), kMaxImageSide, width) &&
           parseCount(text.substr(x + 1), kMaxImageSide, height) && int64_t(*width) * *height <= kMaxImagePixels;
}

Setting parseSetting(const std::string& text) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        throw UsageError("--set expects NAME=VALUE, got '" + text + "'");
    }
    Setting setting;
    setting.name = text.substr(0, eq);
    setting.text = text.substr(eq + 1);
    if (!parseNumber(setting.text, &setting.value)) {
        throw UsageError("--set " + text + ": '" + setting.text + "' is not a number");
    }
    return setting;
}

// Consumes the value of an option that takes one.
std::string optionValue(int argc, const char* const* argv, int* i) {
    if (*i + 1 >= argc) {
        throw UsageError(std::string(argv[*i]) + " needs a value");
    }
    ++*i;
    return argv[*i];
}

void parseRun(int argc, const char* const* argv, int first, Options& options) {
    bool framesGiven = false;
    bool sizeGiven = false;
    bool onlyInputs = false;  // after "--" every argument is an input, even one starting with '-'
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyInputs || arg.empty() || arg[0] != '-') {
            if (options.filter.empty()) {
                options.filter = arg;
            } else {
                options.inputs.push_back(arg);
            }
        } else if (arg == "--") {
            onlyInputs = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!options.outputDir.empty()) {
                throw UsageError("-o given more than once");
            }
            options.outputDir = optionValue(argc, argv, &i);
            if (options.outputDir.empty()) {
                throw UsageError("-o needs a directory");
            }
        } else if (arg == "--set") {
            options.settings.push_back(parseSetting(optionValue(argc, argv, &i)));
        } else if (arg == "--preview") {
            options.preview = true;
        } else if (arg == "--frames") {
            const std::string text = optionValue(argc, argv, &i);
            if (!parseCount(text, kMaxFrames, &options.frames)) {
                throw UsageError("--frames expects a whole number from 1 to " + std::to_string(kMaxFrames) + ", got '" +
                                 text + "'");
            }
            framesGiven = true;
        } else if (arg == "--size") {
            const std::string text = optionValue(argc, argv, &i);
            if (!parseSize(text, &options.width, &options.height)) {
                throw UsageError("--size expects WIDTHxHEIGHT (for example 640x480), got '" + text + "'");
            }
            sizeGiven = true;
        } else if (!parseDisparityOption(argc, argv, &i, options.disparity)) {
            throw UsageError("unknown option '" + arg + "'");
        }
    }
    if (options.filter.empty()) {
        throw UsageError("run needs a filter name (tqdepth filters lists them)");
    }
    if (options.outputDir.empty()) {
        throw UsageError("run needs an output directory: -o OUTDIR");
    }
    checkDisparityStream(options.disparity);
    if (!options.inputs.empty() && (framesGiven || sizeGiven)) {
        throw UsageError("--frames and --size shape the synthetic sequence and cannot be used with input files");
    }
}

}  // namespace

bool parseNumber(const std::string& text, double* value) {
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

Options parseOptions(int argc, const char* const* argv) {
    Options options;
    options.frames = kSyntheticFrames;
    options.width = kSyntheticWidth;
    options.height = kSyntheticHeight;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            break;  // what follows is file names, never a request for help
        }
        if (arg == "--help" || arg == "-h") {
            options.helpRequested = true;
            return options;
        }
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
           "\n"
           "options of run:\n"
           "  -o, --output DIR   output directory, created when missing (required)\n"
           "  --set NAME=VALUE   set a configuration item before the first frame (repeatable)\n"
           "  --preview          also write DIR/preview/<name>.png: input and output side by side\n"
           "  --frames N         length of the synthetic sequence (default 30)\n"
           "  --size WxH         frame size of the synthetic sequence (default 640x480)\n"
           "  --                 every later argument is an input file\n"
           "  -h, --help         show this text\n";
}

}  // namespace tqdepth
