#include "refine/kernels/spatial_median.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "refine/kernels/image_geometry.h"

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_MEDIAN_SSE2 1
#endif

namespace {

// The comparison networks below are written once over a lane type V with lo() and hi(): plain 16-bit
// values for the portable path and the tails, eight of them at once for the vector path. Both give the
// exact median, so the two paths agree bit for bit.
inline uint16_t lo(uint16_t a, uint16_t b) {
    return a < b ? a : b;
}
inline uint16_t hi(uint16_t a, uint16_t b) {
    return a < b ? b : a;
}

#if TQ_MEDIAN_SSE2
// SSE2 orders only signed 16-bit lanes; values are moved into the signed range on load (biased by
// 0x8000) and back on store, which keeps their unsigned order.
inline __m128i lo(__m128i a, __m128i b) {
    return _mm_min_epi16(a, b);
}
inline __m128i hi(__m128i a, __m128i b) {
    return _mm_max_epi16(a, b);
}
inline __m128i loadBiased(const uint16_t* p) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                         _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}
inline void storeUnbiased(uint16_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(v, _mm_set1_epi16(static_cast<int16_t>(0x8000))));
}
constexpr size_t kLanes = 8;
#endif

template <class V>
inline void exchange(V& a, V& b) {
    const V low = lo(a, b);
    b = hi(a, b);
    a = low;
}

template <class V>
inline V median3(V a, V b, V c) {
    return hi(lo(a, b), lo(hi(a, b), c));
}

// The minimum, median and maximum of three neighbouring values of one row. The median of a 3 x 3 block is
// the median of the largest row minimum, the median of the row medians and the smallest row maximum.
template <class V>
struct RowTriple {
    V low, middle, high;
};

template <class V>
inline RowTriple<V> rowTriple(V a, V b, V c) {
    const V abLow = lo(a, b);
    const V abHigh = hi(a, b);
    return {lo(abLow, c), hi(abLow, lo(abHigh, c)), hi(abHigh, c)};
}

template <class V>
inline V medianOfTriples(const RowTriple<V>& r0, const RowTriple<V>& r1, const RowTriple<V>& r2) {
    return median3(hi(hi(r0.low, r1.low), r2.low), median3(r0.middle, r1.middle, r2.middle),
                   lo(lo(r0.high, r1.high), r2.high));
}

// Sorts five values into ascending order.
template <class V>
inline void sort5(V& v0, V& v1, V& v2, V& v3, V& v4) {
    exchange(v0, v1);
    exchange(v3, v4);
    exchange(v2, v4);
    exchange(v2, v3);
    exchange(v0, v3);
    exchange(v0, v2);
    exchange(v1, v4);
    exchange(v1, v3);
    exchange(v1, v2);
}

// The 13th smallest of a 5 x 5 block given column by column, each column sorted ascending: s[rank][column].
// Sorting the rows of ranks leaves 13 candidates (every other value has 13 values on one side of it): the
// two largest of rank 0, the three largest of rank 1, the middle three of rank 2, the three smallest of
// rank 3 and the two smallest of rank 4. A merging network picks their median without the compares whose
// outcome the two sorts already fix. The row sorts are written whole; their compares that feed no
// candidate are dead code the compiler drops, so the vector path costs what the hand-pruned network did.
// Checked for every input of zeros and ones, which covers all inputs.
template <class V>
inline V median25OfSortedColumns(const V s[5][5]) {
    V r[5][5];
    for (int k = 0; k < 5; ++k) {
        for (int c = 0; c < 5; ++c) r[k][c] = s[k][c];
        sort5(r[k][0], r[k][1], r[k][2], r[k][3], r[k][4]);
    }
    const V t205 = lo(r[1][4], r[3][1]);
    const V t206 = hi(r[1][4], r[3][1]);
    const V t207 = lo(r[4][0], r[2][2]);
    const V t208 = hi(r[4][0], r[2][2]);
    const V t210 = hi(r[3][0], r[1][3]);
    const V t211 = lo(r[2][3], r[4][1]);
    const V t213 = lo(t205, r[0][4]);
    const V t214 = hi(t205, r[0][4]);
    const V t216 = hi(r[2][1], t210);
    const V t217 = lo(t213, r[0][3]);
    const V t218 = hi(t213, r[0][3]);
    const V t219 = lo(t207, r[1][2]);
    const V t220 = hi(t207, r[1][2]);
    const V t223 = lo(t216, r[3][2]);
    const V t224 = hi(t216, r[3][2]);
    const V t225 = lo(t218, t208);
    const V t226 = hi(t218, t208);
    const V t227 = lo(t214, t220);
    const V t228 = hi(t214, t220);
    const V t229 = lo(t211, t224);
    const V t232 = hi(t217, t227);
    const V t234 = hi(t225, t219);
    const V t235 = lo(t226, t206);
    const V t240 = hi(t232, t234);
    const V t241 = lo(t228, t235);
    const V t242 = hi(t228, t235);
    const V t245 = lo(t229, t223);
    const V t246 = hi(t229, t223);
    const V t247 = lo(t241, t246);
    const V t249 = lo(t242, t245);
    const V t260 = hi(t249, t240);
    const V t271 = lo(t247, t260);
    return t271;
}

