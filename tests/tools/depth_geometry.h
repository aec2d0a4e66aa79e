// Plain reference geometry over depth images and a test pattern in which every pixel is distinct, for
// checking what the tool wrote pixel by pixel.
#pragma once

#include "tools/tqdepth/image_io.h"

#include <cstdint>

namespace tqtest {

inline tqdepth::DepthImage mirroredImage(const tqdepth::DepthImage& in) {
    tqdepth::DepthImage out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            out.pixels[static_cast<size_t>(y) * in.width + x] = in.at(in.width - 1 - x, y);
        }
    }
    return out;
}

inline tqdepth::DepthImage flippedImage(const tqdepth::DepthImage& in) {
    tqdepth::DepthImage out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            out.pixels[static_cast<size_t>(y) * in.width + x] = in.at(x, in.height - 1 - y);
        }
    }
    return out;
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
