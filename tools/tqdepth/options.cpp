#include "options.h"

#include "image_io.h"
#include "outlier_params.h"

#include <tequra/types.h>

#include <cstdint>
#include <string>

namespace tqdepth {

namespace {

void parseRun(int argc, const char* const* argv, int first, Options& options) {
    bool onlyInputs = false;  // after "--" every argument is an input, even one starting with '-'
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
        } else if (arg == "--save-params-ini") {
            options.saveParamsIni = optionValue(argc, argv, &i);
        } else if (!parseFrameOption(argc, argv, &i, options.frames) &&
                   !parseInputOption(argc, argv, &i, options.input)) {
            throw UsageError("unknown option '" + arg + "'");
        }
    }
    if (options.filter.empty()) {
        throw UsageError("run needs a filter name (tqdepth filters lists them)");
    }
    checkFrameOptions(options.frames, "run");
    checkInputOptions(options.input, options.frames);
    checkParamsIniOptions(options);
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
           "  --params-ini FILE  DispOutliersFilter: run its engine with the parameter record of FILE\n"
           "                     (frames of the record's size) instead of the built-in defaults\n"
           "                     FalsePositiveFilter: load its parameters from FILE and send them as its blob\n"
           "  --save-params-ini FILE  DispOutliersFilter with --params-ini: write that record to FILE afterwards\n"
           "  --                 every later argument is an input file\n"
           "  -h, --help         show this text\n";
}

}  // namespace tqdepth
