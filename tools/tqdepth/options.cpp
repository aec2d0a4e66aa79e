/*
 * Parses the filters and run commands into Options. For run, plain words are split by position:
 * the first is always a filter, later ones are filters only until the first input, and everything
 * after that is an input. Each option goes to frame, input or filter handling. After the loop,
 * settings given before any filter name are merged into the first filter. Frame, input and
 * params-ini checks then run in that order; checkInputOptions replaces the input list with its
 * expansion.
 */
#include "options.h"

#include "image_io.h"
#include "outlier_params.h"

#include <tequra/types.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <string>

namespace tqdepth {

namespace {

// A word that can only be a filter name: letters, digits and underscores, starting with a letter, and
// no file or directory of that name. Anything else is an input.
bool namesFilter(const std::string& arg) {
    // For example, "Median_3" can name a filter, but "frame.png" and "3d" cannot. A word naming an
    // existing path is an input even when it looks like a filter name.
    if (arg.empty() || !std::isalpha(static_cast<unsigned char>(arg[0])) ||
        !std::all_of(arg.begin(), arg.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; })) {
        return false;
    }
    std::error_code error;
    // An error from exists counts as "does not exist", so the word is taken as a filter name.
    return !std::filesystem::exists(arg, error);
}

void parseRun(int argc, const char* const* argv, int first, Options& options) {
    bool onlyInputs = false;  // after "--" every argument is an input, even one starting with '-'
    // Options given before the first filter name belong to it, as they did when a run had one filter.
    FilterStep early;
    auto settingsOfCurrent = [&]() -> std::vector<Setting>& {
        // Settings go to the most recent filter, or to early before any filter is named; returning
        // a reference lets --set append in place.
        return options.filters.empty() ? early.settings : options.filters.back().settings;
    };
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyInputs || arg.empty() || arg[0] != '-') {
            // Filter names come first, inputs after them: once an input is seen, the rest are inputs.
            if (options.filters.empty() || (options.frames.inputs.empty() && !onlyInputs && namesFilter(arg))) {
                options.filters.push_back(FilterStep{arg, {}, {}, {}});
            } else {
                options.frames.inputs.push_back(arg);
            }
        } else if (arg == "--") {
            onlyInputs = true;
        } else if (arg == "--set") {
            // Once an input has been seen, a --set cannot be tied to a filter by position, so it
            // is refused rather than given to the last one.
            if (!options.frames.inputs.empty()) {
                throw UsageError("--set after the inputs: give each filter's settings after its name");
            }
            settingsOfCurrent().push_back(parseSetting(optionValue(argc, argv, &i), "NAME=VALUE"));
        } else if (arg == "--params-ini" || arg == "--save-params-ini") {
            if (!options.frames.inputs.empty()) {
                throw UsageError(arg + " after the inputs: give it after its filter's name");
            }
            FilterStep& step = options.filters.empty() ? early : options.filters.back();
            (arg == "--params-ini" ? step.paramsIni : step.saveParamsIni) = optionValue(argc, argv, &i);
        } else if (!parseFrameOption(argc, argv, &i, options.frames) &&
                   !parseInputOption(argc, argv, &i, options.input)) {
            throw UsageError("unknown option '" + arg + "'");
        }
    }
    if (options.filters.empty()) {
        throw UsageError("run needs a filter name (tqdepth filters lists them)");
    }
    FilterStep& firstStep = options.filters.front();
    // Early settings are put in front, so the command-line order of all settings for the first
    // filter is kept.
    firstStep.settings.insert(firstStep.settings.begin(), early.settings.begin(), early.settings.end());
    // A path given after the filter name is kept; the one given before it is used only when none
    // came after.
    if (firstStep.paramsIni.empty()) firstStep.paramsIni = early.paramsIni;
    if (firstStep.saveParamsIni.empty()) firstStep.saveParamsIni = early.saveParamsIni;
    checkFrameOptions(options.frames, "run");
    // Must follow checkFrameOptions; it may replace frames.inputs with the expanded list.
    checkInputOptions(options.input, options.frames);
    checkParamsIniOptions(options);
}

}  // namespace

Options parseOptions(int argc, const char* const* argv) {
    Options options;
    // A help request returns at once, before any command word is parsed.
    if (asksForHelp(argc, argv, 1)) {
        options.helpRequested = true;
        return options;
    }
    // With no command word, command keeps its default and helpRequested stays false.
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
           "  tqdepth run FILTER [--set NAME=VALUE]... [FILTER [--set NAME=VALUE]...]... [--preview]\n"
           "              [INPUT...] -o OUTDIR\n"
           "      Run the filters over the inputs in order, each frame through every filter in the order\n"
           "      given, each filter with the settings that follow its name, and write each result to\n"
           "      OUTDIR under the input's name and format. Inputs are files, directories (their .png\n"
           "      and .pgm files) or quoted globs of 16-bit single-channel depth images (PNG, or binary\n"
           "      PGM with maxval above 255); 0 marks invalid pixels. Without inputs, a synthetic\n"
           "      sequence synth_0000.png... is generated.\n"
           "  tqdepth run FILTER... --format F --width W --height H [--set NAME=VALUE]... FILE... -o OUTDIR\n"
           "      Run the filters over raw device frames (for example FrameUnpacker): each FILE is the data\n"
           "      of one W x H frame of format F (a directory: all its files), and each result is written\n"
           "      to OUTDIR as a 16-bit PNG named after the file.\n"
           "\n"
           "options of run:\n"
           "  -o, --output DIR   output directory, created when missing (required)\n"
           "  --set NAME=VALUE   set a configuration item of the filter named before it (repeatable)\n"
           "  --preview          also write DIR/preview/<name>.png: input and output labelled side by\n"
           "                     side in one colour map, with a colour bar in mm (black: invalid)\n"
           "  --diff             add a difference panel to the previews: pixels changed, filled, removed\n"
           "  --quiet, -q        say nothing but failures\n"
           "  --frames N         length of the synthetic sequence (default 30)\n"
           "  --size WxH         frame size of the synthetic sequence (default 640x480)\n"
           "  --depth-unit MM    millimetres one input value stands for (default 1; 0.2 for 1/5000 m)\n"
           "  --format F         raw frames of host format code F, or z16, y16, y8, y10, y11, y12,\n"
           "                     y12-packed, y12-variant, y14, rle, rle14, y10-16\n"
           "  --width W, --height H  size of the raw frames\n"
           "  --params-ini FILE  for the filter named before it: FalsePositiveFilter loads its parameters\n"
           "                     from FILE as its blob; DispOutliersFilter, run alone, runs its engine with\n"
           "                     the record of FILE (frames of the record's size) instead of its defaults\n"
           "  --save-params-ini FILE  DispOutliersFilter with --params-ini: write that record to FILE afterwards\n"
           "  --                 every later argument is an input file\n"
           "  -h, --help         show this text\n";
}

}  // namespace tqdepth
