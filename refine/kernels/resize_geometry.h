// The one rule for the size a depth resize produces: the resize filter checks its configured target
// against it, and the alignment processors that drive the resize derive their target from it, so the
// two can never disagree by a pixel.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace resize_geometry {

// Side of the resized image for a source side: the scaled side plus the margin before it, then the
// margin after it, in single precision and truncated toward zero. Returns false, leaving out untouched,
// when the result is not finite or falls outside 32-bit range (a caller then has no target at all).
inline bool resizedSide(uint32_t side, float scale, int32_t margin_before, int32_t margin_after, int64_t* out) {
  const float near_edge = static_cast<float>(side) * scale + static_cast<float>(margin_before);
  const float value = static_cast<float>(margin_after) + near_edge;
  if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f) return false;
  *out = static_cast<int64_t>(static_cast<int32_t>(value));
  return true;
}

// Width and height of the resized image; false when either side has no representable value.
inline bool resizedSize(uint32_t width, uint32_t height, float scale, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, int64_t* out_width, int64_t* out_height) {
  int64_t w = 0;
  int64_t h = 0;
  if (!resizedSide(width, scale, left, right, &w) || !resizedSide(height, scale, top, bottom, &h)) return false;
  *out_width = w;
  *out_height = h;
  return true;
}

}  // namespace resize_geometry
