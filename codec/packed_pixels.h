// Unpacking of raw images packed as one continuous bit stream of 10, 11, 12 or 14 bits per pixel, most
// significant bit first, into 16-bit values. Plain functions over buffers; no host, no frames.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

// Bit depths a packed stream may have.
constexpr unsigned kPacked10Bits = 10;
constexpr unsigned kPacked11Bits = 11;
constexpr unsigned kPacked12Bits = 12;
constexpr unsigned kPacked14Bits = 14;

// Entries of a table that maps every raw code of up to 14 bits.
constexpr size_t kRawCodeCount = 16384;

// How a raw code becomes the output value.
struct CodeMap {
    enum class Kind {
        Shift,           // code << shift
        ShiftFullScale,  // code << shift, except that the largest code of the bit depth becomes 65535
        Table,           // table[code]; the table has kRawCodeCount entries
    };
    Kind kind = Kind::Shift;
    unsigned shift = 0;
    const uint16_t* table = nullptr;

    static CodeMap plain() { return {}; }
    static CodeMap shifted(unsigned s) { return {Kind::Shift, s, nullptr}; }
    static CodeMap fullScale(unsigned s) { return {Kind::ShiftFullScale, s, nullptr}; }
    static CodeMap lookup(const uint16_t* t) { return {Kind::Table, 0, t}; }
};

// Whether bits is one of the packed depths above.
bool isPackedBitDepth(unsigned bits);

// Bytes a stream of `pixels` values of `bits` bits occupies (the last byte may be partly used).
uint64_t packedByteCount(unsigned bits, uint64_t pixels);

// Unpacks `pixels` values of `bits` bits from src into dst through map. Reads only the bytes the pixels
// occupy and writes exactly `pixels` values, for any pixel count. False, with nothing written, when the
// bit depth is not a packed one, srcSize is smaller than packedByteCount, a pointer is null while pixels
// are asked for, or a table map has no table.
bool unpackPackedPixels(unsigned bits, const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels,
                        const CodeMap& map);

}  // namespace codec
