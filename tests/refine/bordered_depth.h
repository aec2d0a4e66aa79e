// Depth with an invalid border of uneven width, the input of the margin kernel and edge filter tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "refine/depth_samples.h"

namespace tqtest {

// Depth with holes inside and an invalid border of uneven width on every side: each row loses a run of
// 0..maxBorder pixels at each end, each column a run of 0..maxBorder rows, and a few rows and columns are
// invalid throughout.
inline std::vector<uint16_t> borderedDepth(int width, int height, uint32_t seed, int maxBorder) {
    std::vector<uint16_t> img = syntheticDepth(width, height, seed);
    std::mt19937 rng(seed + 1);
    const auto run = [&] { return static_cast<int>(rng() % static_cast<uint32_t>(maxBorder + 1)); };
    for (int y = 0; y < height; ++y) {
        const bool empty = rng() % 23 == 0;
        const int left = run();
        const int right = run();
        for (int x = 0; x < width; ++x) {
            if (empty || x < left || x >= width - right) img[static_cast<size_t>(y) * width + x] = 0;
        }
    }
    for (int x = 0; x < width; ++x) {
        const bool empty = rng() % 29 == 0;
        const int top = run();
        const int bottom = run();
        for (int y = 0; y < height; ++y) {
            if (empty || y < top || y >= height - bottom) img[static_cast<size_t>(y) * width + x] = 0;
        }
    }
    return img;
}

}  // namespace tqtest
