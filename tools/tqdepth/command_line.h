// Pieces of command-line parsing that every command of tqdepth reads the same way.
#pragma once

#include "synthetic.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tqdepth {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One --set NAME=VALUE, value already parsed; text keeps what the user wrote for messages.
struct Setting {
    std::string name;
    double value = 0;
    std::string text;
};

// The frames a command runs over and where their results go, read alike by run and chain.
struct FrameOptions {
    std::vector<std::string> inputs;
    std::string outputDir;
    bool preview = false;
    bool difference = false;  // --diff: previews get a panel of the pixels the filters changed
    bool quiet = false;       // --quiet: only failures are said
    // The synthetic sequence, used when there are no inputs.
    int count = kSyntheticFrames;
    int width = kSyntheticWidth;
    int height = kSyntheticHeight;
    bool shapeGiven = false;  // --frames or --size was given
};

// True when --help or -h stands at or after argv[first], before any "--" (what follows that is file
// names, never a request for help).
bool asksForHelp(int argc, const char* const* argv, int first);

// The value of the option at argv[*i], consuming it; a UsageError when it is missing.
std::string optionValue(int argc, const char* const* argv, int* i);

// When argv[*i] is -o, --output, --preview, --diff, --quiet, --frames or --size, consumes it and its value into frames and
// returns true. A bad value is a UsageError naming the option.
bool parseFrameOption(int argc, const char* const* argv, int* i, FrameOptions& frames);

// Refuses a command without an output directory, --frames or --size beside input files, and --diff
// without previews.
void checkFrameOptions(const FrameOptions& frames, const std::string& command);

// NAME=VALUE of --set; expected says what the command takes, for the message when text is not that.
Setting parseSetting(const std::string& text, const std::string& expected);

// A decimal number and nothing else (no spaces, no hex, no inf or nan).
bool parseNumber(const std::string& text, double* value);

// A whole positive decimal number up to limit, digits only.
bool parseCount(const std::string& text, int limit, int* value);

// WIDTHxHEIGHT within the image limits of image_io.h.
bool parseFrameSize(const std::string& text, int* width, int* height);

}  // namespace tqdepth
