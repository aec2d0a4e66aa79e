/*
 * Configures the recursive edge-preserving smoothing filter from four values: magnitude, alpha,
 * disp_diff and radius. parseParams checks every value before anything is written. Disparity
 * frames are smoothed directly with disp_diff. Depth frames are smoothed with the band table and
 * shift that BandedSpatialFilter derives from disp_diff when the frame facts change.
 */
#include "refine/filters/spatial_advanced_filter.h"

#include <cstdio>

#include "common/config_args.h"
#include "refine/kernels/spatial_recursive.h"

namespace refine {

namespace {

constexpr SpatialFilterTraits kTraits{
    "magnitude, integer, 1, 5, 1, 1, number of filtering iterations\n"
    "alpha, float, 0.1, 1, 0.01, 0.5, weight for the current pixel value\n"
    "disp_diff, integer, 1, 10000, 1, 160, threshold for non-edge transitions\n"
    "radius, integer, 0, 8, 1, 1, radius of holes in depth image to be filled",
    4,
    "SpatialaDvancedFilter",  // the name its errors have always carried, misspelling included
    "spatial advanced filter error",
    /*readsDepthFacts=*/true,
    /*kernelReadsSource=*/false,
};
constexpr SpatialAdvancedParams kDefaults{1, 0.5f, 160, 1};
constexpr float kMinAlpha = 0.1f;
constexpr float kMaxAlpha = 1.0f;

}  // namespace

SpatialAdvancedFilter::SpatialAdvancedFilter() : BandedSpatialFilter(kTraits, kDefaults) {}

SpatialAdvancedFilter::~SpatialAdvancedFilter() = default;

const char* SpatialAdvancedFilter::parseParams(const char** argv, Params& wanted) const {
    using namespace tqplugin;
    // All four values are parsed before any is checked. wanted is assigned only after every check
    // passes, so a refusal leaves it unchanged.
    const int magnitude = parseInteger(argAt(argv, 0), -1);
    const float alpha = static_cast<float>(parseDecimal(argAt(argv, 1)));
    const int dispDiff = parseInteger(argAt(argv, 2), -1);
    const int radius = parseInteger(argAt(argv, 3), -1);
    if (magnitude < 1 || magnitude > 5) {
        return "magnitude";
    }
    // The negated range test also refuses a NaN alpha.
    if (!(alpha >= kMinAlpha && alpha <= kMaxAlpha)) {
        return "alpha";
    }
    if (dispDiff < 1 || dispDiff > 10000) {
        return "disp_diff";
    }
    if (radius < 0 || radius > 8) {
        return "radius";
    }
    wanted = {static_cast<uint8_t>(magnitude), alpha, static_cast<uint16_t>(dispDiff), static_cast<uint16_t>(radius)};
    return nullptr;
}

int SpatialAdvancedFilter::runKernel(const uint16_t*, uint16_t* pixels, int width, int height) {
    const Params& p = current_filter_params;
    // The low byte is taken; the accepted range of 0 to 8 passes through unchanged.
    const uint8_t radius = static_cast<uint8_t>(p.radius & 0xff);
    // Disparity is smoothed with its own step in one round; depth with the band table, magnitude rounds.
    if (current_frame_info.pixel_type == kPixelTypeDisparity) {
        // The disparity kernel takes disp_diff directly as a float threshold.
        return depth_api_spatial_filter_origin(pixels, width, height, p.magnitude, radius, 1, 1, p.alpha,
                                               static_cast<float>(p.disp_diff));
    }
    // The depth kernel reads depth_diff_lut and depth_shift, which the base fills whenever the
    // frame facts change.
    return depth_api_spatial_filter_origin_lut(pixels, width, height, depth_diff_lut, depth_shift,
                                               static_cast<uint8_t>(kDepthBands), p.magnitude, radius, 1, 1, p.alpha);
}

void SpatialAdvancedFilter::printParams(const Params& params) const {
    std::printf("alpha:     %f\n", static_cast<double>(params.alpha));
    std::printf("disp_diff: %d\n", params.disp_diff);
    std::printf("magnitude: %d\n", params.magnitude);
    std::printf("radius:    %d\n", params.radius);
}

}  // namespace refine
