// Median smoothing of 16-bit depth or disparity, source to destination.
#pragma once

#include <cstdint>

#include "common/export.h"

// Writes every pixel of dst: columns 0..3 and the last four are copied from src, every other column is
// the median of the 3 x 3 source block around it (unsigned values, zeros included). Rows beyond the top
// and bottom edges repeat the edge row. Returns 0, or -1 (dst untouched) for a null or overlapping
// buffer or a size <= 0 or above INT_MAX pixels.
TQ_EXPORT int depth_api_medianSmooth3x3(const uint16_t* src, uint16_t* dst, int width, int height);

// Writes every pixel of dst. Columns 2 .. width - 3 get the median (13th smallest) of the 5 x 5 source
// block around them. At the edges: column 0 the median of the 9 values of column 0 of the five rows and
// column 1 of the upper four, column 1 of the 15 values of columns 0..2, column width - 2 of column
// width - 2 of the five rows and column width - 1 of the upper four, column width - 1 of the 15 values of
// the last three columns (on 3 or 4 columns, the later rule wins); images narrower than 3 columns are
// copied. Rows beyond the top and bottom edges repeat the edge row; values unsigned, zeros included.
// Returns 0, or -1 (dst untouched) for a null or overlapping buffer or a size <= 0 or above INT_MAX
// pixels.
TQ_EXPORT int depth_api_medianSmooth5x5(const uint16_t* src, uint16_t* dst, int width, int height);
