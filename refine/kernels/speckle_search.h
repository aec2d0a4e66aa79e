// The region searches behind depth_api_softfilter, one per grid, limit kind and threshold kind. Each takes
// arguments already checked by the entry point: a work buffer of 9 * width * height bytes (any
// alignment), an image of 1..32767 pixels a side, a band table of lut_size >= 1 entries, a valid cell grid.
#pragma once

#include <cstddef>
#include <cstdint>

namespace refine {

// Full-resolution search, one limit (regions of n <= max_size pixels are removed), threshold max_diff.
void Softfilter(void* buffer, uint16_t* data, int width, int height, uint32_t max_diff, int max_size, uint32_t invalid);
// As Softfilter, with the band table as threshold.
void Softfilter_lut(void* buffer, uint16_t* data, int width, int height, const uint16_t* lut, uint8_t lut_shift,
                    uint8_t lut_size, int max_size, uint32_t invalid);
// Full-resolution search, the limit of the cell of each region's first pixel.
void SoftfilterCells(void* buffer, uint16_t* data, int width, int height, const uint16_t* cell_limits, int grid_x,
                     int grid_y, uint32_t max_diff, uint32_t invalid);
void SoftfilterCells_lut(void* buffer, uint16_t* data, int width, int height, const uint16_t* cell_limits, int grid_x,
                         int grid_y, const uint16_t* lut, uint8_t lut_shift, uint8_t lut_size, uint32_t invalid);

// Anchor search (odd x, odd y; regions of n <= max_size anchors are removed block by block; kept blocks
// take their anchor's value where they differ from it by more than the threshold).
void softfilterPyramid(void* buffer, uint16_t* data, int width, int height, uint32_t max_diff, int max_size,
                       uint32_t invalid);
void softfilterPyramid_lut(void* buffer, uint16_t* data, int width, int height, const uint16_t* lut, uint8_t lut_shift,
                           uint8_t lut_size, int max_size, uint32_t invalid);
// Anchor search with the limit of the cell of each region's first anchor.
void filterSpecklePyramid(void* buffer, uint16_t* data, int width, int height, const uint16_t* cell_limits, int grid_x,
                          int grid_y, uint32_t max_diff, uint32_t invalid);
void filterSpecklePyramid_lut(void* buffer, uint16_t* data, int width, int height, const uint16_t* cell_limits,
                              int grid_x, int grid_y, const uint16_t* lut, uint8_t lut_shift, uint8_t lut_size,
                              uint32_t invalid);

}  // namespace refine
