/*
 * Encodes and decodes the TC-RVL run stream of 16-bit pixels through the RVL nibble writer and
 * reader. The encoder's truncated means and the decoder's running sum are both kept modulo 65536,
 * so the two sides agree.
 */
#include "codec/tc_rvl_codec.h"

#include <cmath>
#include <cstdint>

#include "codec/rvl_code.h"

namespace codec {

using rvl::NibbleReader;
using rvl::NibbleWriter;

int TCRvlCompression::encodeStream(const unsigned char* in, size_t pixels, unsigned char* out, size_t capacity) const {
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
        // A pixel joins the run while it is within the threshold of the running mean. With
        // threshold 9, pixels 100, 105, 120 give mean 102.5 after two; 120 then differs by 17.5
        // and closes a run of length 2 with value 102.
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
    return writer.finishedLength(out);
}

int TCRvlCompression::decodeStream(const unsigned char* in, size_t inBytes, size_t pixels, unsigned char* out) const {
    NibbleReader reader(in, inBytes);
    unsigned char* o = out;
    size_t remaining = pixels;
    uint32_t value = 0;
    while (remaining != 0) {
        uint32_t length = 0;
        uint32_t delta = 0;
        // A run longer than the pixels still owed, or a stream that ends first, fails the whole
        // decode.
        if (!reader.get(length) || length > remaining || !reader.get(delta)) {
            return kCodecError;
        }
        // The mask mirrors the encoder's cast to uint16, so a delta that wrapped there wraps back
        // here.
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

}  // namespace codec
