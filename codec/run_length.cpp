#include "codec/run_length.h"

#include <cstring>

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_PLANAR_SSE2 1
#endif

namespace codec {

namespace {

constexpr uint64_t kPlanarBytesPerFourPixels = 7;
constexpr uint64_t kPixelsPerPlanarUnit = 4;

// Every record reads at most 128 stream bytes; the fast loop below also reads and writes up to 16 bytes
// past a record. While this much is left on both sides, a record needs no bounds check.
constexpr size_t kRecordSlack = 128 + 16;
constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, sizeof v);
}

// The two bytes of each 16-bit word exchanged.
inline uint64_t swapWordBytes(uint64_t words) {
    return ((words >> 8) & kLowBytes) | ((words & kLowBytes) << 8);
}

// Byte i of the record stream: in a swapped source it is byte i ^ 1 of the source, and the missing
// partner of an odd last byte reads as 0.
template <bool kSwapped>
inline uint8_t streamByte(const uint8_t* src, size_t size, size_t i) {
    const size_t at = kSwapped ? (i ^ 1) : i;
    return at < size ? src[at] : 0;
}

// Copies count stream bytes from stream position `from` in whole 8-byte steps: may read up to 9 source
// bytes and write up to 7 bytes past the record, which the fast loop's slack covers.
template <bool kSwapped>
inline void copyLiteralFast(const uint8_t* src, size_t from, size_t count, uint8_t* dst) {
    if constexpr (!kSwapped) {
        for (size_t j = 0; j < count; j += 8) {
            store64(dst + j, load64(src + from + j));
        }
    } else {
        size_t i = from;
        uint8_t* d = dst;
        uint8_t* const end = dst + count;
        if ((i & 1) != 0 && d < end) {  // finish the word the copy starts in
            *d++ = src[i - 1];
            ++i;
        }
        for (; d < end; d += 8, i += 8) {
            const uint64_t words = load64(src + i);
            store64(d, swapWordBytes(words));
        }
    }
}

// The 16 stream bytes from stream position `from`; reads up to 24 source bytes from there.
template <bool kSwapped>
inline void literalHead(const uint8_t* src, size_t from, uint64_t out[2]) {
    if constexpr (!kSwapped) {
        out[0] = load64(src + from);
        out[1] = load64(src + from + 8);
    } else {
        // Whole words from the even position at or before `from`, then one byte dropped when `from` is
        // odd (two shifts, so that a shift by 64 never happens).
        const size_t even = from & ~size_t{1};
        const unsigned drop = static_cast<unsigned>(from & 1) * 8;
        const uint64_t a = swapWordBytes(load64(src + even));
        const uint64_t b = swapWordBytes(load64(src + even + 8));
        const uint64_t c = swapWordBytes(load64(src + even + 16));
        out[0] = (a >> drop) | (b << 1 << (63 - drop));
        out[1] = (b >> drop) | (c << 1 << (63 - drop));
    }
}

template <bool kSwapped>
bool decodeRecords(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstLength) {
    if (srcLength == 0) {
        return dstLength == 0;
    }
    size_t in = 0;
    size_t out = 0;
    // Bytes written past a record are overwritten by the records after it; a stream that does not cover
    // them fails the final count. Records are short and mixed, so the first 16 bytes of either kind are
    // written the same way, chosen without a branch; only longer records loop.
    while (in + kRecordSlack <= srcLength && out + kRecordSlack <= dstLength) {
        const uint8_t control = src[kSwapped ? (in ^ 1) : in];
        const bool run = control >= kRunControl;
        const size_t count = run ? control - kRunControl : control;
        const uint64_t pattern = src[kSwapped ? ((in + 1) ^ 1) : in + 1] * kEveryByte;
        uint64_t literal[2];
        literalHead<kSwapped>(src, in + 1, literal);
        store64(dst + out, run ? pattern : literal[0]);
        store64(dst + out + 8, run ? pattern : literal[1]);
        if (count > 16) {
            if (run) {
                for (size_t j = 16; j < count; j += 8) {
                    store64(dst + out + j, pattern);
                }
            } else {
                copyLiteralFast<kSwapped>(src, in + 1 + 16, count - 16, dst + out + 16);
            }
        }
        in += run ? 2 : 1 + count;
        out += count;
    }
    while (in < srcLength) {
        const uint8_t control = streamByte<kSwapped>(src, srcLength, in);
        if (control >= kRunControl) {
            const size_t count = control - kRunControl;
            if (in + 1 >= srcLength || count > dstLength - out) {
                return false;
            }
            // A zero-length run writes nothing; with an empty output dst may be null, which memset must not see.
            if (count > 0) {
                std::memset(dst + out, streamByte<kSwapped>(src, srcLength, in + 1), count);
            }
            in += 2;
            out += count;
        } else {
            const size_t count = control;
            if (count > srcLength - in - 1 || count > dstLength - out) {
                return false;
            }
            for (size_t j = 0; j < count; ++j) {
                dst[out + j] = streamByte<kSwapped>(src, srcLength, in + 1 + j);
            }
            in += 1 + count;
            out += count;
        }
    }
    return out == dstLength;
}

