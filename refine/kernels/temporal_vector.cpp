// Compiled once per instruction set (SSSE3, SSE4, AVX2, AVX-512 on x86-64; NEON and SVE on ARM64) and
// dispatched at run time to the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "refine/kernels/temporal_vector.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "refine/kernels/temporal_vector.h"

HWY_BEFORE_NAMESPACE();
namespace refine {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Largest depth a blend may produce.
constexpr float kMaxDepth = 65535.0f;

// Blends one vector of pixels held as 32-bit lanes, operation for operation as the scalar rule:
// |cur - prev| < |diff_scale| * min(cur, prev) (the same number as |diff_scale * min|, the minimum never
// being negative), then cur * weight + prev * keep, truncated. kSaturate clamps to 0..65535 with the
// scalar rule's comparisons (a NaN goes to 0); only weights outside 0..1 or NaN need it, since a blend
// of two values in 0..65535 with weights inside that range stays in range.
template <bool kSaturate, class DF, class DU>
HWY_INLINE hn::Vec<DU> Blend(DF df, DU du, hn::Vec<DU> cur32, hn::Vec<DU> prev32, hn::Vec<DF> absDiffScale,
                             hn::Vec<DF> weight, hn::Vec<DF> keep) {
    const hn::RebindToSigned<DU> di;
    const auto cur = hn::ConvertTo(df, hn::BitCast(di, cur32));
    const auto prev = hn::ConvertTo(df, hn::BitCast(di, prev32));
    const auto close = hn::Lt(hn::Abs(hn::Sub(cur, prev)), hn::Mul(absDiffScale, hn::Min(cur, prev)));
    auto r = hn::Add(hn::Mul(cur, weight), hn::Mul(prev, keep));
    if constexpr (kSaturate) {
        const auto zero = hn::Zero(df);
        const auto top = hn::Set(df, kMaxDepth);
        r = hn::IfThenElse(hn::Gt(r, zero), r, zero);
        r = hn::IfThenElse(hn::Lt(r, top), r, top);
    }
    const auto blended = hn::BitCast(du, hn::ConvertTo(di, r));
    const auto zero32 = hn::Zero(du);
    const auto valid = hn::And(hn::Ne(cur32, zero32), hn::Ne(prev32, zero32));
    return hn::IfThenElse(hn::And(valid, hn::RebindMask(du, close)), blended, cur32);
}

template <bool kSaturate, bool kHistory>
size_t BlendRun(uint16_t* data, const uint16_t* prev, uint16_t* history, size_t count,
                float diffScale, float weight, float keep) {
    const hn::ScalableTag<float> df;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::Rebind<uint16_t, decltype(df)> d16;
    const hn::RebindToSigned<decltype(df)> di;
    const size_t lanes = hn::Lanes(df);
    const auto ds = hn::Set(df, diffScale < 0.0f ? -diffScale : diffScale);
    const auto w = hn::Set(df, weight);
    const auto k = hn::Set(df, keep);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        const auto cur = hn::PromoteTo(du, hn::LoadU(d16, data + i));
        const auto before = hn::PromoteTo(du, hn::LoadU(d16, prev + i));
        const auto out32 = Blend<kSaturate>(df, du, cur, before, ds, w, k);
        // Every lane is 0..65535 here, so the saturating narrowing only narrows.
        const auto out = hn::DemoteTo(d16, hn::BitCast(di, out32));
        hn::StoreU(out, d16, data + i);
        if constexpr (kHistory) {
            hn::StoreU(out, d16, history + i);
        }
    }
    return i;
}

size_t TemporalBlend(uint16_t* data, const uint16_t* prev, uint16_t* history, size_t count, float diffScale,
                     float weight, float keep) {
    const bool inRange = weight >= 0.0f && weight <= 1.0f;
    if (history != nullptr) {
        return inRange ? BlendRun<false, true>(data, prev, history, count, diffScale, weight, keep)
                       : BlendRun<true, true>(data, prev, history, count, diffScale, weight, keep);
    }
    return inRange ? BlendRun<false, false>(data, prev, history, count, diffScale, weight, keep)
                   : BlendRun<true, false>(data, prev, history, count, diffScale, weight, keep);
}

}  // namespace HWY_NAMESPACE
}  // namespace refine
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace refine {

HWY_EXPORT(TemporalBlend);

size_t temporalBlendVector(uint16_t* data, const uint16_t* prev, uint16_t* history, size_t count, float diffScale,
                           float weight, float keep) {
    return HWY_DYNAMIC_DISPATCH(TemporalBlend)(data, prev, history, count, diffScale, weight, keep);
}

}  // namespace refine
#endif
