// Margin kernels: clear the unreliable strip of depth that lies just inside the invalid border of a 16-bit
// depth image (0 is invalid), along its rows and optionally its columns, in place.
#pragma once

#include <cstdint>

#include "common/export.h"

// Row strips of margin_x pixels: from each row's first valid pixel when fewer than limit_x invalid pixels
// precede it, and up to its last valid pixel when that pixel lies beyond width - limit_x. Strips stop at
// the row's ends; a margin of 0 or below clears nothing. Returns 0 (also at once for height <= 0), -1 for
// null data, -2 when margin_x > limit_x.
TQ_EXPORT int depth_api_horizontal_margin_filter(uint16_t* data, int width, int height, int margin_x, int limit_x);

// The row strips above, then column strips of margin_y rows (when margin_y >= 1): from each column's first
// valid row, keeping to rows below limit_y, and up to its last valid row, keeping to rows above
// height - limit_y. Every strip is found in the image as it was before any clearing. Returns 0, -1 for
// null data or when the per-column work memory cannot be had, -2 when margin_x > limit_x or
// margin_y > limit_y.
TQ_EXPORT int depth_api_margin_filter(uint16_t* data, int width, int height, int margin_x, int margin_y, int limit_x,
                                      int limit_y);

// Fills table[2y] (left) and table[2y + 1] (right) with the row strip widths of a rounded corner of the
// given radius: margin + left at the top and bottom rows, narrowing along the circle down to margin.
// right 0 takes left, radius 0 takes max(width, height) / 2. Widths saturate to 0..65535. Returns 0 (also
// at once for height <= 0), -1 for a null table.
TQ_EXPORT int depth_api_init_margin_chamfer(uint16_t* table, int width, int height, int left, int margin, int right,
                                            int radius);

// As depth_api_margin_filter, with each row's strip widths from a table of 2 x height entries built by
// depth_api_init_margin_chamfer, and row strips that stop at the limit: the left strip before column
// limit_x, the right strip after column width - limit_x. Returns 0, -1 for null data or missing work
// memory, -2 when margin_y > limit_y, -3 for a null table.
TQ_EXPORT int depth_api_margin_filter_with_chamfer(uint16_t* data, int width, int height, int margin_y, int limit_x,
                                                   int limit_y, const uint16_t* table);
