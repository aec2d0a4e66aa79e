// The command line of tqdepth, parsed strictly: anything not understood is a UsageError naming it, so a
// mistyped option or value never runs a filter with settings the user did not ask for.
#pragma once

#include "command_line.h"
#include "input_options.h"

#include <string>
#include <vector>

namespace tqdepth {

enum class Command { Usage, Filters, Run };

struct Options {
    Command command = Command::Usage;
    bool helpRequested = false;  // --help asked for the usage text; otherwise it stands in for an error
    std::string filter;
    std::vector<Setting> settings;
    FrameOptions frames;
    InputOptions input;
    // DispOutliersFilter: the engine's parameter file to run with, and where to save it;
    // FalsePositiveFilter: a parameter file sent to the filter as its configuration blob.
    std::string paramsIni;
    std::string saveParamsIni;
};

// argv[0] is the program name.
Options parseOptions(int argc, const char* const* argv);

const char* usageText();

}  // namespace tqdepth
