/*
 * Sets up the speckle filter that removes small patches with one size limit for the whole frame.
 * Configuration text is checked into a wanted record: max_size first, then the anchor values. The
 * working max_size is scaled from the configured one for each frame resolution. The kernel then
 * gets that single limit through workingLimits.
 */
#include "refine/filters/noise_removal_filter.h"

#include <cstdio>

#include "common/config_args.h"

namespace refine {

namespace {

constexpr SpeckleFilterTraits kTraits{
    "max_size, integer, 1, 1000, 1, 80, Max size of noise pixels\n"
    "min_diff, integer, 1, 10000, 1, 256, difference threshold between neighbor pixels\n"
    "width, integer, 1, 1280, 1, 848, depth map width of the above 2 parameters corresponded\n"
    "height, integer, 1, 1024, 1, 480, depth map height of the above 2 parameters corresponded",
    4,
    "NoiseRemovalFilter",
    "noise removal filter error",
    /*resetClearsChanged=*/false,
};
// The same values as the schema's defaults: an anchor of 848 x 480 with difference 256, and
// max_size 80.
constexpr NoiseRemovalParams kDefaults{{848, 480, 256, kAnchorFractionBitSize}, 80};

constexpr int kMaxSizeLimit = 1000;
// The kernel's grid, unused with one limit.
constexpr int kGrid = 4;

}  // namespace

NoiseRemovalFilter::NoiseRemovalFilter() : SpeckleFilter(kTraits, kDefaults) {}

NoiseRemovalFilter::~NoiseRemovalFilter() = default;

const char* NoiseRemovalFilter::parseParams(const char** argv, Params& wanted) const {
    using namespace tqplugin;
    const int maxSize = parseInteger(argAt(argv, 0), -1);
    // Unreadable text parses as -1, so it is refused here together with values outside 1..1000.
    // The name of the refused parameter is returned.
    if (maxSize < 1 || maxSize > kMaxSizeLimit) {
        return "max_size";
    }
    wanted.max_size = static_cast<uint16_t>(maxSize);
    // The anchor's values start at argument 1, and its answer becomes this function's answer.
    return parseAnchor(argv, 1, wanted.anchor);
}

void NoiseRemovalFilter::scaleLimits(float s) {
    // The value is always scaled from the configured max_size, never from the last working one, so
    // repeated rescaling does not compound.
    current_filter_params.max_size = scaleLimit(s, anchor_params.max_size);
}

SpeckleLimits NoiseRemovalFilter::workingLimits() const {
    return {nullptr, current_filter_params.max_size, kGrid, /*single=*/true};
}

void NoiseRemovalFilter::printLimits(const Params& params) const {
    std::printf("max_size: %d\n", params.max_size);
}

}  // namespace refine
