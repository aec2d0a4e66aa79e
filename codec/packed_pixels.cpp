#include "codec/packed_pixels.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <tmmintrin.h>
#define TQ_PACKED_SSSE3 1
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

#if TQ_PACKED_SSSE3

// Eight pixels of N bits fill exactly N bytes, so one set of shuffles serves every eight pixels. Pixel j
// starts at byte b = jN/8, bit o = jN%8, and lies in the 24 bits of bytes b, b+1, b+2. Its 16-bit lane
// is built from hi = (b << 8 | b+1) and lo = (b+2 << 8): shifting the 24 bits left by o and keeping the
// upper 16 gives mullo(hi, 2^o) | mulhi(lo, 2^o), whose top N bits are the pixel.
template <unsigned N>
struct OctetShuffle {
    __m128i hi;
    __m128i lo;
    __m128i scale;
};

template <unsigned N>
__attribute__((target("ssse3"))) OctetShuffle<N> makeShuffle() {
    alignas(16) int8_t hi[16];
    alignas(16) int8_t lo[16];
    alignas(16) uint16_t scale[8];
    constexpr int8_t kZero = -128;  // a shuffle index with the top bit set yields 0
    for (unsigned j = 0; j < 8; ++j) {
        const unsigned bit = j * N;
        const unsigned byte = bit / 8;
        const unsigned offset = bit % 8;
        hi[2 * j] = static_cast<int8_t>(byte + 1);
        hi[2 * j + 1] = static_cast<int8_t>(byte);
        lo[2 * j] = kZero;
        lo[2 * j + 1] = offset + N > 16 ? static_cast<int8_t>(byte + 2) : kZero;
        scale[j] = static_cast<uint16_t>(1u << offset);
    }
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(hi)), _mm_load_si128(reinterpret_cast<const __m128i*>(lo)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(scale))};
}

template <unsigned N>
__attribute__((target("ssse3"))) inline __m128i decodeOctet(const uint8_t* s, const OctetShuffle<N>& sh) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i hi = _mm_shuffle_epi8(bytes, sh.hi);
    const __m128i lo = _mm_shuffle_epi8(bytes, sh.lo);
    const __m128i top = _mm_or_si128(_mm_mullo_epi16(hi, sh.scale), _mm_mulhi_epu16(lo, sh.scale));
    return _mm_srli_epi16(top, 16 - N);
}

// The table entries of four 16-bit codes packed in `codes`, written as four values.
inline void lookup4(const uint16_t* table, uint64_t codes, uint16_t* dst) {
    constexpr uint64_t kCode = 0xFFFF;
    const uint64_t values = uint64_t{table[codes & kCode]} | uint64_t{table[(codes >> 16) & kCode]} << 16 |
                            uint64_t{table[(codes >> 32) & kCode]} << 32 | uint64_t{table[codes >> 48]} << 48;
    std::memcpy(dst, &values, sizeof values);
}

// Whole groups while the 16-byte loads stay inside src; returns the pixels done (a multiple of 16).
template <unsigned N>
__attribute__((target("ssse3"))) size_t unpackSsse3(const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels,
                                                    const CodeMap& map) {
    constexpr size_t octetBytes = N;
    const OctetShuffle<N> sh = makeShuffle<N>();
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(map.shift));
    const __m128i maxCode = _mm_set1_epi16(static_cast<int16_t>(kCodeMask<N>));
    size_t k = 0;
    size_t o = 0;
    for (; k + kGroupPixels <= pixels && o + octetBytes + 16 <= srcSize; k += kGroupPixels, o += 2 * octetBytes) {
        __m128i a = decodeOctet<N>(src + o, sh);
        __m128i b = decodeOctet<N>(src + o + octetBytes, sh);
        switch (map.kind) {
            case CodeMap::Kind::Shift:
                a = _mm_sll_epi16(a, shift);
                b = _mm_sll_epi16(b, shift);
                break;
            case CodeMap::Kind::ShiftFullScale:
                // The comparison mask of the largest code is all ones, which is 65535.
                a = _mm_or_si128(_mm_sll_epi16(a, shift), _mm_cmpeq_epi16(a, maxCode));
                b = _mm_or_si128(_mm_sll_epi16(b, shift), _mm_cmpeq_epi16(b, maxCode));
                break;
            case CodeMap::Kind::Table:
                break;
        }
        if (map.kind == CodeMap::Kind::Table) {
            // Four codes at a time leave the register as one 64-bit value and come back as one 64-bit store,
            // so each pixel costs the table load only.
            lookup4(map.table, static_cast<uint64_t>(_mm_cvtsi128_si64(a)), dst + k);
            lookup4(map.table, static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a))), dst + k + 4);
            lookup4(map.table, static_cast<uint64_t>(_mm_cvtsi128_si64(b)), dst + k + 8);
            lookup4(map.table, static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(b, b))), dst + k + 12);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k + 8), b);
        }
    }
    return k;
}

bool hasSsse3() {
    static const bool present = __builtin_cpu_supports("ssse3");
    return present;
}

#endif

template <unsigned N, class Map>
void unpackWith(const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels, const CodeMap& codeMap,
                const Map& map) {
    size_t done = 0;
#if TQ_PACKED_SSSE3
    if (hasSsse3()) {
        done = unpackSsse3<N>(src, srcSize, dst, pixels, codeMap);
    }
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
