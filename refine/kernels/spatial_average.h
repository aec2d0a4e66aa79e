// Windowed, edge-preserving average of 16-bit depth or disparity.
#pragma once

#include <cstdint>

#include "common/export.h"

// `magnitude` rounds in place over a window of 2h + 1 pixels square, h = radius / 2: each non-zero pixel
// becomes the truncated mean of the non-zero pixels of its window that differ from it by at most T, where
// T is lut[min(p >> lut_shift, lut_size - 1)] of the centre p, or `threshold` when lut_size is 0. Rows are
// averaged in raster order, so rows above already hold this round's values. Pixels within h of an edge
// keep their values; zeros stay zero. Returns 0, also when magnitude < 1 or the window is taller than the
// image (nothing changes); -1 (image untouched) for a null image, a size <= 0 or above INT_MAX pixels,
// a radius below -1 or above 255, a negative threshold, or lut_size > 0 with a null table.
TQ_EXPORT int depth_api_average_filter(uint16_t* data, int radius, int width, int height, int magnitude,
                                       const uint16_t* lut, uint8_t lut_shift, uint8_t lut_size, int threshold);
