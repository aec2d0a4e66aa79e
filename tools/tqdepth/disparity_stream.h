// The disparity stream a run can pretend its images come from: with any of these options, every input
// becomes a raw disparity frame (pixel type disparity) of a disparity-based stream profile carrying the
// given parameters, as a stereo camera would deliver it, so the disparity filters can convert recorded
// disparity images.
#pragma once

#include "image_io.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tqdepth {

struct DisparityStream {
    bool enabled = false;  // any disparity option was given
    bool baselineGiven = false;
    bool fxGiven = false;
    double baseline = 0;  // millimetres
    double fx = 0;        // pixels
    int bitSize = 16;     // significant bits of a code
    int packMode = 2;     // how a code holds its disparity
    double unit = 1;      // depth unit of the stream
    double dispOffset = 0;
    double minDisparity = 0;
    int invalidDisp = 0;
    double zpd = 0;  // mono cameras
    bool dualCamera = true;
    std::optional<int64_t> metadataOffset;  // per-frame disparity search offset
};

// When argv[*i] is a disparity option, consumes it and its value into stream and returns true. A bad
// value is a UsageError naming the option.
bool parseDisparityOption(int argc, const char* const* argv, int* i, DisparityStream& stream);

// Refuses a disparity stream that cannot convert anything: baseline and focal length are required and
// positive, so is the unit, and a mono camera needs its zero-plane distance.
void checkDisparityStream(const DisparityStream& stream);

// Refuses an image of codes with more significant bits than the stream declares: the conversion would
// read them as other disparities. name says which input.
void checkDisparityCodes(const DisparityStream& stream, const DepthImage& codes, const std::string& name);

// The usage lines of the disparity options.
const char* disparityUsageText();

}  // namespace tqdepth
