// What the false-positive engine and filter tests share: depth scenes of patches of a few depths in a
// grid of cells, rippled or flat, with holes and outliers, so that every rule finds something; and a
// record with every rule switched on.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "refine/engines/fp_filter_params.h"

namespace tqtest {

inline void enableAll(FalsePositiveFilterParams& p) {
    p.edgeBleedFilterParams.is_edgeBleedFilter_enable = 1;
    p.textureSparsityFilterParams.is_textureSparsityFilter_enable = 1;
    p.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable = 1;
    p.groundBelowFilterParams.is_groundBelowFilter_enable = 1;
    p.boxSelectedFilterParams.is_boxSelectedFilter_enable = 1;
}

inline std::vector<uint16_t> patchyScene(int width, int height, uint32_t seed, int cell = 7) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> px(static_cast<size_t>(width) * height);
    const int levels[] = {800, 1000, 1200, 1600, 2500, 4000, 7000, 0};
    std::vector<int> patch((width / cell + 1) * (height / cell + 1));
    for (int& v : patch) v = levels[rng() % 8];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t r = rng();
            int v = patch[(y / cell) * (width / cell + 1) + x / cell];
            // Every third column of cells stays flat, the others ripple.
            if (v != 0 && (x / cell) % 3 != 0) v += static_cast<int>(r % 5);
            if (r % 61 == 0) v = 0;
            if (r % 89 == 0) v = 300 + static_cast<int>((r >> 8) % 9000);
            px[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(v);
        }
    }
    return px;
}

}  // namespace tqtest
