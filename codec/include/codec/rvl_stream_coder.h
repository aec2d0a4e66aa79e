// RvlStreamCoder: what the RVL and TC-RVL coders share. Both code a frame, or a band of the multi-thread
// codec, as one headerless nibble stream and check every buffer the same way before coding; a derived
// coder only writes and reads its own stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/compression.h"

namespace codec {

class TQ_CODEC_API RvlStreamCoder : public ICompression {
public:
    // Encodes inputBytes / bytesPerPixel pixels.
    int compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) override {
        int written = 0;
        return mcompressBuffer(input, inputBytes, output, outputBytes, written);
    }

    // Decodes width x height pixels; a frame whose bytes would not fit an int is refused.
    int decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) override;

    // The band entry points of the multi-thread codec. The first stores the encoded size in outBytes, the
    // second decodes exactly pixelCount pixels and stores the bytes it produced; both also return it.
    int mcompressBuffer(const unsigned char* in, int inBytes, unsigned char* out, int outCapacity, int& outBytes);
    int mdecompressBuffer(const unsigned char* in, int inBytes, int pixelCount, unsigned char* out, int outCapacity,
                          int& outBytes);

    // Largest stream the encoder writes for that many pixels: for TC-RVL every pixel its own run, a
    // one-nibble length and a delta of at most six nibbles, which is no more than RVL's worst case.
    static size_t maxCompressedSize(size_t pixels);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getBytesPerPixel() const { return bytesPerPixel; }

protected:
    // The coder reads and writes 16-bit pixels whatever bytesPerPixel says; bytesPerPixel only turns an
    // input byte count into a pixel count.
    RvlStreamCoder(int width, int height, int bytesPerPixel)
        : width(width), height(height), bytesPerPixel(bytesPerPixel) {}
    RvlStreamCoder(const RvlStreamCoder&) = default;
    RvlStreamCoder& operator=(const RvlStreamCoder&) = default;
    ~RvlStreamCoder() = default;

private:
    // The stream of `pixels` 16-bit pixels at `in`, written into `capacity` bytes at `out`: its length, or
    // kCodecError when it does not fit.
    virtual int encodeStream(const unsigned char* in, size_t pixels, unsigned char* out, size_t capacity) const = 0;
    // Exactly `pixels` pixels from the inBytes bytes of stream at `in`, into out (which holds them): the
    // bytes written, or kCodecError for a corrupt or truncated stream.
    virtual int decodeStream(const unsigned char* in, size_t inBytes, size_t pixels, unsigned char* out) const = 0;

    int width;
    int height;
    int bytesPerPixel;
};

}  // namespace codec
