// What the frames of a command are, read alike by `run` and `chain`: depth images by default, raw device
// frames with --format, --width and --height, or raw disparity frames of a disparity-based stream with
// the disparity options.
#pragma once

#include "command_line.h"
#include "disparity_stream.h"

#include <cstdint>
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
    // --depth-unit: millimetres one input value stands for (0.2 for depth stored as 1/5000 m); the
    // frames carry it as their value scale, and previews label real millimetres.
    double depthUnit = 1;
    bool depthUnitGiven = false;
};

// When argv[*i] is a raw frame or disparity option, consumes it and its value into input and returns
// true. A bad value is a UsageError naming the option.
bool parseInputOption(int argc, const char* const* argv, int* i, InputOptions& input);

// Refuses input options that do not fit together or with the frames, settles input.raw.enabled, and
// expands the inputs that name directories or globs (raw frames take every file of a directory, depth
// images its .png and .pgm files).
void checkInputOptions(InputOptions& input, FrameOptions& frames);

// The host format code of a raw format name (y12, z16...) or decimal code; a UsageError naming the option.
int parseRawFormat(const std::string& option, const std::string& text);

// The name a raw format is given by ("y12"), or "format N" for a code without one.
std::string rawFormatName(int format);

// Bytes one frame of the format holds at this size; 0 when that varies (run-length coded data) or the
// format is not one the tool knows.
uint64_t rawFrameBytes(int format, int width, int height);

// Refuses, with an ImageError naming path, a raw frame file whose size is not what one frame of the
// format and size holds; formats without a fixed size pass.
void checkRawFileSize(const std::string& path, int format, int width, int height);

// Formats whose frames are plain 16-bit depth values, so their data is a depth image as it stands.
bool isDepthWordFormat(int format);

}  // namespace tqdepth
