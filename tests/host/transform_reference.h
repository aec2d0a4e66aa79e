// Plain references for the host's geometric filters: each source pixel is sent to where it belongs,
// one at a time, so nothing here shares a formula with the host's loops (which gather per target).
#ifndef TQ_TESTS_HOST_TRANSFORM_REFERENCE_H
#define TQ_TESTS_HOST_TRANSFORM_REFERENCE_H

#include <cstdint>
#include <vector>

namespace host_test {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint16_t> pixels;  // row-major; 8-bit images use the low byte

    uint16_t at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint16_t& at(uint32_t x, uint32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Image blank(uint32_t width, uint32_t height) {
    return {width, height, std::vector<uint16_t>(size_t{width} * height)};
}

inline Image reference_mirror(const Image& in) {
    Image out = blank(in.width, in.height);
    for (uint32_t y = 0; y < in.height; ++y)
        for (uint32_t x = 0; x < in.width; ++x) out.at(in.width - 1 - x, y) = in.at(x, y);
    return out;
}

inline Image reference_flip(const Image& in) {
    Image out = blank(in.width, in.height);
    for (uint32_t y = 0; y < in.height; ++y)
        for (uint32_t x = 0; x < in.width; ++x) out.at(x, in.height - 1 - y) = in.at(x, y);
    return out;
}

// Clockwise by a multiple of 90 degrees, one quarter turn at a time: (x, y) goes to (h-1-y, x).
inline Image reference_rotate(const Image& in, int degrees) {
    Image current = in;
    for (int turn = 0; turn < degrees / 90; ++turn) {
        Image out = blank(current.height, current.width);
        for (uint32_t y = 0; y < current.height; ++y)
            for (uint32_t x = 0; x < current.width; ++x) out.at(current.height - 1 - y, x) = current.at(x, y);
        current = out;
    }
    return current;
}

}  // namespace host_test

#endif
