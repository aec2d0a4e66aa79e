// Recursive, edge-preserving smoothing of 16-bit depth or disparity with small-hole filling.
//
// Every pass walks a line (a row or a column) carrying a running value a and updates each next pixel b:
// where a and b are both valid (above 0 as signed 16-bit values, so 32768 and above count as holes) and
// 0 < |b - a| is within the threshold, b becomes (a + b) >> 1. Horizontal passes accept |b - a| <= T and
// fill each run of holes that follows a valid pixel with that pixel, radius - 1 pixels at most; vertical
// passes accept |b - a| < T and fill nothing. One round is a left-to-right and a right-to-left pass over
// every row, then a downward and an upward pass over every column. `alpha` is checked, never used: the
// blend is always the plain mean.
#pragma once

#include <cstdint>

#include "common/export.h"

// One round over data in place with T = threshold truncated toward zero; `magnitude` is checked only.
// Returns 0, or -1 (image untouched) for a null image, a size <= 0 or above INT_MAX pixels,
// magnitude <= 0, alpha outside 0..1, a negative or NaN threshold, or neither direction set. Only the
// low 8 bits of radius count.
TQ_EXPORT int depth_api_spatial_filter_origin(uint16_t* data, int width, int height, int magnitude, int radius,
                                              int horizontal, uint8_t vertical, float alpha, float threshold);

// `magnitude` rounds over data in place where T is the band threshold of the pixel being updated:
// lut[min(b >> lut_shift, lut_size - 1)]. Returns 0, or -1 (image untouched) for a null image or table,
// a size <= 0 or above INT_MAX pixels, lut_size 0, magnitude <= 0, alpha outside 0..1 or no direction.
TQ_EXPORT int depth_api_spatial_filter_origin_lut(uint16_t* data, int width, int height, const uint16_t* lut,
                                                  uint8_t lut_shift, uint8_t lut_size, int magnitude, uint8_t radius,
                                                  uint8_t horizontal, uint8_t vertical, float alpha);

// The band-threshold kernel under the names of its 8-row and 16-row variants; one implementation serves
// all three, so their results are identical on every input.
TQ_EXPORT int depth_api_spatial_filter_origin_lut2(uint16_t* data, int width, int height, const uint16_t* lut,
                                                   uint8_t lut_shift, uint8_t lut_size, int magnitude, uint8_t radius,
                                                   uint8_t horizontal, uint8_t vertical, float alpha);
TQ_EXPORT int depth_api_spatial_filter_origin_lut3(uint16_t* data, int width, int height, const uint16_t* lut,
                                                   uint8_t lut_shift, uint8_t lut_size, int magnitude, uint8_t radius,
                                                   uint8_t horizontal, uint8_t vertical, float alpha);

// With lut_size 0 (lut may then be null): `magnitude` rounds with T = threshold truncated toward zero,
// refused like depth_api_spatial_filter_origin. Otherwise depth_api_spatial_filter_origin_lut, threshold
// unused.
TQ_EXPORT int depth_api_spatial_filter(uint16_t* data, int width, int height, const uint16_t* lut, uint8_t lut_shift,
                                       uint8_t lut_size, int magnitude, uint8_t radius, uint8_t horizontal,
                                       uint8_t vertical, float alpha, float threshold);

// |value|; INT_MIN, whose magnitude has no int, gives INT_MAX.
TQ_EXPORT int fast_abs(int value);
