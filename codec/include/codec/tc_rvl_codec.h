// TCRvlCompression: lossy RVL by threshold clustering. Consecutive pixels that stay within the threshold
// of their running mean form one run, coded as its length and the zigzag difference of its truncated
// mean to the previous run's; the decoder writes every pixel of a run as that mean.
#pragma once

#include "codec/rvl_stream_coder.h"

namespace codec {

class TQ_CODEC_API TCRvlCompression final : public RvlStreamCoder {
public:
    static constexpr int kDefaultThreshold = 9;

    TCRvlCompression(int width, int height, int bytesPerPixel) : RvlStreamCoder(width, height, bytesPerPixel) {}

    void set_threshold(int value) { threshold = value; }
    int getThreshold() const { return threshold; }

private:
    int encodeStream(const unsigned char* in, size_t pixels, unsigned char* out, size_t capacity) const override;
    int decodeStream(const unsigned char* in, size_t inBytes, size_t pixels, unsigned char* out) const override;

    int threshold = kDefaultThreshold;
};

}  // namespace codec
