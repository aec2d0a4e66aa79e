// The nibble code shared by the RVL coders: values as 3-bit groups, low group first, bit 3 set on every
// nibble but the last; eight nibbles to a little-endian 32-bit word, first nibble on top. The writer and
// reader are bounded by the buffers they were given and say so instead of running past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/compression.h"

namespace codec {
namespace rvl {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the code streams are little-endian words");

// Signed differences as unsigned codes: 0, -1, 1, -2, ... become 0, 1, 2, 3, ...
inline uint32_t zigzag(int32_t value) {
    return (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
}
inline int32_t unzigzag(uint32_t code) {
    return static_cast<int32_t>((code >> 1) ^ (0u - (code & 1u)));
}

inline uint16_t load16(const unsigned char* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store16(unsigned char* p, uint16_t v) {
    std::memcpy(p, &v, sizeof v);
}
inline uint32_t load32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store32(unsigned char* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

// Pixels held by inBytes bytes of bytesPerPixel each, or -1 when the coder, which reads two bytes per
// pixel whatever the pixel size, would have to read past the input to cover them.
inline long long pixelsIn(int inBytes, int bytesPerPixel) {
    if (inBytes < 0 || bytesPerPixel <= 0) {
        return -1;
    }
    const long long pixels = inBytes / bytesPerPixel;
    return pixels * 2 <= inBytes ? pixels : -1;
}

// Nibbles a 32-bit value can take: eleven 3-bit groups.
constexpr int kMaxNibblesPerValue = 11;

// Largest stream the RVL and TC-RVL encoders write for `pixels` pixels: a pixel's delta takes at most six
// nibbles, and the run counts of a frame add at most one nibble per pixel plus the two counts that may
// be zero (a leading empty zero run, a trailing empty non-zero run). Whole words.
inline size_t maxStreamBytes(size_t pixels) {
    if (pixels == 0) {
        return 0;
    }
    const size_t nibbles = 7 * pixels + 2;
    return (nibbles + 7) / 8 * 4;
}

// The nibbles of one value, first nibble on top, and how many there are.
struct NibbleCode {
    uint16_t code;
    uint16_t count;
};

// Values below this take at most four nibbles and are coded from a table.
constexpr uint32_t kCodeTableSize = 1u << 12;

// The nibbles of one value, first nibble on top, as the table holds them and as the writer makes them
// for larger values; count is how many there are (at most kMaxNibblesPerValue).
inline uint64_t nibblesOf(uint32_t value, unsigned& count) {
    uint64_t code = 0;
    count = 0;
    do {
        const uint32_t group = value & 7u;
        value >>= 3;
        code = (code << 4) | group | (value != 0 ? 8u : 0u);
        ++count;
    } while (value != 0);
    return code;
}

inline const NibbleCode* codeTable() {
    static const auto table = [] {
        static NibbleCode codes[kCodeTableSize];
        for (uint32_t v = 0; v < kCodeTableSize; ++v) {
            unsigned count = 0;
            const uint64_t code = nibblesOf(v, count);
            codes[v] = NibbleCode{static_cast<uint16_t>(code), static_cast<uint16_t>(count)};
        }
        return codes;
    }();
    return table;
}

class NibbleWriter {
public:
    NibbleWriter(unsigned char* out, size_t capacity)
        : cursor_(out), end_(out + capacity / 4 * 4), table_(codeTable()) {}

    // The value's nibbles are gathered first and appended to the pending bits in one step, so the word
    // store is tested once per value rather than once per nibble. Depth differences are mostly small:
    // the codes of values below kCodeTableSize come from a table.
    void put(uint32_t value) {
        if (value < kCodeTableSize) {
            const NibbleCode c = table_[value];
            append(c.code, c.count);
            return;
        }
        unsigned count = 0;
        const uint64_t code = nibblesOf(value, count);
        if (count <= 8) {
            append(code, count);
        } else {
            append(code >> (4 * (count - 8)), 8);
            append(code & ((uint64_t{1} << (4 * (count - 8))) - 1), count - 8);
        }
    }

    // Stores the partial last word with its first nibble on top. False when the output was too small.
    bool finish() {
        if (bits_ != 0) {
            storeWord(static_cast<uint32_t>(pending_ << (32 - bits_)));
            bits_ = 0;
        }
        return !overflow_;
    }

    // Finishes the stream that began at start: its length in bytes, or kCodecError when the output was
    // too small.
    int finishedLength(const unsigned char* start) {
        return finish() ? static_cast<int>(cursor_ - start) : kCodecError;
    }

    unsigned char* cursor() const { return cursor_; }

private:
    // Appends up to eight nibbles; fewer than 32 bits stay pending afterwards.
    void append(uint64_t nibbles, unsigned count) {
        pending_ = (pending_ << (4 * count)) | nibbles;
        bits_ += 4 * count;
        if (bits_ >= 32) {
            bits_ -= 32;
            storeWord(static_cast<uint32_t>(pending_ >> bits_));
        }
    }

    void storeWord(uint32_t word) {
        if (cursor_ != end_) {
            store32(cursor_, word);
            cursor_ += 4;
        } else {
            overflow_ = true;
        }
    }

    unsigned char* cursor_;
    unsigned char* end_;
    const NibbleCode* table_;
    uint64_t pending_ = 0;  // the last bits_ bits are the nibbles not yet stored
    unsigned bits_ = 0;
    bool overflow_ = false;
};

class NibbleReader {
public:
    NibbleReader(const unsigned char* in, size_t bytes) : cursor_(in), end_(in + bytes / 4 * 4) {}

    // False when the stream ends inside the value or the value runs past 32 bits: either way the stream
    // is corrupt or truncated. A value of one nibble, most of a depth stream, takes the short way, whose
    // only step carried from value to value is the shift of the word.
    bool get(uint32_t& value) {
        if (nibbles_ != 0 && (word_ & 0x80000000u) == 0) {
            value = word_ >> 28;
            word_ <<= 4;
            --nibbles_;
            return true;
        }
        uint32_t v = 0;
        int shift = 0;
        for (;;) {
            if (nibbles_ == 0) {
                if (cursor_ == end_) {
                    return false;
                }
                word_ = load32(cursor_);
                cursor_ += 4;
                nibbles_ = 8;
            }
            const uint32_t nibble = word_ >> 28;
            word_ <<= 4;
            --nibbles_;
            v |= (nibble & 7u) << shift;
            if ((nibble & 8u) == 0) {
                value = v;
                return true;
            }
            shift += 3;
            if (shift >= 3 * kMaxNibblesPerValue) {
                return false;
            }
        }
    }

private:
    const unsigned char* cursor_;
    const unsigned char* end_;
    uint32_t word_ = 0;
    int nibbles_ = 0;
};

}  // namespace rvl
}  // namespace codec
