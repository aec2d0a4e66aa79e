// Disparity scenes and parameter records for the disparity-outlier tests and benchmarks: the built-in
// defaults written out as the filter documents them, crafted scenes of blocks on a background, random
// scenes full of far and near outliers, and the recorded depth frames turned into disparity.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "refine/depth_samples.h"
#include "refine/engines/disp_outliers_params.h"

namespace tqtest {

// The filter's defaults for 320 x 200 (offset80: the search range offset by 80), named for width x height
// without scaling any limit.
inline DispOutliersFilterParams outlierDefaults(bool offset80 = false, int width = 320, int height = 200) {
    DispOutliersFilterParams p;
    p.spec_params = {static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 50, 8};
    p.dub_far_params = {3600, offset80 ? 760.0f : 1400.0f, 1.0f, 0.4f,
                        0.4f, offset80 ? 1.84f : 1.0f,     1,    {{0.5f, 0.5f, 1.0f, 1.0f}}};
    p.iso_far_params = {3, {{440, 1500}, {150, 370}, {390, 400}}, 50, 2, 35, 30};
    p.dub_near_params = {500,
                         offset80 ? 1.84f : 1.0f,
                         {static_cast<uint16_t>(offset80 ? 924 : 1564), static_cast<uint16_t>(offset80 ? 1331 : 1971)},
                         2,
                         {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}},
                         900,
                         1,
                         {{0.25f, 0.0f, 0.4f, 0.3f}}};
    p.iso_near_params = {1, {{320, 720}}, 50, 2, 35, 30};
    return p;
}

struct DisparityScene {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;

    DisparityScene(int w, int h, uint16_t background)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), background) {}

    // Sets the rectangle of w x h pixels at (x, y), clipped to the image.
    DisparityScene& fill(int x, int y, int w, int h, uint16_t value) {
        for (int yy = y; yy < y + h; ++yy) {
            for (int xx = x; xx < x + w; ++xx) {
                if (xx >= 0 && yy >= 0 && xx < width && yy < height) at(xx, yy) = value;
            }
        }
        return *this;
    }
    uint16_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// A sloped background of disparities around `base` with gentle noise, holes of `invalid`, and many small
// blocks standing above it (far noise) or below it (near noise) by steps inside and outside the default
// isolating intervals, some touching each other.
inline DisparityScene randomOutlierScene(int width, int height, uint32_t seed, int base = 1100, uint16_t invalid = 0) {
    std::mt19937 rng(seed);
    DisparityScene s(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int slope = (x * 3) / 4 + y / 2;
            s.at(x, y) = static_cast<uint16_t>(base + slope + static_cast<int>(rng() % 3));
        }
    }
    const int steps[] = {700, 1000, 300, 395, 160, -400, -500, -250, 15, 25, 40};
    const int blocks = 4 + width * height / 300;
    for (int k = 0; k < blocks; ++k) {
        const int w = 1 + static_cast<int>(rng() % 9);
        const int h = 1 + static_cast<int>(rng() % 9);
        const int x = static_cast<int>(rng() % static_cast<uint32_t>(width));
        const int y = static_cast<int>(rng() % static_cast<uint32_t>(height));
        const int v = s.at(x, y) + steps[rng() % (sizeof(steps) / sizeof(steps[0]))];
        s.fill(x, y, w, h, static_cast<uint16_t>(v < 1 ? 1 : (v > 65535 ? 65535 : v)));
    }
    const int holes = width * height / 500;
    for (int k = 0; k < holes; ++k) {
        s.fill(static_cast<int>(rng() % static_cast<uint32_t>(width)),
               static_cast<int>(rng() % static_cast<uint32_t>(height)), 1 + static_cast<int>(rng() % 4),
               1 + static_cast<int>(rng() % 3), invalid);
    }
    return s;
}

// The recorded depth frames as disparity of a 50 mm x 425 px stereo pair in 1/32 pixel (0 stays
// invalid), so near objects stand out with high values.
inline std::vector<DisparityScene> recordedDisparity() {
    constexpr double kBaselineFocal32 = 50.0 * 425.0 * 32.0;
    std::vector<DisparityScene> scenes;
    for (const DepthImage& depth : recordedDepth()) {
        DisparityScene s(depth.width, depth.height, 0);
        for (size_t i = 0; i < depth.pixels.size(); ++i) {
            const uint16_t z = depth.pixels[i];
            const double d = z == 0 ? 0.0 : kBaselineFocal32 / z;
            s.pixels[i] = static_cast<uint16_t>(d > 65535.0 ? 65535.0 : d);
        }
        scenes.push_back(std::move(s));
    }
    return scenes;
}

}  // namespace tqtest
