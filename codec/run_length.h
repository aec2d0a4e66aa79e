// The run-length coded 14-bit format: a stream of 16-bit words with swapped bytes that, read in the right
// byte order, is a sequence of records decoding to a planar 14-bit image. Plain functions over buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

// A record starts with a control byte: from kRunControl up, the next byte repeated (control - kRunControl)
// times; below it, that many literal bytes follow.
constexpr uint8_t kRunControl = 128;

// Bytes of the planar 14-bit image of width x height: seven bytes for every four pixels.
uint64_t planarImageSize(uint64_t width, uint64_t height);

// Whether a planar image of this width can be combined: the planes hold whole bytes only when the width
// is a multiple of 4.
bool planarWidthSupported(uint64_t width);

// Swaps the two bytes of every 16-bit word of src into dst. byteCount is rounded up to even: both
// buffers must hold that many bytes.
void swapHighLowByte(const uint8_t* src, size_t byteCount, uint8_t* dst);

// Decodes the records of src (already in record byte order) into dst. True only when the records decode
// to exactly dstLength bytes; a record that would write past dstLength, or that runs past the end of src,
// fails. An empty source succeeds only when dstLength is 0. Nothing is written past dstLength.
bool rleUnpack(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstLength);

// rleUnpack over a stream as it arrives from the device, with the bytes of each 16-bit word swapped. An
// odd srcLength leaves the last word with one byte, which reads as the word's other byte 0. No swapped
// copy is made, so the stream may be of any length.
bool rleUnpackSwapped(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstLength);

// Combines the planes of each row (bits 13..6 one byte per pixel, bits 3..0 two pixels per byte, bits 5..4
// four pixels per byte) into 14-bit values. The width must be a multiple of 4; planar holds
// planarImageSize(width, height) bytes and dst width * height values.
void combine14BitPixel(const uint8_t* planar, size_t width, size_t height, uint16_t* dst);

}  // namespace codec
