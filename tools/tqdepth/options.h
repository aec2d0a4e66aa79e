// The command line of tqdepth, parsed strictly: anything not understood is a UsageError naming it, so a
// mistyped option or value never runs a filter with settings the user did not ask for.
#pragma once

#include "command_line.h"
#include "disparity_stream.h"

#include <string>
#include <vector>

namespace tqdepth {

enum class Command { Usage, Filters, Run };

// Raw device frames instead of depth images: each input file is the data of one frame of this format
// (a host TQFormat code) and size, as a camera delivers it.
struct RawFrameOptions {
    bool enabled = false;
    int format = 0;
    int width = 0;
    int height = 0;
};

struct Options {
    Command command = Command::Usage;
    bool helpRequested = false;  // --help asked for the usage text; otherwise it stands in for an error
    std::string filter;
    std::vector<Setting> settings;
    FrameOptions frames;
    // Frames of a disparity-based stream instead of plain depth.
    DisparityStream disparity;
    RawFrameOptions raw;
    // A false-positive parameter file sent to the filter as its configuration blob.
    std::string paramsIni;
};

// argv[0] is the program name.
Options parseOptions(int argc, const char* const* argv);

const char* usageText();

}  // namespace tqdepth
