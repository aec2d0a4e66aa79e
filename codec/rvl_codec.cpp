#include "codec/rvl_codec.h"

#include <cstdint>
#include <cstring>

#include "codec/rvl_code.h"

namespace codec {

namespace {

using rvl::NibbleReader;
using rvl::NibbleWriter;

int encode(const unsigned char* in, size_t pixels, unsigned char* out, size_t capacity) {
    NibbleWriter writer(out, capacity);
    const unsigned char* p = in;
    const unsigned char* const end = in + 2 * pixels;
    int32_t previous = 0;
    while (p != end) {
        const unsigned char* runStart = p;
        while (p != end && rvl::load16(p) == 0) {
            p += 2;
        }
        writer.put(static_cast<uint32_t>((p - runStart) / 2));
        const unsigned char* q = p;
        while (q != end && rvl::load16(q) != 0) {
            q += 2;
        }
        writer.put(static_cast<uint32_t>((q - p) / 2));
        for (; p != q; p += 2) {
            const int32_t current = rvl::load16(p);
            writer.put(rvl::zigzag(current - previous));
            previous = current;
        }
    }
    if (!writer.finish()) {
        return kCodecError;
    }
    return static_cast<int>(writer.cursor() - out);
}

int decode(const unsigned char* in, size_t inBytes, size_t pixels, unsigned char* out) {
    NibbleReader reader(in, inBytes);
    unsigned char* o = out;
    size_t remaining = pixels;
    uint32_t previous = 0;
    while (remaining != 0) {
        uint32_t zeros = 0;
        // A run longer than what is left of the frame can only come from a corrupt stream.
        if (!reader.get(zeros) || zeros > remaining) {
            return kCodecError;
        }
        std::memset(o, 0, 2 * size_t{zeros});
        o += 2 * size_t{zeros};
        remaining -= zeros;
        uint32_t nonzeros = 0;
        if (!reader.get(nonzeros) || nonzeros > remaining) {
            return kCodecError;
        }
        remaining -= nonzeros;
        for (; nonzeros != 0; --nonzeros) {
            uint32_t code = 0;
            if (!reader.get(code)) {
                return kCodecError;
            }
            previous += static_cast<uint32_t>(rvl::unzigzag(code));
            rvl::store16(o, static_cast<uint16_t>(previous));
            o += 2;
        }
    }
    return static_cast<int>(o - out);
}

}  // namespace

RvlCompression::RvlCompression(int width, int height, int bytesPerPixel)
    : width(width), height(height), bytesPerPixel(bytesPerPixel) {}

size_t RvlCompression::maxCompressedSize(size_t pixels) {
    return rvl::maxStreamBytes(pixels);
}

int RvlCompression::compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes) {
    int written = 0;
    return mcompressBuffer(input, inputBytes, output, outputBytes, written);
}

int RvlCompression::decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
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

int RvlCompression::mcompressBuffer(const unsigned char* in, int inBytes, unsigned char* out, int outCapacity,
                                    int& outBytes) {
    outBytes = 0;
    const long long pixels = rvl::pixelsIn(inBytes, bytesPerPixel);
    if (pixels < 0 || outCapacity < 0 || (pixels > 0 && (in == nullptr || out == nullptr))) {
        return kCodecError;
    }
    const int written = encode(in, static_cast<size_t>(pixels), out, static_cast<size_t>(outCapacity));
    if (written >= 0) {
        outBytes = written;
    }
    return written;
}

int RvlCompression::mdecompressBuffer(const unsigned char* in, int inBytes, int pixelCount, unsigned char* out,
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
