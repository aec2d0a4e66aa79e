// NoiseRemovalFilter: removes speckles (small patches of depth or disparity that differ from everything
// around them) with one size limit for the whole frame.
#pragma once

#include <cstdint>

#include "refine/filters/speckle_filter_base.h"

namespace refine {

struct NoiseRemovalParams {
    SpeckleAnchor anchor;
    uint16_t max_size;  // regions of at most this many pixels are removed

    bool operator==(const NoiseRemovalParams& other) const {
        return anchor == other.anchor && max_size == other.max_size;
    }
};

class NoiseRemovalFilter : public SpeckleFilter<NoiseRemovalParams> {
public:
    using Params = NoiseRemovalParams;

    NoiseRemovalFilter();
    ~NoiseRemovalFilter() override;

private:
    const char* parseParams(const char** argv, Params& wanted) const override;
    void printLimits(const Params& params) const override;
    void scaleLimits(float s) override;
    SpeckleLimits workingLimits() const override;
};

}  // namespace refine
