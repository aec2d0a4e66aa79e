#include "refine/filters/noise_removal_filter.h"

#include <cstdio>

#include "common/config_args.h"
#include "refine/kernels/speckle.h"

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
constexpr NoiseRemovalParams kDefaults{{848, 480, 256, kAnchorFractionBitSize}, 80};

constexpr int kMaxSizeLimit = 1000;
constexpr int kMinDiffLimit = 10000;
constexpr int kWidthLimit = 1280;
constexpr int kHeightLimit = 1024;
// The kernel's grid, unused with one limit.
constexpr int kGrid = 4;

}  // namespace

NoiseRemovalFilter::NoiseRemovalFilter() : SpeckleFilter(kTraits, kDefaults) {}

NoiseRemovalFilter::~NoiseRemovalFilter() = default;

const char* NoiseRemovalFilter::parseParams(const char** argv, Params& wanted) const {
    using namespace tqplugin;
    const int maxSize = parseInteger(argAt(argv, 0), -1);
    const int minDiff = parseInteger(argAt(argv, 1), -1);
    const int width = parseInteger(argAt(argv, 2), -1);
    const int height = parseInteger(argAt(argv, 3), -1);
    if (maxSize < 1 || maxSize > kMaxSizeLimit) {
        return "max_size";
    }
    if (minDiff < 1 || minDiff > kMinDiffLimit) {
        return "min_diff";
    }
    if (width < 1 || width > kWidthLimit) {
        return "width";
    }
    if (height < 1 || height > kHeightLimit) {
        return "height";
    }
    wanted.max_size = static_cast<uint16_t>(maxSize);
    wanted.anchor.min_diff = static_cast<uint16_t>(minDiff);
    wanted.anchor.width = static_cast<uint64_t>(width);
    wanted.anchor.height = static_cast<uint64_t>(height);
    return nullptr;
}

void NoiseRemovalFilter::scaleLimits(float s) {
    current_filter_params.max_size = scaleLimit(s, anchor_params.max_size);
}

int NoiseRemovalFilter::runKernel(void* work, uint16_t* pixels, int width, int height, uint32_t invalid) {
    const Params& p = current_filter_params;
    const bool banded = current_frame_info.pixel_type != kPixelTypeDisparity;
    return depth_api_softfilter(work, pixels, nullptr, width, height, banded ? depth_diff_lut : nullptr,
                                banded ? depth_shift : 0, banded ? static_cast<uint8_t>(kDepthBands) : 0,
                                p.anchor.min_diff, p.max_size, kGrid, kGrid, invalid, /*single_limit=*/1);
}

void NoiseRemovalFilter::printParams(const Params& params) const {
    std::printf("width:    %llu\n", static_cast<unsigned long long>(params.anchor.width));
    std::printf("height:   %llu\n", static_cast<unsigned long long>(params.anchor.height));
    std::printf("max_size: %d\n", params.max_size);
    std::printf("min_diff: %d\n", params.anchor.min_diff);
}

}  // namespace refine
