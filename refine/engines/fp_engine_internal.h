// What the false-positive engine's stages share inside the library: the per-depth join-threshold table
// and safe conversions of record ratios into pixel bounds.
#pragma once

#include <cstdint>

#include "refine/engines/fp_filter.h"

namespace refine {
namespace fp {

// One threshold per possible 16-bit depth.
constexpr int kDepthValues = 65536;

// table[d] = join_table[min(d / gap, join_length - 1)]; a gap of 0 reads as 1, so no depth divides by
// zero.
void buildThresholdTable(uint16_t* table, const uint16_t* joinTable, int joinLength, uint16_t gap);

// trunc(value) within lo .. hi; NaN gives lo, so a ratio no record should hold never becomes an
// undefined conversion or an index outside the image.
int clampToInt(double value, int lo, int hi);

// The rows that hold domains judged noise: erasure need not look at the others.
struct NoiseRows {
    int first;
    int last;  // below first when there are none
    void add(int top, int bottom) {
        first = first < top ? first : top;
        last = last > bottom ? last : bottom;
    }
};

// Segmentation and classification with a prepared threshold table (see SpeckleFilter). Returns the rows
// of the domains the rules marked as noise.
NoiseRows segmentAndClassify(uint16_t* image, uint8_t* workArea, const FalsePositiveFilterParams& params,
                        int32_t* noiseMarks, int32_t* labels, int32_t* domainSizes, DomainCandidates& candidates,
                        int width, int height, const uint16_t* thresholdByDepth, const uint16_t* scoreTable,
                        int scoreLength);

// Sets every pixel of rows first .. last whose domain is marked as noise to 0; `pixels` is the image's
// whole size, which bounds the labels.
void eraseNoise(uint16_t* image, const int32_t* labels, const int32_t* noiseMarks, size_t pixels, int width,
                int first, int last);

}  // namespace fp
}  // namespace refine
