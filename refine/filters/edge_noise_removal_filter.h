// EdgeNoiseRemovalFilter: clears a strip of fixed width along the left and right (and, when enabled, the
// top and bottom) edge of the valid depth, where the depth next to the invalid border is unreliable.
#pragma once

#include <cstdint>

#include "refine/filters/edge_filter_base.h"

namespace refine {

struct EdgeNoiseRemovalParams {
    uint32_t margin_x_th;  // width of the left and right strips
    uint32_t margin_y_th;  // height of the top and bottom strips
    uint32_t limit_x_th;   // a row's strip is cleared when fewer invalid pixels than this lie beside it
    uint32_t limit_y_th;   // column strips keep to this many rows from the top and bottom
    uint32_t width;        // resolution the thresholds are written for
    uint32_t height;
    uint8_t enable_vertical_direction;

    bool operator==(const EdgeNoiseRemovalParams& other) const;
};

class EdgeNoiseRemovalFilter : public EdgeFilter<EdgeNoiseRemovalParams> {
public:
    using Params = EdgeNoiseRemovalParams;

    EdgeNoiseRemovalFilter();
    ~EdgeNoiseRemovalFilter() override;

private:
    const char* parseParams(const char** argv, Params& wanted) const override;
    void printParams(const Params& params) const override;
    void scaleThresholds(float sx, float sy) override;
    int runKernel(uint16_t* pixels, int width, int height) override;
};

}  // namespace refine
