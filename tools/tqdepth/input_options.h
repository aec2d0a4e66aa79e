// What the frames of a command are, read alike by `run` and `chain`: depth images by default, raw device
// frames with --format, --width and --height, or raw disparity frames of a disparity-based stream with
// the disparity options.
#pragma once

#include "command_line.h"
#include "disparity_stream.h"

#include <string>

namespace tqdepth {

// Raw device frames instead of depth images: each input file is the data of one frame of this format
// (a host TQFormat code) and size, as a camera delivers it.
struct RawFrameOptions {
    bool enabled = false;
    int format = 0;
    int width = 0;
    int height = 0;
    // Which of the three options were given; they come together or not at all.
    bool formatGiven = false;
    bool widthGiven = false;
    bool heightGiven = false;
};

struct InputOptions {
    RawFrameOptions raw;
    DisparityStream disparity;  // frames of a disparity-based stream instead of plain depth
};

// When argv[*i] is a raw frame or disparity option, consumes it and its value into input and returns
// true. A bad value is a UsageError naming the option.
bool parseInputOption(int argc, const char* const* argv, int* i, InputOptions& input);

// Refuses input options that do not fit together or with the frames, and settles input.raw.enabled.
void checkInputOptions(InputOptions& input, const FrameOptions& frames);

}  // namespace tqdepth
