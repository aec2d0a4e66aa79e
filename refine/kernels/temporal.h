// Temporal blending of 16-bit depth against the previous output.
#pragma once

#include <cstdint>

#include "common/export.h"

// Blends each pixel with the previous output (history, or the data itself when history is null) where
// both are non-zero and |cur - prev| < |diff_scale * min(cur, prev)|: cur * weight + prev * (1 - weight)
// in single precision, truncated. Writes the result to data and to history. Touches exactly
// width * height values of each buffer; nothing when that count is below 1. Returns 0, or -1 when data is
// null but pixels were asked for.
TQ_EXPORT int depth_api_temporal_filter(uint16_t* data, int width, int height, uint16_t* history, float diff_scale,
                                        float weight);
