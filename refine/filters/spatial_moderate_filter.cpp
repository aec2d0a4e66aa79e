/*
 * Sets up and runs a spatial averaging filter on top of BandedSpatialFilter, which is given the
 * schema, class name, error text and defaults defined here. parseParams checks the three arguments
 * and packs them into Params. runKernel hands the current parameters to the average kernel, adding
 * the depth band table only for non-disparity frames.
 */
#include "refine/filters/spatial_moderate_filter.h"

#include <cstdio>

#include "common/config_args.h"
#include "refine/kernels/spatial_average.h"

namespace refine {

namespace {

constexpr SpatialFilterTraits kTraits{
    "magnitude, integer, 1, 3, 1, 1, number of filtering iterations\n"
    "disp_diff, integer, 1, 10000, 1, 160, threshold for non-edge transitions\n"
    "radius, integer, 3, 7, 2, 5, window size",
    3,
    "SpatialModerateFilter",
    "spatial moderate filter error",
    /*readsDepthFacts=*/true,
    /*kernelReadsSource=*/false,
};
// Record order is radius, magnitude, disp_diff, so 5, 1, 160 matches the schema defaults 1, 160,
// 5, which are listed in argument order.
constexpr SpatialModerateParams kDefaults{5, 1, 160};
// A window wider than 7 pixels is refused: 8 and above, and negative sizes, which an 8-bit store would
// turn into windows of up to 255 pixels.
constexpr int kRadiusLimit = 8;

}  // namespace

SpatialModerateFilter::SpatialModerateFilter() : BandedSpatialFilter(kTraits, kDefaults) {}

SpatialModerateFilter::~SpatialModerateFilter() = default;

const char* SpatialModerateFilter::parseParams(const char** argv, Params& wanted) const {
    using namespace tqplugin;
    // A value of -1 fails every range check below.
    const int magnitude = parseInteger(argAt(argv, 0), -1);
    const int dispDiff = parseInteger(argAt(argv, 1), -1);
    const int radius = parseInteger(argAt(argv, 2), -1);
    if (magnitude < 1 || magnitude > 3) {
        return "magnitude";
    }
    if (dispDiff < 1 || dispDiff > 10000) {
        return "disp_diff";
    }
    if (radius < 0 || radius >= kRadiusLimit) {
        return "radius";
    }
    // Stored in record order, not argument order; the checks above keep each value within its
    // field's width (7 fits uint8_t, 10000 fits uint16_t).
    wanted = {static_cast<uint8_t>(radius), static_cast<uint8_t>(magnitude), static_cast<uint16_t>(dispDiff)};
    return nullptr;
}

void SpatialModerateFilter::set_filter_config_data(const void* data, size_t size, tq_error**) {
    if (data == nullptr || size != sizeof(Params)) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // disp_diff is bytes 2 and 3 of the packed record, low byte first: bytes 0xA0, 0x00 give 160.
    const unsigned dispDiff = bytes[2] | (bytes[3] << 8);
    std::printf("pa: %u\n", dispDiff);
}

int SpatialModerateFilter::runKernel(const uint16_t*, uint16_t* pixels, int width, int height) {
    const Params& p = current_filter_params;
    // Disparity frames pass no band table (null, shift 0, 0 bands), so disp_diff alone limits
    // which neighbours are averaged.
    if (current_frame_info.pixel_type == kPixelTypeDisparity) {
        return depth_api_average_filter(pixels, p.radius, width, height, p.magnitude, nullptr, 0, 0, p.disp_diff);
    }
    return depth_api_average_filter(pixels, p.radius, width, height, p.magnitude, depth_diff_lut, depth_shift,
                                    static_cast<uint8_t>(kDepthBands), p.disp_diff);
}

void SpatialModerateFilter::printParams(const Params& params) const {
    std::printf("disp_diff: %d\n", params.disp_diff);
    std::printf("magnitude: %d\n", params.magnitude);
    std::printf("radius:    %d\n", params.radius);
}

}  // namespace refine
