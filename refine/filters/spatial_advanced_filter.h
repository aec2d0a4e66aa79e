// SpatialAdvancedFilter: recursive, edge-preserving smoothing of a depth or disparity frame with small
// holes filled from their valid neighbours. Neighbours blend only where they are within the depth step a
// surface may make at that depth, so edges stay sharp.
#pragma once

#include <cstdint>

#include "refine/filters/spatial_filter_base.h"

namespace refine {

#pragma pack(push, 1)
struct SpatialAdvancedParams {
    uint8_t magnitude;
    float alpha;         // checked, never weighs: the blend is the plain mean
    uint16_t disp_diff;  // disparity step with 8 fractional bits
    uint16_t radius;     // holes of up to radius - 1 pixels are filled

    bool operator==(const SpatialAdvancedParams& other) const {
        return magnitude == other.magnitude && alpha == other.alpha && disp_diff == other.disp_diff &&
               radius == other.radius;
    }
};
#pragma pack(pop)

class SpatialAdvancedFilter : public BandedSpatialFilter<SpatialAdvancedParams> {
public:
    using Params = SpatialAdvancedParams;

    SpatialAdvancedFilter();
    ~SpatialAdvancedFilter() override;

private:
    const char* parseParams(const char** argv, Params& wanted) const override;
    int runKernel(const uint16_t* source, uint16_t* pixels, int width, int height) override;
    void printParams(const Params& params) const override;
};

}  // namespace refine