template <class V>
inline V median25(V block[5][5]) {
    for (int c = 0; c < 5; ++c) sort5(block[0][c], block[1][c], block[2][c], block[3][c], block[4][c]);
    return median25OfSortedColumns(block);
}

// Pointers to the rows y + offset for offset -reach .. reach; rows beyond an edge repeat the edge row.
template <size_t kRows>
void clampedRows(const uint16_t* src, size_t width, size_t height, size_t y, const uint16_t* (&rows)[kRows]) {
    const ptrdiff_t reach = static_cast<ptrdiff_t>(kRows / 2);
    for (size_t k = 0; k < kRows; ++k) {
        ptrdiff_t r = static_cast<ptrdiff_t>(y) + static_cast<ptrdiff_t>(k) - reach;
        r = r < 0 ? 0 : (r >= static_cast<ptrdiff_t>(height) ? static_cast<ptrdiff_t>(height) - 1 : r);
        rows[k] = src + static_cast<size_t>(r) * width;
    }
}

#if TQ_MEDIAN_SSE2
// The five rows at eight neighbouring columns, sorted column by column: rank[0] holds the smallest.
struct SortedColumns {
    __m128i rank[5];

    void load(const uint16_t* const rows[5], size_t x) {
        for (size_t r = 0; r < 5; ++r) rank[r] = loadBiased(rows[r] + x);
        sort5(rank[0], rank[1], rank[2], rank[3], rank[4]);
    }
};

// The triples of one source row over columns x - 1, x, x + 1, eight columns x at once.
inline auto rowTripleAt(const uint16_t* row, size_t x) {
    return rowTriple(loadBiased(row + x - 1), loadBiased(row + x), loadBiased(row + x + 1));
}

// Named through the function that makes it: spelling RowTriple<__m128i> makes GCC warn that the vector
// type's attributes are dropped from the template argument.
using RowTriple8 = decltype(rowTripleAt(nullptr, 0));
#endif

bool buffersValid(const uint16_t* src, const uint16_t* dst, int width, int height) {
    if (!refine::isImage(src, width, height) || dst == nullptr) {
        return false;
    }
    // A destination overlapping the source would feed results back into the windows still to come.
    const size_t bytes = refine::pixelCount(width, height) * sizeof(uint16_t);
    const uintptr_t s = reinterpret_cast<uintptr_t>(src);
    const uintptr_t d = reinterpret_cast<uintptr_t>(dst);
    return s + bytes <= d || d + bytes <= s;
}

uint16_t median3x3At(const uint16_t* const rows[3], size_t x) {
    const auto triple = [x](const uint16_t* row) { return rowTriple(row[x - 1], row[x], row[x + 1]); };
    return medianOfTriples(triple(rows[0]), triple(rows[1]), triple(rows[2]));
}

uint16_t median5x5At(const uint16_t* const rows[5], size_t x) {
    uint16_t block[5][5];
    for (size_t r = 0; r < 5; ++r) {
        for (size_t c = 0; c < 5; ++c) block[r][c] = rows[r][x - 2 + c];
    }
    return median25(block);
}

template <size_t kCount>
uint16_t medianOf(uint16_t (&values)[kCount]) {
    std::nth_element(values, values + kCount / 2, values + kCount);
    return values[kCount / 2];
}

// The median of the five rows at column `full` and the upper four rows at column `upper`.
uint16_t borderNine(const uint16_t* const rows[5], size_t full, size_t upper) {
    uint16_t v[9];
    for (size_t r = 0; r < 5; ++r) v[r] = rows[r][full];
    for (size_t r = 0; r < 4; ++r) v[5 + r] = rows[r][upper];
    return medianOf(v);
}

// The median of the five rows at columns first .. first + 2.
uint16_t borderFifteen(const uint16_t* const rows[5], size_t first) {
    uint16_t v[15];
    for (size_t r = 0; r < 5; ++r) {
        for (size_t c = 0; c < 3; ++c) v[r * 3 + c] = rows[r][first + c];
    }
    return medianOf(v);
}

}  // namespace

