// SpatialModerateFilter: windowed, edge-preserving average of a depth or disparity frame. Neighbours
// count only where they are within the depth step a surface may make at that depth, so edges stay sharp.
#pragma once

#include <cstdint>

#include "refine/filters/spatial_filter_base.h"

namespace refine {

#pragma pack(push, 1)
// Also the 4-byte record of set_filter_config_data; disp_diff little-endian.
struct SpatialModerateParams {
    uint8_t radius;
    uint8_t magnitude;
    uint16_t disp_diff;  // disparity step with 8 fractional bits

    bool operator==(const SpatialModerateParams& other) const {
        return radius == other.radius && magnitude == other.magnitude && disp_diff == other.disp_diff;
    }
};
#pragma pack(pop)

class SpatialModerateFilter : public BandedSpatialFilter<SpatialModerateParams> {
public:
    using Params = SpatialModerateParams;

    SpatialModerateFilter();
    ~SpatialModerateFilter() override;

    void set_filter_config_data(const void* data, size_t size, tq_error** error) override;

private:
    const char* parseParams(const char** argv, Params& wanted) const override;
    int runKernel(const uint16_t* source, uint16_t* pixels, int width, int height) override;
    void printParams(const Params& params) const override;
};

}  // namespace refine
