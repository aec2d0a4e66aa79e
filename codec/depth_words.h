// Per-pixel rules over 16-bit images that the unpack and correction filters share. Plain functions over
// buffers of `count` values; they read and write exactly that many.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

// Each 10-bit value held in a 16-bit word, moved to the word's top bits (value << 6).
void leftAlignY16_10Bit(const uint16_t* src, uint16_t* dst, size_t width, size_t height);

// Drops the two low bits that carry no depth: dst = src >> 2.
void dropPixelOffsetBits(const uint16_t* src, uint16_t* dst, size_t count);

// 255 where the depth is non-zero and below threshold, else 0.
void markConfidentDepth(const uint16_t* depth, size_t count, uint16_t threshold, uint8_t* mask);

}  // namespace codec