TQ_EXPORT int depth_api_medianSmooth3x3(const uint16_t* src, uint16_t* dst, int width, int height) {
    if (!buffersValid(src, dst, width, height)) {
        return -1;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    // Four columns on each side pass unchanged; on narrow images they are the whole row.
    const size_t kept = 4;
    const bool narrow = w <= 2 * kept;
    const size_t end = narrow ? kept : w - kept;  // columns kept .. end - 1 take the median
    size_t vectorEnd = kept;                      // columns kept .. vectorEnd - 1 go eight at a time
#if TQ_MEDIAN_SSE2
    // Strips of up to kStripVectors x 8 columns, walked downwards kStep rows at a time: the minimum,
    // median and maximum of each source row's three columns are found once and serve the three output
    // rows whose windows hold that row; the last two rows of a step wait in `above` and `centre` for the
    // next.
    constexpr size_t kStripVectors = 32;
    constexpr size_t kStep = 4;
    RowTriple8 above[kStripVectors];
    RowTriple8 centre[kStripVectors];
    const size_t vectors = narrow ? 0 : (end - kept) / kLanes;
    const auto rowAt = [&](size_t row) { return src + (row < h ? row : h - 1) * w; };
    for (size_t first = 0; first < vectors; first += kStripVectors) {
        const size_t count = vectors - first < kStripVectors ? vectors - first : kStripVectors;
        const size_t x0 = kept + first * kLanes;
        for (size_t v = 0; v < count; ++v) {
            above[v] = rowTripleAt(src, x0 + v * kLanes);  // row -1 repeats row 0
            centre[v] = above[v];
        }
        for (size_t y = 0; y < h; y += kStep) {
            const uint16_t* rows[kStep];
            for (size_t k = 0; k < kStep; ++k) rows[k] = rowAt(y + k + 1);
            const size_t outputs = h - y < kStep ? h - y : kStep;
            for (size_t v = 0; v < count; ++v) {
                const size_t x = x0 + v * kLanes;
                RowTriple8 t[kStep + 2];
                t[0] = above[v];
                t[1] = centre[v];
                for (size_t k = 0; k < kStep; ++k) t[k + 2] = rowTripleAt(rows[k], x);
                for (size_t k = 0; k < outputs; ++k) {
                    storeUnbiased(dst + (y + k) * w + x, medianOfTriples(t[k], t[k + 1], t[k + 2]));
                }
                above[v] = t[kStep];
                centre[v] = t[kStep + 1];
            }
        }
    }
    vectorEnd = kept + vectors * kLanes;
#endif
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* rows[3];
        clampedRows(src, w, h, y, rows);
        const uint16_t* centre = rows[1];
        uint16_t* out = dst + y * w;
        if (narrow) {
            std::copy(centre, centre + w, out);
            continue;
        }
        std::copy(centre, centre + kept, out);
        std::copy(centre + end, centre + w, out + end);
        for (size_t x = vectorEnd; x < end; ++x) out[x] = median3x3At(rows, x);
    }
    return 0;
}

TQ_EXPORT int depth_api_medianSmooth5x5(const uint16_t* src, uint16_t* dst, int width, int height) {
    if (!buffersValid(src, dst, width, height)) {
        return -1;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* rows[5];
        clampedRows(src, w, h, y, rows);
        uint16_t* out = dst + y * w;
        if (w < 3) {
            std::copy(rows[2], rows[2] + w, out);  // too narrow for any of the windows
            continue;
        }
        size_t x = 2;
#if TQ_MEDIAN_SSE2
        // Sorted columns of eight neighbouring positions serve three blocks: the columns two and one to
        // the left and right of a block are shifted in from the sorted columns of the blocks beside it.
        SortedColumns previous, current;
        bool sliding = false;
        for (; x + kLanes + 2 <= w; x += kLanes) {
            if (x >= kLanes && x + 2 * kLanes <= w) {
                if (!sliding) {
                    previous.load(rows, x - kLanes);
                    current.load(rows, x);
                    sliding = true;
                }
                SortedColumns next;
                next.load(rows, x + kLanes);
                __m128i s[5][5];
                for (size_t r = 0; r < 5; ++r) {
                    s[r][0] = _mm_or_si128(_mm_srli_si128(previous.rank[r], 12), _mm_slli_si128(current.rank[r], 4));
                    s[r][1] = _mm_or_si128(_mm_srli_si128(previous.rank[r], 14), _mm_slli_si128(current.rank[r], 2));
                    s[r][2] = current.rank[r];
                    s[r][3] = _mm_or_si128(_mm_srli_si128(current.rank[r], 2), _mm_slli_si128(next.rank[r], 14));
                    s[r][4] = _mm_or_si128(_mm_srli_si128(current.rank[r], 4), _mm_slli_si128(next.rank[r], 12));
                }
                storeUnbiased(out + x, median25OfSortedColumns(s));
                previous = current;
                current = next;
                continue;
            }
            sliding = false;
            __m128i block[5][5];
            for (size_t r = 0; r < 5; ++r) {
                for (size_t c = 0; c < 5; ++c) block[r][c] = loadBiased(rows[r] + x - 2 + c);
            }
            storeUnbiased(out + x, median25(block));
        }
#endif
        for (; x + 2 < w; ++x) out[x] = median5x5At(rows, x);
        // The edge columns, in this order, so that on 3 or 4 columns the later rule wins.
        out[0] = borderNine(rows, 0, 1);
        out[1] = borderFifteen(rows, 0);
        out[w - 2] = borderNine(rows, w - 2, w - 1);
        out[w - 1] = borderFifteen(rows, w - 3);
    }
    return 0;
}
