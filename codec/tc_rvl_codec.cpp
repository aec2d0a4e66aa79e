#include "codec/tc_rvl_codec.h"

#include <cmath>
#include <cstdint>

#include "codec/rvl_code.h"

namespace codec {

namespace {

using rvl::NibbleReader;
using rvl::NibbleWriter;

int encode(const unsigned char* in, size_t pixels, unsigned char* out, size_t capacity, int threshold) {
    NibbleWriter writer(out, capacity);
    if (pixels == 0) {
        return 0;
    }
    const float limit = static_cast<float>(threshold);
    float mean = rvl::load16(in);
    uint32_t length = 1;
    int32_t lastEmitted = 0;
    // A run ends with its length and its mean, truncated to 16 bits, relative to the previous run's.
    auto closeRun = [&] {
        writer.put(length);
        const int32_t value = static_cast<uint16_t>(static_cast<int32_t>(mean));
        writer.put(rvl::zigzag(value - lastEmitted));
        lastEmitted = value;
    };
    for (size_t i = 1; i < pixels; ++i) {
        const float p = rvl::load16(in + 2 * i);
        if (limit >= std::fabs(p - mean)) {
            mean = (p + mean * static_cast<float>(length)) / static_cast<float>(length + 1);
            ++length;
        } else {
            closeRun();
            mean = p;
            length = 1;
        }
    }
    closeRun();
    if (!writer.finish()) {
        return kCodecError;
    }
    return static_cast<int>(writer.cursor() - out);
}

int decode(const unsigned char* in, size_t inBytes, size_t pixels, unsigned char* out) {
    NibbleReader reader(in, inBytes);
    unsigned char* o = out;
    size_t remaining = pixels;
    uint32_t value = 0;
    while (remaining != 0) {
        uint32_t length = 0;
        uint32_t delta = 0;
        if (!reader.get(length) || length > remaining || !reader.get(delta)) {
            return kCodecError;
        }
        value = (value + static_cast<uint32_t>(rvl::unzigzag(delta))) & 0xFFFFu;
        const uint16_t pixel = static_cast<uint16_t>(value);
        for (uint32_t i = 0; i < length; ++i) {
            rvl::store16(o + 2 * size_t{i}, pixel);
        }
        o += 2 * size_t{length};
        remaining -= length;
    }
    return static_cast<int>(o - out);
}

}  // namespace

TCRvlCompression::TCRvlCompression(int width, int height, int bytesPerPixel)
    : width(width), height(height), bytesPerPixel(bytesPerPixel) {}

size_t TCRvlCompression::maxCompressedSize(size_t pixels) {
    // Every pixel its own run: a one-nibble length and a delta of at most six nibbles.
    return rvl::maxStreamBytes(pixels);
}

int TCRvlCompression::compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                     int outputBytes) {
    int written = 0;
    return mcompressBuffer(input, inputBytes, output, outputBytes, written);
}

int TCRvlCompression::decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                       int outputBytes) {
    if (width < 0 || height < 0) {
        return kCodecError;
    }
    const long long pixels = static_cast<long long>(width) * height;
    if (pixels > INT32_MAX / 2) {
        return kCodecError;
    }
    int written = 0;
    return mdecompressBuffer(input, inputBytes, static_cast<int>(pixels), output, outputBytes, written);
}

int TCRvlCompression::mcompressBuffer(const unsigned char* in, int inBytes, unsigned char* out, int outCapacity,
                                      int& outBytes) {
    outBytes = 0;
    const long long pixels = rvl::pixelsIn(inBytes, bytesPerPixel);
    if (pixels < 0 || outCapacity < 0 || (pixels > 0 && (in == nullptr || out == nullptr))) {
        return kCodecError;
    }
    const int written = encode(in, static_cast<size_t>(pixels), out, static_cast<size_t>(outCapacity), threshold);
    if (written >= 0) {
        outBytes = written;
    }
    return written;
}

int TCRvlCompression::mdecompressBuffer(const unsigned char* in, int inBytes, int pixelCount, unsigned char* out,
                                        int outCapacity, int& outBytes) {
    outBytes = 0;
    if (inBytes < 0 || pixelCount < 0 || outCapacity < 0 || pixelCount > outCapacity / 2) {
        return kCodecError;
    }
    if (pixelCount == 0) {
        return 0;
    }
    if (in == nullptr || out == nullptr) {
        return kCodecError;
    }
    const int written = decode(in, static_cast<size_t>(inBytes), static_cast<size_t>(pixelCount), out);
    if (written >= 0) {
        outBytes = written;
    }
    return written;
}

}  // namespace codec
