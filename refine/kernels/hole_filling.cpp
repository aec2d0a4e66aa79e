#include "refine/kernels/hole_filling.h"

#include <cstddef>

#include "refine/kernels/image_geometry.h"

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_HOLE_FILLING_SSE2 1
#endif

namespace {

// The nearest rule reads a hole as the farthest possible depth, so a minimum never picks it; a result
// still at this value had no real candidate and is written back as a hole.
constexpr uint16_t kNoCandidate = 65535;

inline uint16_t asNearestCandidate(uint16_t v) {
    return v == 0 ? kNoCandidate : v;
}

inline uint16_t larger(uint16_t a, uint16_t b) {
    return a > b ? a : b;
}

inline uint16_t smaller(uint16_t a, uint16_t b) {
    return a < b ? a : b;
}

// The per-pixel rules; the vector paths compute exactly these. Each row function works on columns begin
// to end - 1 and carries the left result from one column to the next (and from the vector part of a row
// into its tail).
void fillTopScalar(uint16_t* row, const uint16_t* above, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (row[i] == 0) {
            row[i] = above[i];
        }
    }
}

uint16_t fillFarthestScalar(uint16_t* row, const uint16_t* above, const uint16_t* below, size_t begin, size_t end,
                            uint16_t left) {
    for (size_t i = begin; i < end; ++i) {
        if (row[i] == 0) {
            row[i] = larger(larger(above[i], below[i]), left);
        }
        left = row[i];
    }
    return left;
}

// `left` is the left result as a candidate: a hole left unfilled counts as kNoCandidate.
uint16_t fillNearestScalar(uint16_t* row, const uint16_t* above, const uint16_t* below, size_t begin, size_t end,
                           uint16_t left) {
    for (size_t i = begin; i < end; ++i) {
        const uint16_t self = row[i];
        if (self != 0 && self != kNoCandidate) {
            left = self;
            continue;
        }
        const uint16_t best = smaller(smaller(asNearestCandidate(above[i]), asNearestCandidate(below[i])), left);
        row[i] = best == kNoCandidate ? 0 : best;
        left = best;
    }
    return left;
}

#if TQ_HOLE_FILLING_SSE2
constexpr size_t kLanes = 8;

