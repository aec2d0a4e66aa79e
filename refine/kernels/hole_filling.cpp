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

// mask ? a : b, lane by lane.
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Unsigned 16-bit extremes from the saturating subtraction, which SSE2 has (unlike unsigned min and max).
inline __m128i maxU16(__m128i a, __m128i b) {
    return _mm_add_epi16(_mm_subs_epu16(a, b), b);
}

inline __m128i minU16(__m128i a, __m128i b) {
    return _mm_sub_epi16(a, _mm_subs_epu16(a, b));
}

struct MaxOp {
    static __m128i apply(__m128i a, __m128i b) { return maxU16(a, b); }
    // Shifted into the lanes that have no left neighbour inside the block: changes nothing.
    template <int kBytes>
    static __m128i shiftUp(__m128i v) {
        return _mm_slli_si128(v, kBytes);
    }
};

struct MinOp {
    static __m128i apply(__m128i a, __m128i b) { return minU16(a, b); }
    template <int kBytes>
    static __m128i shiftUp(__m128i v) {
        return _mm_or_si128(_mm_slli_si128(v, kBytes), _mm_srli_si128(_mm_set1_epi32(-1), 16 - kBytes));
    }
};

// The left-to-right chain of eight lanes at once: each hole lane takes op of its own candidate and the
// result of its left neighbour, which runs back to the nearest non-hole lane (whose value is its own) or
// to the carry from the previous block. A segmented scan in three doubling steps; `filled` marks the
// lanes whose result no longer depends on lanes further left.
template <class Op>
inline __m128i resolveChain(__m128i candidates, __m128i hole, uint16_t carry) {
    __m128i v = candidates;
    __m128i filled = _mm_andnot_si128(hole, _mm_set1_epi32(-1));
    v = select(filled, v, Op::apply(v, Op::template shiftUp<2>(v)));
    filled = _mm_or_si128(filled, _mm_slli_si128(filled, 2));
    v = select(filled, v, Op::apply(v, Op::template shiftUp<4>(v)));
    filled = _mm_or_si128(filled, _mm_slli_si128(filled, 4));
    v = select(filled, v, Op::apply(v, Op::template shiftUp<8>(v)));
    filled = _mm_or_si128(filled, _mm_slli_si128(filled, 8));
    return select(filled, v, Op::apply(v, _mm_set1_epi16(static_cast<short>(carry))));
}

inline uint16_t lastLane(__m128i v) {
    return static_cast<uint16_t>(_mm_extract_epi16(v, 7));
}

size_t fillTopVector(uint16_t* row, const uint16_t* above, size_t width) {
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + kLanes <= width; i += kLanes) {
        const __m128i self = load(row + i);
        const __m128i hole = _mm_cmpeq_epi16(self, zero);
        if (_mm_movemask_epi8(hole) != 0) {
            store(row + i, _mm_or_si128(self, _mm_and_si128(hole, load(above + i))));
        }
    }
    return i;
}

size_t fillFarthestVector(uint16_t* row, const uint16_t* above, const uint16_t* below, size_t width,
                          uint16_t& left) {
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + kLanes <= width; i += kLanes) {
        const __m128i self = load(row + i);
        const __m128i hole = _mm_cmpeq_epi16(self, zero);
        if (_mm_movemask_epi8(hole) == 0) {
            left = lastLane(self);
            continue;
        }
        const __m128i vertical = maxU16(load(above + i), load(below + i));
        const __m128i result = resolveChain<MaxOp>(select(hole, vertical, self), hole, left);
        store(row + i, result);
        left = lastLane(result);
    }
    return i;
}

size_t fillNearestVector(uint16_t* row, const uint16_t* above, const uint16_t* below, size_t width,
                         uint16_t& left) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i none = _mm_set1_epi16(static_cast<short>(kNoCandidate));
    size_t i = 0;
    for (; i + kLanes <= width; i += kLanes) {
        const __m128i self = load(row + i);
        const __m128i hole = _mm_or_si128(_mm_cmpeq_epi16(self, zero), _mm_cmpeq_epi16(self, none));
        if (_mm_movemask_epi8(hole) == 0) {
            left = lastLane(self);
            continue;
        }
        const __m128i up = load(above + i);
        const __m128i down = load(below + i);
        const __m128i vertical =
            minU16(_mm_or_si128(up, _mm_cmpeq_epi16(up, zero)), _mm_or_si128(down, _mm_cmpeq_epi16(down, zero)));
        const __m128i best = resolveChain<MinOp>(select(hole, vertical, self), hole, left);
        store(row + i, _mm_andnot_si128(_mm_cmpeq_epi16(best, none), best));
        left = lastLane(best);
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
    done = fillFarthestVector(row, above, below, width, left);
#endif
    fillFarthestScalar(row, above, below, done, width, left);
}

void fillNearestRow(uint16_t* row, const uint16_t* above, const uint16_t* below, size_t width) {
    uint16_t left = kNoCandidate;
    size_t done = 0;
#if TQ_HOLE_FILLING_SSE2
    done = fillNearestVector(row, above, below, width, left);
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
