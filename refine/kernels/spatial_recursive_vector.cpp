// Compiled once per instruction set (SSSE3, SSE4, AVX2, AVX-512 on x86-64; NEON on ARM64) and dispatched
// at run time to the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "refine/kernels/spatial_recursive_vector.cpp"
// The row walks keep blocks of vectors in arrays, where SVE's sizeless vectors cannot live; ARM64 runs
// NEON here.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128)
#endif
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

#include "refine/kernels/spatial_recursive_vector.h"

HWY_BEFORE_NAMESPACE();
namespace refine {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// One lane is the plain walk: everything is left to the caller's.
size_t RecursiveRows(uint16_t*, size_t, size_t, const RecursiveBands&, uint16_t) { return 0; }
size_t RecursiveColumnStep(const uint16_t*, uint16_t*, size_t, const RecursiveBands&) { return 0; }
#else

// Up to this many bands one byte shuffle per 16-byte block finds each lane's threshold; beyond, it is
// read lane by lane from the table.
constexpr uint32_t kShuffledBands = 8;
// Columns turned at once in a row walk: the 16-bit lanes of a 16-byte block.
constexpr size_t kBlockColumns = 8;
// Groups walked together. The steps of one walk depend on each other, walks of different groups do
// not, so several groups keep the processor busy while each waits for its previous step. Four pay
// where there are registers for them; on SSE4 two are faster (measured at 848 x 480).
constexpr size_t kGroups = HWY_TARGET == HWY_SSE4 ? 2 : 4;

// Each lane's threshold; lanes holding invalid values get an unused one.
template <class D>
HWY_INLINE hn::Vec<D> BandThreshold(D d, hn::Vec<D> value, const RecursiveBands& bands, hn::Vec<D> table) {
    const hn::RebindToUnsigned<D> du;
    const hn::Repartition<uint8_t, D> d8;
    if (bands.count == 1) {
        return table;  // every lane holds threshold[0]
    }
    if (bands.count <= kShuffledBands) {
        // Band min(value >> shift, count - 1) picks bytes 2 band and 2 band + 1 of each block's table.
        const auto shifted = hn::ShiftRightSame(hn::BitCast(du, value), static_cast<int>(bands.shift));
        const auto band = hn::Min(shifted, hn::Set(du, static_cast<uint16_t>(bands.count - 1)));
        const auto bytes = hn::Add(hn::Mul(band, hn::Set(du, uint16_t{0x0202})), hn::Set(du, uint16_t{0x0100}));
        return hn::BitCast(d, hn::TableLookupBytes(hn::BitCast(d8, table), hn::BitCast(d8, bytes)));
    }
    HWY_ALIGN int16_t lanes[hn::MaxLanes(d)];
    hn::Store(value, d, lanes);
    for (size_t i = 0; i < hn::Lanes(d); ++i) {
        const uint32_t band = bands.shift < 16 ? static_cast<uint16_t>(lanes[i]) >> bands.shift : 0;
        lanes[i] = bands.threshold[band < bands.count ? band : bands.count - 1];
    }
    return hn::Load(d, lanes);
}

// The table BandThreshold takes: threshold[0] in every lane for a single band, else the first eight
// thresholds repeated in every 16-byte block.
template <class D>
HWY_INLINE hn::Vec<D> BandTable(D d, const RecursiveBands& bands) {
    if (bands.count == 1) {
        return hn::Set(d, bands.threshold[0]);
    }
    HWY_ALIGN int16_t entries[kShuffledBands];
    for (uint32_t k = 0; k < kShuffledBands; ++k) {
        entries[k] = bands.threshold[k < bands.count ? k : bands.count - 1];
    }
    return hn::LoadDup128(d, entries);
}

// One step of independent walks, one per lane, with the scalar rule's every decision: where a and b are
// both valid (above 0) and |b - a| is within t (<= horizontally, < vertically), b becomes the mean.
// Where the difference is 0 the mean equals b, so that test is left out. Horizontal walks with kFill
// also fill holes after a valid pixel while fewer than radius have been filled; kFill is false when
// radius < 2, which never fills a hole.
template <bool kHorizontal, bool kFill, class D, class DU = hn::RebindToUnsigned<D>>
HWY_INLINE hn::Vec<D> StepLanes(D d, hn::Vec<D>& a, hn::Vec<DU>& holes, hn::Vec<D> b, hn::Vec<D> t,
                                hn::Vec<DU> radius) {
    const DU du;
    const auto zero = hn::Zero(d);
    const auto aValid = hn::Gt(a, zero);
    const auto bValid = hn::Gt(b, zero);
    const auto both = hn::And(aValid, bValid);
    // Only lanes where both are valid use the difference, and there b - a cannot wrap.
    const auto distance = hn::Abs(hn::Sub(b, a));
    const auto close = kHorizontal ? hn::Not(hn::Gt(distance, t)) : hn::Gt(t, distance);
    const auto mean = hn::BitCast(d, hn::ShiftRight<1>(hn::BitCast(du, hn::Add(a, b))));
    auto out = hn::IfThenElse(hn::And(close, both), mean, b);
    if constexpr (kHorizontal && kFill) {
        const auto hole = hn::AndNot(bValid, aValid);
        const auto counted = hn::IfThenZeroElse(hn::RebindMask(du, both), holes);
        holes = hn::SaturatedAdd(counted, hn::IfThenElseZero(hn::RebindMask(du, hole), hn::Set(du, uint16_t{1})));
        // holes < radius as unsigned values: radius - holes does not saturate to 0.
        const auto below = hn::Ne(hn::SaturatedSub(radius, holes), hn::Zero(du));
        out = hn::IfThenElse(hn::And(hole, hn::RebindMask(d, below)), a, out);
    }
    a = out;
    return out;
}

// Turns eight rows of eight pixels into eight columns of eight pixels, and back, in every 16-byte block
// of the vectors at once.
template <class D>
HWY_INLINE void Transpose8x8(D d, hn::Vec<D> v[kBlockColumns]) {
    const hn::Repartition<int32_t, D> d32;
    const hn::Repartition<int64_t, D> d64;
    const auto a0 = hn::BitCast(d32, hn::InterleaveLower(d, v[0], v[1]));
    const auto a1 = hn::BitCast(d32, hn::InterleaveUpper(d, v[0], v[1]));
    const auto a2 = hn::BitCast(d32, hn::InterleaveLower(d, v[2], v[3]));
    const auto a3 = hn::BitCast(d32, hn::InterleaveUpper(d, v[2], v[3]));
    const auto a4 = hn::BitCast(d32, hn::InterleaveLower(d, v[4], v[5]));
    const auto a5 = hn::BitCast(d32, hn::InterleaveUpper(d, v[4], v[5]));
    const auto a6 = hn::BitCast(d32, hn::InterleaveLower(d, v[6], v[7]));
    const auto a7 = hn::BitCast(d32, hn::InterleaveUpper(d, v[6], v[7]));
    const auto b0 = hn::BitCast(d64, hn::InterleaveLower(d32, a0, a2));
    const auto b1 = hn::BitCast(d64, hn::InterleaveUpper(d32, a0, a2));
    const auto b2 = hn::BitCast(d64, hn::InterleaveLower(d32, a1, a3));
    const auto b3 = hn::BitCast(d64, hn::InterleaveUpper(d32, a1, a3));
    const auto b4 = hn::BitCast(d64, hn::InterleaveLower(d32, a4, a6));
    const auto b5 = hn::BitCast(d64, hn::InterleaveUpper(d32, a4, a6));
    const auto b6 = hn::BitCast(d64, hn::InterleaveLower(d32, a5, a7));
    const auto b7 = hn::BitCast(d64, hn::InterleaveUpper(d32, a5, a7));
    v[0] = hn::BitCast(d, hn::InterleaveLower(d64, b0, b4));
    v[1] = hn::BitCast(d, hn::InterleaveUpper(d64, b0, b4));
    v[2] = hn::BitCast(d, hn::InterleaveLower(d64, b1, b5));
    v[3] = hn::BitCast(d, hn::InterleaveUpper(d64, b1, b5));
    v[4] = hn::BitCast(d, hn::InterleaveLower(d64, b2, b6));
    v[5] = hn::BitCast(d, hn::InterleaveUpper(d64, b2, b6));
    v[6] = hn::BitCast(d, hn::InterleaveLower(d64, b3, b7));
    v[7] = hn::BitCast(d, hn::InterleaveUpper(d64, b3, b7));
}

// A group walks one row per lane: lane j is row j of the group. Block b of a vector holds rows 8b..8b+7.
template <class D>
HWY_INLINE hn::Vec<D> Gather(D d, uint16_t* const* rows, size_t x) {
    HWY_ALIGN int16_t lanes[hn::MaxLanes(d)];
    for (size_t j = 0; j < hn::Lanes(d); ++j) {
        lanes[j] = static_cast<int16_t>(rows[j][x]);
    }
    return hn::Load(d, lanes);
}

template <class D>
HWY_INLINE void Scatter(D d, uint16_t* const* rows, size_t x, hn::Vec<D> v) {
    HWY_ALIGN int16_t lanes[hn::MaxLanes(d)];
    hn::Store(v, d, lanes);
    for (size_t j = 0; j < hn::Lanes(d); ++j) {
        rows[j][x] = static_cast<uint16_t>(lanes[j]);
    }
}

// Pixels x..x+7 of rows[0], rows[8], rows[16], ... one row per 16-byte block.
template <class D, hwy::EnableIf<(hn::MaxLanes(D()) <= kBlockColumns)>* = nullptr>
HWY_INLINE hn::Vec<D> LoadBlockRows(D d, uint16_t* const* rows, size_t x) {
    return hn::LoadU(d, reinterpret_cast<const int16_t*>(rows[0] + x));
}
template <class D, hwy::EnableIf<(hn::MaxLanes(D()) > kBlockColumns)>* = nullptr>
HWY_INLINE hn::Vec<D> LoadBlockRows(D d, uint16_t* const* rows, size_t x) {
    const hn::Half<D> dh;
    return hn::Combine(d, LoadBlockRows(dh, rows + hn::MaxLanes(dh), x), LoadBlockRows(dh, rows, x));
}

template <class D, hwy::EnableIf<(hn::MaxLanes(D()) <= kBlockColumns)>* = nullptr>
HWY_INLINE void StoreBlockRows(D d, uint16_t* const* rows, size_t x, hn::Vec<D> v) {
    hn::StoreU(v, d, reinterpret_cast<int16_t*>(rows[0] + x));
}
template <class D, hwy::EnableIf<(hn::MaxLanes(D()) > kBlockColumns)>* = nullptr>
HWY_INLINE void StoreBlockRows(D /*d*/, uint16_t* const* rows, size_t x, hn::Vec<D> v) {
    const hn::Half<D> dh;
    StoreBlockRows(dh, rows, x, hn::LowerHalf(dh, v));
    StoreBlockRows(dh, rows + hn::MaxLanes(dh), x, hn::UpperHalf(dh, v));
}

// Columns x..x+7 of the group's rows, turned so that v[k] holds column x + k.
template <class D>
HWY_INLINE void LoadBlock(D d, uint16_t* const* rows, size_t x, hn::Vec<D> v[kBlockColumns]) {
    for (size_t k = 0; k < kBlockColumns; ++k) {
        v[k] = LoadBlockRows(d, rows + k, x);
    }
    Transpose8x8(d, v);
}

template <class D>
HWY_INLINE void StoreBlock(D d, uint16_t* const* rows, size_t x, hn::Vec<D> v[kBlockColumns]) {
    Transpose8x8(d, v);
    for (size_t k = 0; k < kBlockColumns; ++k) {
        StoreBlockRows(d, rows + k, x, v[k]);
    }
}

// Both horizontal passes over n groups of Lanes(d) rows, each row walking in its own lane: left to
// right from pixel 1 to width - 2, then right to left from width - 2 down to 0. Blocks of eight columns
// are turned so a vector holds one column of the group's rows; the columns left over at the row end are
// gathered lane by lane. rows holds the group's rows one after the other.
template <bool kFill, size_t n, class D>
void RowPasses(D d, uint16_t* const* rows, size_t width, const RecursiveBands& bands, uint16_t radius) {
    using V = hn::Vec<D>;
    const hn::RebindToUnsigned<D> du;
    const size_t groupRows = hn::Lanes(d);
    const auto table = BandTable(d, bands);
    const auto r = hn::Set(du, radius);
    V v[n][kBlockColumns];
    V t[n][kBlockColumns];
    V a[n];
    hn::Vec<decltype(du)> holes[n];
    if (width >= 3) {
        for (size_t g = 0; g < n; ++g) {
            a[g] = Gather(d, rows + g * groupRows, 0);
            holes[g] = hn::Zero(du);
        }
        const size_t last = width - 2;  // the last pixel this walk visits
        size_t x = 0;
        for (; x + kBlockColumns <= width; x += kBlockColumns) {
            for (size_t g = 0; g < n; ++g) {
                LoadBlock(d, rows + g * groupRows, x, v[g]);
                // A walk changes each pixel only when it reaches it, so the thresholds can come first.
                for (size_t k = 0; k < kBlockColumns; ++k) t[g][k] = BandThreshold(d, v[g][k], bands, table);
            }
            for (size_t k = 0; k < kBlockColumns; ++k) {
                const size_t at = x + k;
                if (at >= 1 && at <= last) {
                    for (size_t g = 0; g < n; ++g) {
                        v[g][k] = StepLanes<true, kFill>(d, a[g], holes[g], v[g][k], t[g][k], r);
                    }
                }
            }
            for (size_t g = 0; g < n; ++g) StoreBlock(d, rows + g * groupRows, x, v[g]);
        }
        for (x = x == 0 ? 1 : x; x <= last; ++x) {
            for (size_t g = 0; g < n; ++g) {
                const V b = Gather(d, rows + g * groupRows, x);
                Scatter(d, rows + g * groupRows, x,
                        StepLanes<true, kFill>(d, a[g], holes[g], b, BandThreshold(d, b, bands, table), r));
            }
        }
    }
    if (width >= 2) {
        for (size_t g = 0; g < n; ++g) {
            a[g] = Gather(d, rows + g * groupRows, width - 1);
            holes[g] = hn::Zero(du);
        }
        size_t end = width;  // blocks end here, right-aligned
        for (; end >= kBlockColumns; end -= kBlockColumns) {
            const size_t x = end - kBlockColumns;
            for (size_t g = 0; g < n; ++g) {
                LoadBlock(d, rows + g * groupRows, x, v[g]);
                for (size_t k = 0; k < kBlockColumns; ++k) t[g][k] = BandThreshold(d, v[g][k], bands, table);
            }
            for (size_t k = kBlockColumns; k-- > 0;) {
                if (x + k + 1 < width) {
                    for (size_t g = 0; g < n; ++g) {
                        v[g][k] = StepLanes<true, kFill>(d, a[g], holes[g], v[g][k], t[g][k], r);
                    }
                }
            }
            for (size_t g = 0; g < n; ++g) StoreBlock(d, rows + g * groupRows, x, v[g]);
        }
        for (size_t x = (end < width ? end : width - 1); x-- > 0;) {
            for (size_t g = 0; g < n; ++g) {
                const V b = Gather(d, rows + g * groupRows, x);
                Scatter(d, rows + g * groupRows, x,
                        StepLanes<true, kFill>(d, a[g], holes[g], b, BandThreshold(d, b, bands, table), r));
            }
        }
    }
}

// The passes over n groups of Lanes(d) rows from firstRow on.
template <size_t n, class D>
void RowPassesFor(D d, uint16_t* data, size_t width, size_t firstRow, const RecursiveBands& bands,
                  uint16_t radius) {
    uint16_t* rows[n * hn::MaxLanes(d)];
    for (size_t j = 0; j < n * hn::Lanes(d); ++j) {
        rows[j] = data + (firstRow + j) * width;
    }
    if (radius >= 2) {
        RowPasses<true, n>(d, rows, width, bands, radius);
    } else {
        RowPasses<false, n>(d, rows, width, bands, radius);
    }
}

// Groups as wide as the vectors while the rows last, then groups of eight.
size_t RecursiveRows(uint16_t* data, size_t width, size_t height, const RecursiveBands& bands, uint16_t radius) {
    const hn::ScalableTag<int16_t> d;
    const hn::Full128<int16_t> d128;
    const size_t wide = hn::Lanes(d);
    size_t y = 0;
    for (; y + kGroups * wide <= height; y += kGroups * wide) {
        RowPassesFor<kGroups>(d, data, width, y, bands, radius);
    }
    // A lone group waits on every step, so the rows left over go in pairs first.
    for (; y + 2 * wide <= height; y += 2 * wide) {
        RowPassesFor<2>(d, data, width, y, bands, radius);
    }
    for (; y + wide <= height; y += wide) {
        RowPassesFor<1>(d, data, width, y, bands, radius);
    }
    for (; y + kBlockColumns <= height; y += kBlockColumns) {
        RowPassesFor<1>(d128, data, width, y, bands, radius);
    }
    return y;
}

// Columns x.. of `line` against `above`, Lanes(d) at a time; returns the first column not done.
template <class D>
HWY_INLINE size_t ColumnStepFrom(D d, const int16_t* above, int16_t* line, size_t x, size_t width,
                                 const RecursiveBands& bands) {
    const hn::RebindToUnsigned<D> du;
    const size_t lanes = hn::Lanes(d);
    const auto table = BandTable(d, bands);
    auto unusedHoles = hn::Zero(du);
    const auto noRadius = hn::Zero(du);
    for (; x + lanes <= width; x += lanes) {
        auto a = hn::LoadU(d, above + x);
        const auto b = hn::LoadU(d, line + x);
        const auto t = BandThreshold(d, b, bands, table);
        hn::StoreU(StepLanes<false, false>(d, a, unusedHoles, b, t, noRadius), d, line + x);
    }
    return x;
}

// Whole vectors, then the columns left over eight at a time.
size_t RecursiveColumnStep(const uint16_t* above, uint16_t* line, size_t width, const RecursiveBands& bands) {
    const auto* in = reinterpret_cast<const int16_t*>(above);
    auto* out = reinterpret_cast<int16_t*>(line);
    const size_t x = ColumnStepFrom(hn::ScalableTag<int16_t>(), in, out, 0, width, bands);
    return ColumnStepFrom(hn::Full128<int16_t>(), in, out, x, width, bands);
}
#endif

}  // namespace HWY_NAMESPACE
}  // namespace refine
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace refine {

HWY_EXPORT(RecursiveRows);
HWY_EXPORT(RecursiveColumnStep);

size_t recursiveRowsVector(uint16_t* data, size_t width, size_t height, const RecursiveBands& bands,
                           uint16_t radius) {
    return HWY_DYNAMIC_DISPATCH(RecursiveRows)(data, width, height, bands, radius);
}

size_t recursiveColumnStepVector(const uint16_t* above, uint16_t* line, size_t width,
                                 const RecursiveBands& bands) {
    return HWY_DYNAMIC_DISPATCH(RecursiveColumnStep)(above, line, width, bands);
}

}  // namespace refine
#endif
