// The recursive smoothing passes over whole vectors, in the widest instruction set the processor has.
#pragma once

#include <cstddef>
#include <cstdint>

namespace refine {

// The band thresholds of one run: a valid value v selects threshold[min(v >> shift, count - 1)], or
// threshold[0] when shift is 16 or more. count is at least 1; every threshold is 0..32767.
struct RecursiveBands {
    const int16_t* threshold;
    uint32_t count;
    uint32_t shift;
};

// Both horizontal passes over the leading rows of the image in groups of eight, exactly as the
// scalar walks do; returns how many rows it did (a multiple of eight), the rest left to the caller.
size_t recursiveRowsVector(uint16_t* data, size_t width, size_t height, const RecursiveBands& bands,
                           uint16_t radius);

// Updates the leading columns of `line` against `above` (one step of a vertical pass); returns how many
// columns it did, the rest left to the caller.
size_t recursiveColumnStepVector(const uint16_t* above, uint16_t* line, size_t width,
                                 const RecursiveBands& bands);

}  // namespace refine
