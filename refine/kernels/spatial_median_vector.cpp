// Compiled once per instruction set (SSSE3, SSE4, AVX2, AVX-512 on x86-64) and dispatched at run time to
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "refine/kernels/spatial_median_vector.cpp"
// The networks keep vectors in arrays and structures. SVE's sizeless vectors cannot live there, and GCC
// will not build the NEON vectors' constructors into the structures' implicit ones (the NEON code is
// compiled with the crypto extension the structures lack), so ARM64 runs the plain lanes here.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_NEON)
#endif
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

#include "refine/kernels/spatial_median_vector.h"

HWY_BEFORE_NAMESPACE();
namespace refine {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D16 = hn::ScalableTag<uint16_t>;
#if HWY_TARGET == HWY_SSSE3
// SSSE3 orders only signed 16-bit lanes (the unsigned order costs several instructions there): values
// are moved into the signed range on load, biased by 0x8000, and back on store, which keeps their order.
using DLane = hn::ScalableTag<int16_t>;
constexpr bool kBiased = true;
#else
using DLane = D16;
constexpr bool kBiased = false;
#endif

// One vector of neighbouring 16-bit values, wrapped so the networks find its lo() and hi() beside it.
struct Pixels {
    hn::Vec<DLane> v;
};
HWY_INLINE Pixels lo(Pixels a, Pixels b) {
    return {hn::Min(a.v, b.v)};
}
HWY_INLINE Pixels hi(Pixels a, Pixels b) {
    return {hn::Max(a.v, b.v)};
}
// Depth values from and to an image.
HWY_INLINE Pixels load(const uint16_t* p) {
    const auto raw = hn::LoadU(D16(), p);
    return {hn::BitCast(DLane(), kBiased ? hn::Xor(raw, hn::Set(D16(), 0x8000)) : raw)};
}
HWY_INLINE void store(uint16_t* p, Pixels x) {
    const auto raw = hn::BitCast(D16(), x.v);
    hn::StoreU(kBiased ? hn::Xor(raw, hn::Set(D16(), 0x8000)) : raw, D16(), p);
}
// Lanes parked in a work buffer as they are, bias included.
HWY_INLINE Pixels fetch(const uint16_t* p) {
    return {hn::BitCast(DLane(), hn::LoadU(D16(), p))};
}
HWY_INLINE void park(uint16_t* p, Pixels x) {
    hn::StoreU(hn::BitCast(D16(), x.v), D16(), p);
}

#include "refine/kernels/median_networks-inl.h"

// The triples of one source row over columns x - 1, x, x + 1, a vector of columns x at once.
HWY_INLINE RowTriple<Pixels> RowTripleAt(const uint16_t* row, size_t x) {
    return rowTriple(load(row + x - 1), load(row + x), load(row + x + 1));
}

// Strips of up to kStripVectors vectors of columns, walked downwards kStep rows at a time: the minimum,
// median and maximum of each source row's three columns are found once and serve the three output rows
// whose windows hold that row; the last two rows of a step wait in `above` and `centre` for the next.
size_t Median3x3(const uint16_t* src, uint16_t* dst, size_t w, size_t h, size_t begin, size_t end) {
    constexpr size_t kStripVectors = 32;
    constexpr size_t kStep = 4;
    const size_t lanes = hn::Lanes(D16());
    RowTriple<Pixels> above[kStripVectors];
    RowTriple<Pixels> centre[kStripVectors];
    const size_t vectors = end > begin ? (end - begin) / lanes : 0;
    const auto rowAt = [&](size_t row) { return src + (row < h ? row : h - 1) * w; };
    for (size_t first = 0; first < vectors; first += kStripVectors) {
        const size_t count = vectors - first < kStripVectors ? vectors - first : kStripVectors;
        const size_t x0 = begin + first * lanes;
        for (size_t v = 0; v < count; ++v) {
            above[v] = RowTripleAt(src, x0 + v * lanes);  // row -1 repeats row 0
            centre[v] = above[v];
        }
        for (size_t y = 0; y < h; y += kStep) {
            const uint16_t* rows[kStep];
            for (size_t k = 0; k < kStep; ++k) rows[k] = rowAt(y + k + 1);
            const size_t outputs = h - y < kStep ? h - y : kStep;
            for (size_t v = 0; v < count; ++v) {
                const size_t x = x0 + v * lanes;
                RowTriple<Pixels> t[kStep + 2];
                t[0] = above[v];
                t[1] = centre[v];
                for (size_t k = 0; k < kStep; ++k) t[k + 2] = RowTripleAt(rows[k], x);
                for (size_t k = 0; k < outputs; ++k) {
                    store(dst + (y + k) * w + x, medianOfTriples(t[k], t[k + 1], t[k + 2]));
                }
                above[v] = t[kStep];
                centre[v] = t[kStep + 1];
            }
        }
    }
    return begin + vectors * lanes;
}

// The five source rows of a chunk of output columns and the two columns on each side are sorted column by
// column once into `rank`; each output vector then reads its five sorted columns there, so every
// column's sort serves the five windows that hold it, at any vector width.
size_t Median5x5Row(const uint16_t* const rows[5], uint16_t* out, size_t w) {
    constexpr size_t kChunk = 512;  // output columns per chunk; a multiple of every vector's lane count
    const size_t lanes = hn::Lanes(D16());
    uint16_t rank[5][kChunk + 4];
    size_t x = 2;
    while (x + lanes + 2 <= w) {
        size_t n = (w - 2 - x) / lanes * lanes;  // outputs x .. x + n - 1 keep their window in the row
        n = n < kChunk ? n : kChunk;
        const size_t first = x - 2;
        const size_t columns = n + 4;
        for (size_t c = 0; c < columns; c += lanes) {
            // The last vector of columns is moved back to end with the chunk; it sorts some twice.
            const size_t at = c + lanes <= columns ? c : columns - lanes;
            Pixels v[5];
            for (size_t r = 0; r < 5; ++r) v[r] = load(rows[r] + first + at);
            sort5(v[0], v[1], v[2], v[3], v[4]);
            for (size_t r = 0; r < 5; ++r) park(rank[r] + at, v[r]);
        }
        for (size_t i = 0; i < n; i += lanes) {
            Pixels s[5][5];
            for (size_t r = 0; r < 5; ++r) {
                for (size_t c = 0; c < 5; ++c) s[r][c] = fetch(rank[r] + i + c);
            }
            store(out + x + i, median25OfSortedColumns(s));
        }
        x += n;
    }
    return x;
}

}  // namespace HWY_NAMESPACE
}  // namespace refine
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace refine {

HWY_EXPORT(Median3x3);
HWY_EXPORT(Median5x5Row);

size_t median3x3Vector(const uint16_t* src, uint16_t* dst, size_t width, size_t height, size_t begin, size_t end) {
    return HWY_DYNAMIC_DISPATCH(Median3x3)(src, dst, width, height, begin, end);
}

size_t median5x5RowVector(const uint16_t* const rows[5], uint16_t* out, size_t width) {
    return HWY_DYNAMIC_DISPATCH(Median5x5Row)(rows, out, width);
}

}  // namespace refine
#endif