// One row: bits 13..6 from `high`, bits 3..0 from `low` (two pixels per byte, the first in the high
// nibble), bits 5..4 from `middle` (four pixels per byte, the first in the top pair). The planes never
// overlap the output, which lets the compiler keep the loads ahead of the stores.
void combineRow(const uint8_t* __restrict high, const uint8_t* __restrict low, const uint8_t* __restrict middle,
                uint16_t* __restrict out, size_t width) {
    size_t x = 0;
#if TQ_PLANAR_SSE2
    // Sixteen pixels a step: 16 bytes of A, 8 of B, 4 of C.
    const __m128i zero = _mm_setzero_si128();
    const __m128i nibble = _mm_set1_epi8(15);
    // Each C byte serves four pixels; pixel j keeps its pair in place, and the multiply by 4^j moves every
    // pair to bits 7..6 of the 16-bit lane, from where a shift by 2 leaves it at bits 5..4.
    const __m128i pairMask = _mm_set1_epi32(0x030C30C0);
    const __m128i pairScale = _mm_setr_epi16(1, 4, 16, 64, 1, 4, 16, 64);
    for (; x + 16 <= width; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + x));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(low + x / 2));
        uint32_t cBytes;
        std::memcpy(&cBytes, middle + x / 4, sizeof cBytes);
        __m128i c = _mm_cvtsi32_si128(static_cast<int>(cBytes));
        c = _mm_unpacklo_epi8(c, c);
        c = _mm_and_si128(_mm_unpacklo_epi16(c, c), pairMask);
        const __m128i nibbles = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(b, 4), nibble), _mm_and_si128(b, nibble));
        for (int half = 0; half < 2; ++half) {
            const __m128i a16 = half == 0 ? _mm_unpacklo_epi8(a, zero) : _mm_unpackhi_epi8(a, zero);
            const __m128i n16 = half == 0 ? _mm_unpacklo_epi8(nibbles, zero) : _mm_unpackhi_epi8(nibbles, zero);
            const __m128i c16 = half == 0 ? _mm_unpacklo_epi8(c, zero) : _mm_unpackhi_epi8(c, zero);
            const __m128i pairs = _mm_srli_epi16(_mm_mullo_epi16(c16, pairScale), 2);
            const __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(a16, 6), pairs), n16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8 * half), v);
        }
    }
#endif
    for (; x < width; x += 4) {
        const unsigned b0 = low[x / 2];
        const unsigned b1 = low[x / 2 + 1];
        const unsigned c = middle[x / 4];
        out[x] = static_cast<uint16_t>(high[x] << 6 | ((c >> 6) & 3) << 4 | b0 >> 4);
        out[x + 1] = static_cast<uint16_t>(high[x + 1] << 6 | ((c >> 4) & 3) << 4 | (b0 & 15));
        out[x + 2] = static_cast<uint16_t>(high[x + 2] << 6 | ((c >> 2) & 3) << 4 | b1 >> 4);
        out[x + 3] = static_cast<uint16_t>(high[x + 3] << 6 | (c & 3) << 4 | (b1 & 15));
    }
}

}  // namespace

uint64_t planarImageSize(uint64_t width, uint64_t height) {
    return width * height * kPlanarBytesPerFourPixels / kPixelsPerPlanarUnit;
}

bool planarWidthSupported(uint64_t width) {
    return width % kPixelsPerPlanarUnit == 0;
}

void swapHighLowByte(const uint8_t* src, size_t byteCount, uint8_t* dst) {
    for (size_t i = 0; i < byteCount; i += 2) {
        const uint8_t high = src[i];
        dst[i] = src[i + 1];
        dst[i + 1] = high;
    }
}

bool rleUnpack(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstLength) {
    if ((src == nullptr && srcLength != 0) || (dst == nullptr && dstLength != 0)) {
        return false;
    }
    return decodeRecords<false>(src, srcLength, dst, dstLength);
}

bool rleUnpackSwapped(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstLength) {
    if ((src == nullptr && srcLength != 0) || (dst == nullptr && dstLength != 0)) {
        return false;
    }
    return decodeRecords<true>(src, srcLength, dst, dstLength);
}

void combine14BitPixel(const uint8_t* planar, size_t width, size_t height, uint16_t* dst) {
    const size_t stride = width + width / 2 + width / 4;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* high = planar + y * stride;
        combineRow(high, high + width, high + width + width / 2, dst + y * width, width);
    }
}

}  // namespace codec
