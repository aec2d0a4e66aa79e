// LutNoiseRemovalFilter: removes speckles with a size limit for each cell of a 4 x 4 grid over the frame,
// so regions where a device leaves larger false patches can be cleaned harder than the rest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "refine/filters/speckle_filter_base.h"

namespace refine {

constexpr size_t kSpeckleGridSide = 4;
constexpr size_t kSpeckleCells = kSpeckleGridSide * kSpeckleGridSide;

struct LutNoiseRemovalParams {
    SpeckleAnchor anchor;
    uint16_t max_lut[kSpeckleCells];  // cell i: grid row i / 4, column i mod 4

    bool operator==(const LutNoiseRemovalParams& other) const {
        for (size_t i = 0; i < kSpeckleCells; ++i) {
            if (max_lut[i] != other.max_lut[i]) return false;
        }
        return anchor == other.anchor;
    }
};

class LutNoiseRemovalFilter : public SpeckleFilter<LutNoiseRemovalParams> {
public:
    using Params = LutNoiseRemovalParams;

    LutNoiseRemovalFilter();
    ~LutNoiseRemovalFilter() override;

private:
    const char* parseParams(const char** argv, Params& wanted) const override;
    void printLimits(const Params& params) const override;
    void scaleLimits(float s) override;
    SpeckleLimits workingLimits() const override;
};

}  // namespace refine
