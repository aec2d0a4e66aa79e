/*
 * Adapts the integer buffer interface of the RVL codec to its stream encoder and decoder.
 * Arguments are checked and byte sizes turned into pixel counts. The stream's byte count comes
 * back both as the return value and through outBytes.
 */
#include "codec/rvl_stream_coder.h"

#include "codec/rvl_code.h"

namespace codec {

int RvlStreamCoder::decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                     int outputBytes) {
    if (width < 0 || height < 0) {
        return kCodecError;
    }
    const long long pixels = static_cast<long long>(width) * height;
    // Two output bytes per pixel must stay within int, so frames above INT32_MAX / 2 pixels are
    // refused.
    if (pixels > INT32_MAX / 2) {
        return kCodecError;
    }
    int written = 0;
    return mdecompressBuffer(input, inputBytes, static_cast<int>(pixels), output, outputBytes, written);
}

int RvlStreamCoder::mcompressBuffer(const unsigned char* in, int inBytes, unsigned char* out, int outCapacity,
                                    int& outBytes) {
    outBytes = 0;
    const long long pixels = rvl::pixelsIn(inBytes, bytesPerPixel);
    // A negative pixel count from pixelsIn or a negative capacity is refused, and null buffers are
    // allowed only for an empty input.
    if (pixels < 0 || outCapacity < 0 || (pixels > 0 && (in == nullptr || out == nullptr))) {
        return kCodecError;
    }
    const int written = encodeStream(in, static_cast<size_t>(pixels), out, static_cast<size_t>(outCapacity));
    if (written >= 0) {
        outBytes = written;
    }
    return written;
}

int RvlStreamCoder::mdecompressBuffer(const unsigned char* in, int inBytes, int pixelCount, unsigned char* out,
                                      int outCapacity, int& outBytes) {
    outBytes = 0;
    // pixelCount must fit the output at two bytes per pixel. An empty request succeeds before the
    // buffers are looked at.
    if (inBytes < 0 || pixelCount < 0 || outCapacity < 0 || pixelCount > outCapacity / 2) {
        return kCodecError;
    }
    if (pixelCount == 0) {
        return 0;
    }
    if (in == nullptr || out == nullptr) {
        return kCodecError;
    }
    const int written = decodeStream(in, static_cast<size_t>(inBytes), static_cast<size_t>(pixelCount), out);
    if (written >= 0) {
        outBytes = written;
    }
    return written;
}

size_t RvlStreamCoder::maxCompressedSize(size_t pixels) {
    return rvl::maxStreamBytes(pixels);
}

}  // namespace codec
