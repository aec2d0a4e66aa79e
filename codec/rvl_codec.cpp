/*
 * RVL encoding and decoding of 16-bit pixels. encodeStream walks the frame as alternating zero and
 * non-zero runs and puts each run count, plus the zigzag delta of every non-zero pixel, through a
 * bounded NibbleWriter. decodeStream reads the same sequence back with NibbleReader. In both, the
 * delta base carries across runs and only non-zero pixels update it.
 */
#include "codec/rvl_codec.h"

#include <cstdint>
#include <cstring>

#include "codec/rvl_code.h"

namespace codec {

using rvl::NibbleReader;
using rvl::NibbleWriter;

int RvlCompression::encodeStream(const unsigned char* in, size_t pixels, unsigned char* out, size_t capacity) const {
    NibbleWriter writer(out, capacity);
    const unsigned char* p = in;
    const unsigned char* const end = in + 2 * pixels;
    int32_t previous = 0;
    while (p != end) {
        const unsigned char* runStart = p;
        while (p != end && rvl::load16(p) == 0) {
            p += 2;
        }
        // The zero count is written even when it is 0. For pixels 0,0,5,7 the counts are 2 and 2,
        // then the codes zigzag(5)=10 and zigzag(2)=4.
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
    // The partial last word is flushed, so the length is a whole number of 4-byte words, or
    // kCodecError on overflow.
    return writer.finishedLength(out);
}

int RvlCompression::decodeStream(const unsigned char* in, size_t inBytes, size_t pixels, unsigned char* out) const {
    NibbleReader reader(in, inBytes);
    unsigned char* o = out;
    size_t remaining = pixels;
    // Adds wrap modulo 2^32, and only the low 16 bits are stored.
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
    // On success this is 2 * pixels bytes, which out must hold.
    return static_cast<int>(o - out);
}

}  // namespace codec
