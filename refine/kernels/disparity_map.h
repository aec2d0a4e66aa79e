// Per-pixel conversion of raw disparity codes to depth through a lookup table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace refine {

// dst[i] = table[src[i]] for count pixels. The table must hold one entry per 16-bit code.
void mapDisparityToDepth(const uint16_t* src, uint16_t* dst, size_t count, const uint16_t* table);

// Z16 with confidence: the upper 12 bits of a pixel are a disparity code, converted into the upper 12
// bits of the output; the low 4 bits (confidence) pass unchanged. Fills `pixelTable` (one entry per 16-bit
// pixel) from the code table so that such frames also convert with mapDisparityToDepth, one lookup per
// pixel. A depth of 4096 or more does not fit 12 bits and becomes 0 rather than wrap.
void prepareZ16ConfidenceTable(const uint16_t* table, uint16_t* pixelTable);

}  // namespace refine
