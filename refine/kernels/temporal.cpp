/*
 * Blends each 16-bit depth pixel in place with its previous value. depth_api_temporal_filter
 * validates the size and data, takes history as the previous frame, or data itself when history is
 * null, and computes keep = 1 - weight once. The vector kernel, when built, does the leading whole
 * vectors and returns how many it did. blendScalar finishes the rest with the same per-pixel rule.
 */
#include "refine/kernels/temporal.h"

#include <cmath>
#include <cstddef>

#if !defined(TQ_PORTABLE_KERNELS)
#include "refine/kernels/temporal_vector.h"
#define TQ_TEMPORAL_VECTOR 1
#endif

namespace {

// Largest value a blend may produce; a convex blend never exceeds it, only weights outside 0..1 could.
constexpr float kMaxDepth = 65535.0f;

// The per-pixel rule; the vector path computes exactly this, operation for operation.
inline uint16_t blendPixel(uint16_t c, uint16_t p, float diffScale, float weight, float keep) {
    const float cur = c;
    const float prev = p;
    const float lower = cur < prev ? cur : prev;
    // Zero marks no depth on either side. The comparison is strict, so a diffScale of 0 never
    // blends.
    const bool blend = c != 0 && p != 0 && std::fabs(cur - prev) < std::fabs(diffScale * lower);
    if (!blend) {
        return c;
    }
    // Worked example: cur 1000, prev 1010, diffScale 0.05 gives lower 1000, and 10 < 50 blends.
    // With weight 0.4 the result is 400 + 606 = 1006.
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
#if TQ_TEMPORAL_VECTOR
    done = refine::temporalBlendVector(data, prev, history, count, diff_scale, weight, keep);
#endif
    // Starts at done, so pixels the vector path already wrote are not blended twice. Without the
    // vector build, done stays 0 and this loop covers every pixel.
    blendScalar(data, prev, history, done, count, diff_scale, weight, keep);
    return 0;
}
