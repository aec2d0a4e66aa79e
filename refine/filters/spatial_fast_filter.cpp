/*
 * Configures the median filter with a window of 3 or 5. The base filter reads only the frame size.
 * Its kernel reads the input's pixels and writes the copy. runKernel picks the kernel that matches
 * the working radius.
 */
#include "refine/filters/spatial_fast_filter.h"

#include <cstdio>

#include "common/config_args.h"
#include "refine/kernels/spatial_median.h"

namespace refine {

namespace {

constexpr SpatialFilterTraits kTraits{
    "radius, integer, 3, 5, 2, 3, window size",
    1,
    "SpatialFastFilter",
    "spatial fast filter error",
    /*readsDepthFacts=*/false,  // only the frame size matters to the median
    /*kernelReadsSource=*/true,
};
constexpr SpatialFastParams kDefaults{3};

}  // namespace

SpatialFastFilter::SpatialFastFilter() : SpatialFilter(kTraits, kDefaults) {}

SpatialFastFilter::~SpatialFastFilter() = default;

const char* SpatialFastFilter::parseParams(const char** argv, Params& wanted) const {
    using namespace tqplugin;
    const int radius = parseInteger(argAt(argv, 0), -1);
    // The schema steps by 2 from 3 to 5, and only those two values are accepted.
    if (radius != 3 && radius != 5) {
        return "radius";
    }
    wanted.radius = static_cast<uint8_t>(radius);
    return nullptr;
}

bool SpatialFastFilter::deriveWorkingParams(const FrameInfoInner& info, tq_error** error) {
    // Nothing is derived from the frame beyond checking its size.
    return checkFrameSize(info, error);
}

int SpatialFastFilter::runKernel(const uint16_t* source, uint16_t* pixels, int width, int height) {
    switch (current_filter_params.radius) {
        case 3:
            return depth_api_medianSmooth3x3(source, pixels, width, height);
        case 5:
            return depth_api_medianSmooth5x5(source, pixels, width, height);
        // A nonzero status makes the base filter report a kernel failure and drop the output.
        default:
            return -1;
    }
}

void SpatialFastFilter::printParams(const Params& params) const {
    std::printf("radius:    %d\n", params.radius);
}

}  // namespace refine
