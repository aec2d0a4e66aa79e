#include "codec/depth_words.h"

namespace codec {

namespace {
constexpr unsigned kTenBitAlignShift = 6;
constexpr unsigned kPixelOffsetBits = 2;
constexpr uint8_t kConfident = 255;
}  // namespace

// The loops below are plain element-wise rules the compiler turns into vector code on its own.

void leftAlignY16_10Bit(const uint16_t* src, uint16_t* dst, size_t width, size_t height) {
    const size_t count = width * height;
    for (size_t i = 0; i < count; ++i) {
        dst[i] = static_cast<uint16_t>(src[i] << kTenBitAlignShift);
    }
}

void dropPixelOffsetBits(const uint16_t* src, uint16_t* dst, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        dst[i] = static_cast<uint16_t>(src[i] >> kPixelOffsetBits);
    }
}

void markConfidentDepth(const uint16_t* depth, size_t count, uint16_t threshold, uint8_t* mask) {
    for (size_t i = 0; i < count; ++i) {
        const uint16_t d = depth[i];
        mask[i] = (d != 0 && d < threshold) ? kConfident : 0;
    }
}

}  // namespace codec
