// The command line of tqdepth, parsed strictly: anything not understood is a UsageError naming it, so a
// mistyped option or value never runs a filter with settings the user did not ask for.
#pragma once

#include "command_line.h"
#include "input_options.h"

#include <string>
#include <vector>

namespace tqdepth {

enum class Command { Usage, Filters, Run };

// One filter of a run with what configures it: the options given after its name, up to the next filter.
// Per-filter options join this record.
struct FilterStep {
    std::string name;
    std::vector<Setting> settings;
    // A parameter file: FalsePositiveFilter takes it as its configuration blob; DispOutliersFilter, run on
    // its own, runs its engine with the file's record, which saveParamsIni then writes back.
    std::string paramsIni;
    std::string saveParamsIni;
};

struct Options {
    Command command = Command::Usage;
    bool helpRequested = false;  // --help asked for the usage text; otherwise it stands in for an error
    // The filters in the order each frame goes through them.
    std::vector<FilterStep> filters;
    FrameOptions frames;
    InputOptions input;
};

// argv[0] is the program name.
Options parseOptions(int argc, const char* const* argv);

const char* usageText();

}  // namespace tqdepth
