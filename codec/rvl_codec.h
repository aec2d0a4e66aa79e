// RvlCompression: the published RVL depth code. Zero runs and non-zero runs alternate, each run length
// a nibble-coded value, each non-zero pixel the zigzag of its difference to the previous non-zero pixel.
// Lossless for 16-bit pixels; the stream carries no header.
#pragma once

#include <cstddef>

#include "codec/compression.h"

namespace codec {

class RvlCompression : public ICompression {
public:
    // The coder reads and writes 16-bit pixels whatever bytesPerPixel says; bytesPerPixel only turns an
    // input byte count into a pixel count.
    RvlCompression(int width, int height, int bytesPerPixel);

    // Encodes inputBytes / bytesPerPixel pixels.
    int compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) override;
    // Decodes width x height pixels.
    int decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) override;

    // The band entry points of the multi-thread codec. The first stores the encoded size in outBytes, the
    // second decodes exactly pixelCount pixels and stores the bytes it produced; both also return it.
    int mcompressBuffer(const unsigned char* in, int inBytes, unsigned char* out, int outCapacity, int& outBytes);
    int mdecompressBuffer(const unsigned char* in, int inBytes, int pixelCount, unsigned char* out, int outCapacity,
                          int& outBytes);

    // Largest stream the encoder writes for that many pixels.
    static size_t maxCompressedSize(size_t pixels);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getBytesPerPixel() const { return bytesPerPixel; }

private:
    int width;
    int height;
    int bytesPerPixel;
};

}  // namespace codec
