// SpatialFastFilter: median smoothing of a depth or disparity frame over a 3 x 3 or 5 x 5 window, which
// removes isolated outliers and fills single-pixel holes without blurring edges.
#pragma once

#include <cstdint>

#include "refine/filters/spatial_filter_base.h"

namespace refine {

struct SpatialFastParams {
    uint8_t radius;  // window size, 3 or 5

    bool operator==(const SpatialFastParams& other) const { return radius == other.radius; }
};

class SpatialFastFilter : public SpatialFilter<SpatialFastParams> {
public:
    using Params = SpatialFastParams;

    SpatialFastFilter();
    ~SpatialFastFilter() override;

private:
    const char* parseParams(const char** argv, Params& wanted) const override;
    bool deriveWorkingParams(const FrameInfoInner& info, tq_error** error) override;
    int runKernel(const uint16_t* source, uint16_t* pixels, int width, int height) override;
    void printParams(const Params& params) const override;
};

}  // namespace refine
