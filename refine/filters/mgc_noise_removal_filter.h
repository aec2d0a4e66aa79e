// MgcNoiseRemovalFilter: clears the strip along the edge of the valid depth with a per-row width that
// follows rounded (chamfered) image corners: wide at the top and bottom rows, narrowing along a circle
// towards the middle rows.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/filters/edge_filter_base.h"

namespace refine {

struct MgcNoiseRemovalParams {
    uint32_t width;  // resolution the thresholds are written for
    uint32_t height;
    uint32_t max_width_left;   // extra strip width at the top and bottom rows, left
    uint32_t max_width_right;  // and right
    uint32_t max_radius;       // radius of the corner circle
    uint32_t margin_x_th;      // strip width the middle rows keep
    uint32_t margin_y_th;      // height of the top and bottom strips
    uint32_t limit_x_th;       // row strips keep to this many columns from each side
    uint32_t limit_y_th;       // column strips keep to this many rows from the top and bottom

    bool operator==(const MgcNoiseRemovalParams& other) const;
};

class MgcNoiseRemovalFilter : public EdgeFilter<MgcNoiseRemovalParams> {
public:
    using Params = MgcNoiseRemovalParams;

    MgcNoiseRemovalFilter();
    ~MgcNoiseRemovalFilter() override;

private:
    // The per-row strip widths (left, right) and what they were built from.
    struct ChamferTable {
        std::vector<uint16_t> entries;
        int width = 0;
        int height = 0;
        int left = 0;
        int margin = 0;
        int right = 0;
        int radius = 0;

        bool sameInputs(const ChamferTable& other) const;
    };

    const char* parseParams(const char** argv, Params& wanted) const override;
    void printParams(const Params& params) const override;
    void scaleThresholds(float sx, float sy) override;
    void prepareFrame(int width, int height) override;
    int runKernel(uint16_t* pixels, int width, int height) override;

    ChamferTable chamfer_;
};

}  // namespace refine