inline __m128i load(const uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store(uint16_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Unsigned 16-bit maximum from the saturating subtraction, which SSE2 has (unlike an unsigned maximum).
inline __m128i maxU16(__m128i a, __m128i b) {
    return _mm_add_epi16(_mm_subs_epu16(a, b), b);
}

// Lane 7 in every lane.
inline __m128i broadcastLast(__m128i v) {
    const __m128i high = _mm_shufflehi_epi16(v, 0xFF);
    return _mm_unpackhi_epi64(high, high);
}

// Both chain rules run as a running maximum. The nearest rule's minimum over candidates where holes read
// as kNoCandidate is the maximum over complemented values where holes (0 and 65535) read as 0; 0 is then
// also what the lanes shifted in below carry, so the scan needs no fill value. The same mapping turns a
// result back, a result of 0 (no candidate) staying a hole.
template <bool kNearest>
inline __m128i toScan(__m128i v) {
    if constexpr (kNearest) {
        const __m128i zero = _mm_setzero_si128();
        return _mm_andnot_si128(_mm_cmpeq_epi16(v, zero), _mm_xor_si128(v, _mm_set1_epi32(-1)));
    } else {
        return v;
    }
}

// One row of the nearest or farthest rule, eight pixels at a time. Within a block, each hole lane takes
// the maximum of its vertical candidate and its left neighbour's result, which runs back to the nearest
// non-hole lane (whose value is its own) or into the previous block: a segmented scan in three doubling
// steps, where `filled` marks the lanes whose result no longer reaches further left. Blocks meet only
// through the result of their last lane. Returns the number of columns done; `left` carries the last
// result in and out (for the nearest rule as a candidate, kNoCandidate for none).
template <bool kNearest>
size_t fillChainVector(uint16_t* row, const uint16_t* above, const uint16_t* below, size_t width, uint16_t& left) {
    const __m128i zero = _mm_setzero_si128();
    const uint16_t carryIn = kNearest ? static_cast<uint16_t>(~left) : left;
    __m128i carry = _mm_set1_epi16(static_cast<short>(carryIn));
    size_t i = 0;
    for (; i + kLanes <= width; i += kLanes) {
        const __m128i self = toScan<kNearest>(load(row + i));
        const __m128i hole = _mm_cmpeq_epi16(self, zero);
        // Most blocks of a depth frame have no hole; skipping them is worth the odd misprediction.
        if (_mm_movemask_epi8(hole) == 0) {
            carry = broadcastLast(self);
            continue;
        }
        const __m128i vertical = maxU16(toScan<kNearest>(load(above + i)), toScan<kNearest>(load(below + i)));
        __m128i v = _mm_or_si128(self, _mm_and_si128(hole, vertical));
        __m128i filled = _mm_cmpeq_epi16(hole, zero);
        v = maxU16(v, _mm_andnot_si128(filled, _mm_slli_si128(v, 2)));
        filled = _mm_or_si128(filled, _mm_slli_si128(filled, 2));
        v = maxU16(v, _mm_andnot_si128(filled, _mm_slli_si128(v, 4)));
        filled = _mm_or_si128(filled, _mm_slli_si128(filled, 4));
        v = maxU16(v, _mm_andnot_si128(filled, _mm_slli_si128(v, 8)));
        filled = _mm_or_si128(filled, _mm_slli_si128(filled, 8));
        v = maxU16(v, _mm_andnot_si128(filled, carry));
        store(row + i, toScan<kNearest>(v));
        carry = broadcastLast(v);
    }
    const uint16_t carryOut = static_cast<uint16_t>(_mm_cvtsi128_si32(carry));
    left = kNearest ? static_cast<uint16_t>(~carryOut) : carryOut;
    return i;
}

size_t fillTopVector(uint16_t* row, const uint16_t* above, size_t width) {
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + kLanes <= width; i += kLanes) {
        const __m128i self = load(row + i);
        // Stored whether or not the block has a hole: a branch on scattered holes mispredicts more
        // often than a store costs.
        const __m128i hole = _mm_cmpeq_epi16(self, zero);
        store(row + i, _mm_or_si128(self, _mm_and_si128(hole, load(above + i))));
    }
    return i;
}

#endif

void fillTopRow(uint16_t* row, const uint16_t* above, size_t width) {
    size_t done = 0;
#if TQ_HOLE_FILLING_SSE2
    done = fillTopVector(row, above, width);
#endif
    fillTopScalar(row, above, done, width);
}

void fillFarthestRow(uint16_t* row, const uint16_t* above, const uint16_t* below, size_t width) {
    uint16_t left = 0;
    size_t done = 0;
#if TQ_HOLE_FILLING_SSE2
    done = fillChainVector<false>(row, above, below, width, left);
#endif
    fillFarthestScalar(row, above, below, done, width, left);
}

void fillNearestRow(uint16_t* row, const uint16_t* above, const uint16_t* below, size_t width) {
    uint16_t left = kNoCandidate;
    size_t done = 0;
#if TQ_HOLE_FILLING_SSE2
    done = fillChainVector<true>(row, above, below, width, left);
#endif
    fillNearestScalar(row, above, below, done, width, left);
}

}  // namespace

TQ_EXPORT int depth_api_hole_filling_filter(uint16_t* data, int width, int height, int mode) {
    if (!refine::isImage(data, width, height)) {
        return -1;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t rows = static_cast<size_t>(height);
    switch (mode) {
        case kHoleFillTop:
            for (size_t y = 1; y < rows; ++y) {
                fillTopRow(data + y * w, data + (y - 1) * w, w);
            }
            return 0;
        case kHoleFillNearest:
        case kHoleFillFarthest:
            // The first and last rows lack a neighbour above or below and are left as they are.
            for (size_t y = 1; y + 1 < rows; ++y) {
                uint16_t* row = data + y * w;
                if (mode == kHoleFillNearest) {
                    fillNearestRow(row, row - w, row + w, w);
                } else {
                    fillFarthestRow(row, row - w, row + w, w);
                }
            }
            return 0;
        default:
            return -1;
    }
}
