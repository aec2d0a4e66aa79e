// Speckle removal on 16-bit depth or disparity, in place: connected regions of similar values that are
// too small to be a surface are set to the invalid value.
#pragma once

#include <cstdint>

#include "common/export.h"

// Size limits used when a caller gives none (max_size too small to mean anything), by resolution. The
// pyramid search counts them in anchors, the full search in pixels. Writable, so a host can retune them;
// Depth_MaxDiff is kept for callers that read it and is used by no kernel.
TQ_EXPORT int Depth_MaxSpeckleSize_1280x960;
TQ_EXPORT int Depth_MaxSpeckleSize_640x480;
TQ_EXPORT int Depth_MaxSpeckleSize_320x240;
TQ_EXPORT int Depth_MaxSpeckleSize_160x120;
TQ_EXPORT int Depth_MaxDiff;

// Removes speckles from data (width x height, row-major). Neighbours join a region when neither is
// `invalid` and they differ by at most T: `max_diff`, or with lut_size > 0 the band entry
// lut[min((p >> lut_shift) mod 256, lut_size - 1)] of the pixel p the region grows from (shifts of 16 and
// more put every value in band 0).
//
// single_limit != 0: one limit. Images with a side of 1280, 640, 320 or 160, width 424 or height 266 are
// searched on the anchors (odd x, odd y; each stands for its 2 x 2 block) with limit max_size >> 2 in
// anchors, or the default of the resolution when max_size < 4 (for 424/266 the 640x480 default >> 2);
// kept blocks have pixels that differ from their anchor by more than T replaced by the anchor. Other
// sizes are searched pixel by pixel with limit max_size, or the 640x480 default when max_size <= 0.
// single_limit == 0: cell_limits holds grid_x x grid_y limits (row-major), cell of (x, y) =
// (min(y / (height / grid_y), grid_y - 1), min(x / (width / grid_x), grid_x - 1)); the limit of a region
// is that of its first pixel in raster order; a side of 1280 or 640 takes the anchor search, otherwise
// the pixel search. A region of n pixels (anchors) is removed when n <= its limit.
//
// buffer: work area of at least 9 * width * height bytes, any alignment; its contents are not kept.
// Returns 0; -1 with data untouched for a null buffer or image, a side <= 0 or above 32767, lut_size > 0
// with a null table, or in cell mode a null cell table or a grid count below 1 or above the image side.
TQ_EXPORT int depth_api_softfilter(void* buffer, uint16_t* data, const uint16_t* cell_limits, int width, int height,
                                   const uint16_t* lut, uint8_t lut_shift, uint8_t lut_size, unsigned int max_diff,
                                   int max_size, int grid_x, int grid_y, unsigned int invalid, int single_limit);

// The pixel-by-pixel search with one limit and threshold max_diff (regions of n <= max_size pixels are
// removed). Does nothing for arguments depth_api_softfilter refuses.
TQ_EXPORT void Softfilter_new(void* buffer, uint16_t* data, int width, int height, unsigned int max_diff, int max_size,
                              unsigned int invalid);

// dst (width / 2 x height / 2) gets the source pixels of odd row and odd column: dst(i, j) = src(2i + 1,
// 2j + 1). Does nothing for a null buffer or a side <= 0.
TQ_EXPORT void downSample(uint16_t* dst, const uint16_t* src, int width, int height);

// dst is the 2 * half_width x 2 * half_height image that src was sampled from; each of its pixels that
// differs from src(x / 2, y / 2) by more than max_diff takes that value. Does nothing for a null buffer
// or a side <= 0.
TQ_EXPORT void upSample_new(uint16_t* dst, const uint16_t* src, int half_width, int half_height, unsigned int max_diff);

// Speckle removal on the half-size image: downSample into the start of buffer, Softfilter_new there with
// the rest of buffer as its work area, then the half-size result back into data as upSample_new does (a
// last odd row or column keeps its values). buffer as for depth_api_softfilter. Does nothing for
// arguments depth_api_softfilter refuses.
TQ_EXPORT void softfilterOpt(void* buffer, uint16_t* data, int width, int height, unsigned int max_diff, int max_size,
                             unsigned int invalid);
