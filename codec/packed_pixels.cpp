#include "codec/packed_pixels.h"

#include <utility>

#if !defined(TQ_PORTABLE_KERNELS)
#include "codec/packed_pixels_vector.h"
#define TQ_PACKED_VECTOR 1
#endif

namespace codec {

namespace {

// Pixels of one step of the packed loops: 16 pixels fill a whole number of bytes for every bit depth.
constexpr size_t kGroupPixels = 16;
constexpr uint16_t kFullScale = 0xFFFF;

template <unsigned N>
constexpr uint32_t kCodeMask = (1u << N) - 1;

// The three maps as per-pixel functions, so the loops below are instantiated once per map and carry no
// branch on the map inside.
struct ShiftMap {
    unsigned shift;
    uint16_t operator()(uint32_t code) const { return static_cast<uint16_t>(code << shift); }
};
struct FullScaleMap {
    unsigned shift;
    uint32_t maxCode;
    uint16_t operator()(uint32_t code) const {
        return code == maxCode ? kFullScale : static_cast<uint16_t>(code << shift);
    }
};
struct TableMap {
    const uint16_t* table;
    uint16_t operator()(uint32_t code) const { return table[code]; }
};

// Code K of a 16-pixel group starting at s; offsets are compile-time constants, and only the bytes the
// pixel occupies are read (all of them inside the group).
template <unsigned N, size_t K>
inline uint32_t codeInGroup(const uint8_t* s) {
    constexpr unsigned bit = static_cast<unsigned>(K) * N;
    constexpr unsigned byte = bit / 8;
    constexpr unsigned offset = bit % 8;
    uint32_t window = (uint32_t{s[byte]} << 16) | (uint32_t{s[byte + 1]} << 8);
    if constexpr (offset + N > 16) {
        window |= s[byte + 2];
    }
    return (window >> (24 - offset - N)) & kCodeMask<N>;
}

template <unsigned N, class Map, size_t... K>
inline void unpackGroup(const uint8_t* s, uint16_t* d, const Map& map, std::index_sequence<K...>) {
    ((d[K] = map(codeInGroup<N, K>(s))), ...);
}

// Code k of the stream, for the tail after the last whole group: bytes past the end of src read as 0,
// and the caller has checked that the pixel's own bytes are all there.
template <unsigned N>
inline uint32_t codeAt(const uint8_t* src, size_t srcSize, uint64_t k) {
    const uint64_t bit = k * N;
    const size_t byte = static_cast<size_t>(bit >> 3);
    const unsigned offset = static_cast<unsigned>(bit & 7);
    uint32_t window = uint32_t{src[byte]} << 16;
    if (byte + 1 < srcSize) {
        window |= uint32_t{src[byte + 1]} << 8;
    }
    if (byte + 2 < srcSize) {
        window |= src[byte + 2];
    }
    return (window >> (24 - offset - N)) & kCodeMask<N>;
}

// Pixels from `first` (a multiple of 16) to the end.
template <unsigned N, class Map>
void unpackPortable(const uint8_t* src, size_t srcSize, uint16_t* dst, size_t first, size_t pixels, const Map& map) {
    constexpr size_t groupBytes = kGroupPixels * N / 8;
    size_t k = first;
    const uint8_t* s = src + first / kGroupPixels * groupBytes;
    for (; k + kGroupPixels <= pixels; k += kGroupPixels, s += groupBytes) {
        unpackGroup<N>(s, dst + k, map, std::make_index_sequence<kGroupPixels>{});
    }
    for (; k < pixels; ++k) {
        dst[k] = map(codeAt<N>(src, srcSize, k));
    }
}

template <unsigned N, class Map>
void unpackWith(const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels, const CodeMap& codeMap,
                const Map& map) {
    size_t done = 0;
#if TQ_PACKED_VECTOR
    done = unpackPackedVector(N, src, srcSize, dst, pixels, codeMap);
#else
    (void)codeMap;
#endif
    unpackPortable<N>(src, srcSize, dst, done, pixels, map);
}

template <unsigned N>
void unpackBits(const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels, const CodeMap& map) {
    switch (map.kind) {
        case CodeMap::Kind::Shift:
            unpackWith<N>(src, srcSize, dst, pixels, map, ShiftMap{map.shift});
            break;
        case CodeMap::Kind::ShiftFullScale:
            unpackWith<N>(src, srcSize, dst, pixels, map, FullScaleMap{map.shift, kCodeMask<N>});
            break;
        case CodeMap::Kind::Table:
            unpackWith<N>(src, srcSize, dst, pixels, map, TableMap{map.table});
            break;
    }
}

}  // namespace

bool isPackedBitDepth(unsigned bits) {
    return bits == kPacked10Bits || bits == kPacked11Bits || bits == kPacked12Bits || bits == kPacked14Bits;
}

uint64_t packedByteCount(unsigned bits, uint64_t pixels) {
    return (pixels * bits + 7) / 8;
}

bool unpackPackedPixels(unsigned bits, const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels,
                        const CodeMap& map) {
    // A shift of 16 or more would push every bit out (and is undefined on a 16-bit lane).
    constexpr unsigned kMaxShift = 15;
    if (!isPackedBitDepth(bits) || srcSize < packedByteCount(bits, pixels) || map.shift > kMaxShift ||
        (map.kind == CodeMap::Kind::Table && map.table == nullptr)) {
        return false;
    }
    if (pixels == 0) {
        return true;
    }
    if (src == nullptr || dst == nullptr) {
        return false;
    }
    switch (bits) {
        case kPacked10Bits:
            unpackBits<kPacked10Bits>(src, srcSize, dst, pixels, map);
            break;
        case kPacked11Bits:
            unpackBits<kPacked11Bits>(src, srcSize, dst, pixels, map);
            break;
        case kPacked12Bits:
            unpackBits<kPacked12Bits>(src, srcSize, dst, pixels, map);
            break;
        default:
            unpackBits<kPacked14Bits>(src, srcSize, dst, pixels, map);
            break;
    }
    return true;
}

}  // namespace codec
