// Hole filling of 16-bit depth in place: each hole takes a value from the pixel above, or the nearest or
// farthest of its neighbours above, below and to the left.
#pragma once

#include <cstdint>

#include "common/export.h"

// The rules the kernel can apply, as its mode argument.
enum HoleFillingKernelMode : int {
    kHoleFillTop = 0,       // a hole takes the (already filled) pixel above; row 0 stays as it is
    kHoleFillNearest = 1,   // smallest non-zero of above, below and the left result; 65535 counts as a hole
    kHoleFillFarthest = 2,  // largest of above, below and the left result
};

// Fills the holes (zero pixels; for the nearest rule also 65535) of a width x height row-major image in
// place, row by row from the top, so a row sees the filled row above it and the unfilled row below it.
// The nearest and farthest rules leave the first and last rows alone; a hole with nothing to take from
// stays 0. Touches exactly width * height values. Returns 0, or -1 (data unchanged) for null data, a
// non-positive size, a pixel count beyond the int range, or a mode other than 0, 1, 2.
TQ_EXPORT int depth_api_hole_filling_filter(uint16_t* data, int width, int height, int mode);
