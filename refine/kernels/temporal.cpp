#include "refine/kernels/temporal.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_TEMPORAL_SSE2 1
#endif

namespace {

// Largest value a blend may produce; a convex blend never exceeds it, only weights outside 0..1 could.
constexpr float kMaxDepth = 65535.0f;

// The per-pixel rule; the vector path computes exactly this, operation for operation.
inline uint16_t blendPixel(uint16_t c, uint16_t p, float diffScale, float weight, float keep) {
    const float cur = c;
    const float prev = p;
    const float lower = cur < prev ? cur : prev;
    const bool blend = c != 0 && p != 0 && std::fabs(cur - prev) < std::fabs(diffScale * lower);
    if (!blend) {
        return c;
    }
    float r = cur * weight + prev * keep;
    r = r > 0.0f ? r : 0.0f;  // also maps a NaN weight to 0
    r = r < kMaxDepth ? r : kMaxDepth;
    return static_cast<uint16_t>(static_cast<int32_t>(r));
}

void blendScalar(uint16_t* data, const uint16_t* prev, uint16_t* history, size_t begin, size_t end, float diffScale,
                 float weight, float keep) {
    for (size_t i = begin; i < end; ++i) {
        const uint16_t out = blendPixel(data[i], prev[i], diffScale, weight, keep);
        data[i] = out;
        if (history != nullptr) {
            history[i] = out;
        }
    }
}

#if TQ_TEMPORAL_SSE2
// Blends four pixels held as 32-bit integers; `valid` is all ones where neither value is 0. Returns the
// result as 32-bit integers. |diff_scale * lower| is taken as |diff_scale| * lower (lower is never
// negative), which is the same number. kSaturate is needed only for weights outside 0..1 or NaN: inside
// that range a blend of two values in 0..65535 stays in 0..65535.
template <bool kSaturate>
inline __m128i blend4(__m128i cur32, __m128i prev32, __m128i valid, __m128 absDiffScale, __m128 weight, __m128 keep) {
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 cur = _mm_cvtepi32_ps(cur32);
    const __m128 prev = _mm_cvtepi32_ps(prev32);
    const __m128 lower = _mm_min_ps(cur, prev);  // cur < prev ? cur : prev
    const __m128 diff = _mm_and_ps(_mm_sub_ps(cur, prev), absMask);
    const __m128 close = _mm_cmplt_ps(diff, _mm_mul_ps(absDiffScale, lower));
    __m128 r = _mm_add_ps(_mm_mul_ps(cur, weight), _mm_mul_ps(prev, keep));
    if constexpr (kSaturate) {
        r = _mm_max_ps(r, _mm_setzero_ps());        // r > 0 ? r : 0, NaN included
        r = _mm_min_ps(r, _mm_set1_ps(kMaxDepth));  // r < max ? r : max
    }
    const __m128i blended = _mm_cvttps_epi32(r);
    const __m128i mask = _mm_and_si128(_mm_castps_si128(close), valid);
    return _mm_or_si128(_mm_and_si128(mask, blended), _mm_andnot_si128(mask, cur32));
}

// Packs eight values of 0..65535 held as 32-bit integers into unsigned 16-bit lanes (SSE2 has only the
// signed saturating pack, so the values are moved into the signed range and back).
inline __m128i packUnsigned(__m128i lo, __m128i hi) {
    const __m128i bias32 = _mm_set1_epi32(0x8000);
    const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, bias32), _mm_sub_epi32(hi, bias32));
    return _mm_xor_si128(packed, bias16);
}

template <bool kSaturate, bool kHistory>
size_t blendVector(uint16_t* data, const uint16_t* prev, uint16_t* history, size_t count, float diffScale, float weight,
                   float keep) {
    constexpr size_t kLanes = 8;
    const __m128 ds = _mm_set1_ps(std::fabs(diffScale));
    const __m128 w = _mm_set1_ps(weight);
    const __m128 k = _mm_set1_ps(keep);
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const __m128i c16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i p16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
        // All ones in the 16-bit lanes where cur or prev is a hole; widened, it masks the blend off.
        const __m128i hole = _mm_or_si128(_mm_cmpeq_epi16(c16, zero), _mm_cmpeq_epi16(p16, zero));
        const __m128i validLo = _mm_andnot_si128(_mm_unpacklo_epi16(hole, hole), _mm_set1_epi32(-1));
        const __m128i validHi = _mm_andnot_si128(_mm_unpackhi_epi16(hole, hole), _mm_set1_epi32(-1));
        const __m128i lo =
            blend4<kSaturate>(_mm_unpacklo_epi16(c16, zero), _mm_unpacklo_epi16(p16, zero), validLo, ds, w, k);
        const __m128i hi =
            blend4<kSaturate>(_mm_unpackhi_epi16(c16, zero), _mm_unpackhi_epi16(p16, zero), validHi, ds, w, k);
        const __m128i out = packUnsigned(lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), out);
        if constexpr (kHistory) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(history + i), out);
        }
    }
    return i;
}

size_t blendVector(uint16_t* data, const uint16_t* prev, uint16_t* history, size_t count, float diffScale, float weight,
                   float keep) {
    const bool inRange = weight >= 0.0f && weight <= 1.0f;
    if (history != nullptr) {
        return inRange ? blendVector<false, true>(data, prev, history, count, diffScale, weight, keep)
                       : blendVector<true, true>(data, prev, history, count, diffScale, weight, keep);
    }
    return inRange ? blendVector<false, false>(data, prev, history, count, diffScale, weight, keep)
                   : blendVector<true, false>(data, prev, history, count, diffScale, weight, keep);
}
#endif

}  // namespace

TQ_EXPORT int depth_api_temporal_filter(uint16_t* data, int width, int height, uint16_t* history, float diff_scale,
                                        float weight) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    if (data == nullptr) {
        return -1;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const uint16_t* prev = history != nullptr ? history : data;
    const float keep = 1.0f - weight;
    size_t done = 0;
#if TQ_TEMPORAL_SSE2
    done = blendVector(data, prev, history, count, diff_scale, weight, keep);
#endif
    blendScalar(data, prev, history, done, count, diff_scale, weight, keep);
    return 0;
}
