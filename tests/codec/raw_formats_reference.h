// Plain, bit-by-bit definitions of the raw device formats, written from the format descriptions and not
// from the unpack code: packed bit streams (most significant bit first), the 14-bit planar image, and
// the run-length records with their swapped 16-bit words. Used to make test inputs and expected outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace rawref {

// Value k of a stream of `bits`-bit values: bits [k*bits, (k+1)*bits) of the stream.
inline uint32_t packedValue(const std::vector<uint8_t>& stream, unsigned bits, size_t k) {
    uint32_t value = 0;
    for (unsigned j = 0; j < bits; ++j) {
        const size_t bit = k * bits + j;
        value = value << 1 | ((stream[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return value;
}

inline std::vector<uint32_t> unpackStream(const std::vector<uint8_t>& stream, unsigned bits, size_t count) {
    std::vector<uint32_t> values(count);
    for (size_t k = 0; k < count; ++k) values[k] = packedValue(stream, bits, k);
    return values;
}

// The stream of the values, padded with zero bits to whole bytes.
inline std::vector<uint8_t> packStream(const std::vector<uint32_t>& values, unsigned bits) {
    std::vector<uint8_t> stream((values.size() * bits + 7) / 8, 0);
    for (size_t k = 0; k < values.size(); ++k) {
        for (unsigned j = 0; j < bits; ++j) {
            const size_t bit = k * bits + j;
            if ((values[k] >> (bits - 1 - j)) & 1u) stream[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
        }
    }
    return stream;
}

inline std::vector<uint32_t> randomValues(size_t count, unsigned bits, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint32_t> values(count);
    for (uint32_t& v : values) v = gen() & ((1u << bits) - 1);
    return values;
}

inline std::vector<uint8_t> randomBytes(size_t count, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(gen());
    return bytes;
}

// The planar image of 14-bit values, width a multiple of 4: per row, plane A (bits 13..6, one byte per
// pixel), plane B (bits 3..0, pixel 2k in the high nibble of byte k), plane C (bits 5..4, pixel 4k+j in
// bit pair 7-2j..6-2j of byte k).
inline std::vector<uint8_t> planarOf(const std::vector<uint32_t>& values, size_t width, size_t height) {
    const size_t stride = width + width / 2 + width / 4;
    std::vector<uint8_t> planar(stride * height, 0);
    for (size_t y = 0; y < height; ++y) {
        uint8_t* a = planar.data() + y * stride;
        uint8_t* b = a + width;
        uint8_t* c = b + width / 2;
        for (size_t x = 0; x < width; ++x) {
            const uint32_t v = values[y * width + x];
            a[x] = static_cast<uint8_t>(v >> 6);
            b[x / 2] |= static_cast<uint8_t>((v & 15u) << (x % 2 == 0 ? 4 : 0));
            c[x / 4] |= static_cast<uint8_t>(((v >> 4) & 3u) << (6 - 2 * (x % 4)));
        }
    }
    return planar;
}

// Records for the bytes: runs of repeated bytes as run records, everything else as literal records of at
// most `maxLiteral` bytes.
inline std::vector<uint8_t> encodeRecords(const std::vector<uint8_t>& bytes, size_t maxLiteral = 127) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == bytes[i] && run < 127) ++run;
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(128 + run));
            out.push_back(bytes[i]);
            i += run;
            continue;
        }
        size_t n = 0;
        const size_t start = i;
        while (i < bytes.size() && n < maxLiteral) {
            size_t ahead = 1;
            while (i + ahead < bytes.size() && bytes[i + ahead] == bytes[i] && ahead < 3) ++ahead;
            if (ahead >= 3) break;
            ++i;
            ++n;
        }
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(start + n));
    }
    return out;
}

// The device's byte order: the two bytes of every 16-bit word exchanged (an odd last byte moves to the
// second place of a word whose first byte is 0).
inline std::vector<uint8_t> swapWords(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(bytes.size() + bytes.size() % 2, 0);
    for (size_t i = 0; i < bytes.size(); ++i) out[i ^ 1] = bytes[i];
    if (bytes.size() % 2 != 0) out.pop_back();
    return out;
}

}  // namespace rawref
