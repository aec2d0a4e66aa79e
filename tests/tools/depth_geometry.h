// Plain reference geometry over depth images and a test pattern in which every pixel is distinct, for
// checking what the tool wrote pixel by pixel.
#pragma once

#include "tools/tqdepth/image_io.h"

#include <cstdint>
#include <functional>

namespace tqtest {

// An image of width x height whose pixel (x, y) is source(x, y).
inline tqdepth::DepthImage transformed(int width, int height, const std::function<uint16_t(int, int)>& source) {
    tqdepth::DepthImage out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.pixels.push_back(source(x, y));
        }
    }
    return out;
}

inline tqdepth::DepthImage mirroredImage(const tqdepth::DepthImage& in) {
    return transformed(in.width, in.height, [&](int x, int y) { return in.at(in.width - 1 - x, y); });
}

inline tqdepth::DepthImage flippedImage(const tqdepth::DepthImage& in) {
    return transformed(in.width, in.height, [&](int x, int y) { return in.at(x, in.height - 1 - y); });
}

inline tqdepth::DepthImage turnedClockwise(const tqdepth::DepthImage& in) {
    return transformed(in.height, in.width, [&](int x, int y) { return in.at(y, in.height - 1 - x); });
}

inline tqdepth::DepthImage turnedAnticlockwise(const tqdepth::DepthImage& in) {
    return transformed(in.height, in.width, [&](int x, int y) { return in.at(in.width - 1 - y, x); });
}

// Distinct values everywhere, so any misplaced pixel shows; some zeros (invalid) and the largest value.
inline tqdepth::DepthImage distinctPixels(int width, int height, uint16_t base) {
    tqdepth::DepthImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) {
        image.pixels.push_back(i % 11 == 3 ? 0 : static_cast<uint16_t>(base + 7 * i));
    }
    image.pixels.back() = 65535;
    return image;
}

inline bool sameImage(const tqdepth::DepthImage& a, const tqdepth::DepthImage& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace tqtest
