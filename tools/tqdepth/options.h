// The command line of tqdepth, parsed strictly: anything not understood is a UsageError naming it, so a
// mistyped option or value never runs a filter with settings the user did not ask for.
#pragma once

#include "disparity_stream.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tqdepth {

enum class Command { Usage, Filters, Run };

// One --set NAME=VALUE, value already parsed; text keeps what the user wrote for messages.
struct Setting {
    std::string name;
    double value = 0;
    std::string text;
};

struct Options {
    Command command = Command::Usage;
    bool helpRequested = false;  // --help asked for the usage text; otherwise it stands in for an error
    std::string filter;
    std::vector<Setting> settings;
    bool preview = false;
    std::vector<std::string> inputs;
    std::string outputDir;
    // The synthetic sequence, used when there are no inputs.
    int frames = 0;
    int width = 0;
    int height = 0;
    // Frames of a disparity-based stream instead of plain depth.
    DisparityStream disparity;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// argv[0] is the program name.
Options parseOptions(int argc, const char* const* argv);

// A decimal number and nothing else (no spaces, no hex, no inf or nan).
bool parseNumber(const std::string& text, double* value);

const char* usageText();

}  // namespace tqdepth
