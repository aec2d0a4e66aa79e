// TCRvlCompression: lossy RVL by threshold clustering. Consecutive pixels that stay within the threshold
// of their running mean form one run, coded as its length and the zigzag difference of its truncated
// mean to the previous run's; the decoder writes every pixel of a run as that mean.
#pragma once

#include <cstddef>

#include "codec/compression.h"

namespace codec {

class TCRvlCompression : public ICompression {
public:
    static constexpr int kDefaultThreshold = 9;

    TCRvlCompression(int width, int height, int bytesPerPixel);

    void set_threshold(int value) { threshold = value; }
    int getThreshold() const { return threshold; }

    int compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) override;
    int decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) override;

    // Band entry points of the multi-thread codec, as RvlCompression's.
    int mcompressBuffer(const unsigned char* in, int inBytes, unsigned char* out, int outCapacity, int& outBytes);
    int mdecompressBuffer(const unsigned char* in, int inBytes, int pixelCount, unsigned char* out, int outCapacity,
                          int& outBytes);

    static size_t maxCompressedSize(size_t pixels);

private:
    int width;
    int height;
    int bytesPerPixel;
    int threshold = kDefaultThreshold;
};

}  // namespace codec
