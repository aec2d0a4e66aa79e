// Nearest-neighbour resize of 16-bit depth into a target whose borders are extended with zeros (positive
// margins) or cropped (negative margins).
#pragma once

#include <cstdint>

namespace refine {

// Scale and the margins of the target image, in target pixels.
struct ResizeParam {
    float scale;
    int32_t ex_left;
    int32_t ex_top;
    int32_t ex_right;
    int32_t ex_bottom;
};

// Results of resizeDepthNearest.
constexpr int kResizeDone = 0;
constexpr int kResizeNoImage = -1;         // a size is not positive, or a buffer is missing
constexpr int kResizeScaleTooSmall = -2;   // scale below kMinResizeScale, or not a number
constexpr int kResizeSizeMismatch = -3;    // dstWidth x dstHeight is not the size the parameters give
constexpr double kMinResizeScale = 0.001;

// Writes every value of dst (dstWidth x dstHeight): the source scaled by param.scale, placed after the
// left and top margins (or with that many target pixels cropped when they are negative), zero elsewhere.
// Target pixel i of a row samples source column (start + i * step) >> 16, in 16.16 fixed point with
// step = (int)(65536 / scale + 1) and start the crop in source pixels; rows likewise. Positions run in 64
// bits and stop at the last source row and column, so no scale or width reads outside src.
// `columnWork` holds at least dstWidth entries. Returns one of the results above.
int resizeDepthNearest(const uint16_t* src, int width, int height, const ResizeParam& param, uint16_t* dst,
                       int dstWidth, int dstHeight, uint32_t* columnWork);

}  // namespace refine
