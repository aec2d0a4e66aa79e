// Nearest-neighbour resampling of a disparity image into a target of another size, converting each
// sampled code to depth through a lookup table on the way.
#pragma once

#include <cstdint>

namespace refine {

// Where the target samples the source: 16.16 fixed-point positions starting at the crop origin and
// advancing by 1 / scale per target pixel, with zero borders of xSet columns left and right and ySet rows
// top and bottom.
struct SamplingWindow {
    int dstWidth = 0;
    int dstHeight = 0;
    float scale = 1.0f;
    int xCut = 0;
    int yCut = 0;
    int xSet = 0;
    int ySet = 0;
};

// Fills dst (dstWidth x dstHeight) with 0, then writes the sampled, converted pixels of the first
// min(dstHeight, height * scale) rows and min(dstWidth, width * scale) columns outside the borders.
// Samples that fall outside the source image are 0. The table holds one entry per 16-bit code. Returns
// false, touching nothing, when a size is not positive or scale is below 0.001 or not a number.
bool sampleDisparityToDepth(const uint16_t* src, int width, int height, uint16_t* dst, const SamplingWindow& window,
                            const uint16_t* table);

}  // namespace refine
