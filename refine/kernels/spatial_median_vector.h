// The median smoothing windows over whole vectors, in the widest instruction set the processor has.
#pragma once

#include <cstddef>
#include <cstdint>

namespace refine {

// Writes the 3 x 3 median of columns begin .. end - 1 of every row, a whole number of vectors of them
// from begin on (rows beyond the top and bottom edges repeat the edge row); returns the column where it
// stopped, the rest being left to the scalar rule. Needs 1 <= begin and end < width.
size_t median3x3Vector(const uint16_t* src, uint16_t* dst, size_t width, size_t height, size_t begin, size_t end);

// Writes the 5 x 5 median of one output row from column 2 on, whole vectors of columns while the window
// stays inside the row; rows holds the five source rows of the window. Returns the column where it
// stopped, the rest being left to the scalar rule.
size_t median5x5RowVector(const uint16_t* const rows[5], uint16_t* out, size_t width);

}  // namespace refine
