// RvlCompression: the published RVL depth code. Zero runs and non-zero runs alternate, each run length
// a nibble-coded value, each non-zero pixel the zigzag of its difference to the previous non-zero pixel.
// Lossless for 16-bit pixels; the stream carries no header.
#pragma once

#include "codec/rvl_stream_coder.h"

namespace codec {

class TQ_CODEC_API RvlCompression final : public RvlStreamCoder {
public:
    RvlCompression(int width, int height, int bytesPerPixel) : RvlStreamCoder(width, height, bytesPerPixel) {}

private:
    int encodeStream(const unsigned char* in, size_t pixels, unsigned char* out, size_t capacity) const override;
    int decodeStream(const unsigned char* in, size_t inBytes, size_t pixels, unsigned char* out) const override;
};

}  // namespace codec
