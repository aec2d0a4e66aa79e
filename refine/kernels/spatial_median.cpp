#include "refine/kernels/spatial_median.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "refine/kernels/image_geometry.h"

#if !defined(TQ_PORTABLE_KERNELS)
#include "refine/kernels/spatial_median_vector.h"
#define TQ_MEDIAN_VECTOR 1
#endif

namespace {

#include "refine/kernels/median_networks-inl.h"

// Pointers to the rows y + offset for offset -reach .. reach; rows beyond an edge repeat the edge row.
template <size_t kRows>
void clampedRows(const uint16_t* src, size_t width, size_t height, size_t y, const uint16_t* (&rows)[kRows]) {
    const ptrdiff_t reach = static_cast<ptrdiff_t>(kRows / 2);
    for (size_t k = 0; k < kRows; ++k) {
        ptrdiff_t r = static_cast<ptrdiff_t>(y) + static_cast<ptrdiff_t>(k) - reach;
        r = r < 0 ? 0 : (r >= static_cast<ptrdiff_t>(height) ? static_cast<ptrdiff_t>(height) - 1 : r);
        rows[k] = src + static_cast<size_t>(r) * width;
    }
}

bool buffersValid(const uint16_t* src, const uint16_t* dst, int width, int height) {
    if (!refine::isImage(src, width, height) || dst == nullptr) {
        return false;
    }
    // A destination overlapping the source would feed results back into the windows still to come.
    const size_t bytes = refine::pixelCount(width, height) * sizeof(uint16_t);
    const uintptr_t s = reinterpret_cast<uintptr_t>(src);
    const uintptr_t d = reinterpret_cast<uintptr_t>(dst);
    return s + bytes <= d || d + bytes <= s;
}

uint16_t median3x3At(const uint16_t* const rows[3], size_t x) {
    const auto triple = [x](const uint16_t* row) { return rowTriple(row[x - 1], row[x], row[x + 1]); };
    return medianOfTriples(triple(rows[0]), triple(rows[1]), triple(rows[2]));
}

uint16_t median5x5At(const uint16_t* const rows[5], size_t x) {
    uint16_t block[5][5];
    for (size_t r = 0; r < 5; ++r) {
        for (size_t c = 0; c < 5; ++c) block[r][c] = rows[r][x - 2 + c];
    }
    return median25(block);
}

template <size_t kCount>
uint16_t medianOf(uint16_t (&values)[kCount]) {
    std::nth_element(values, values + kCount / 2, values + kCount);
    return values[kCount / 2];
}

// The median of the five rows at column `full` and the upper four rows at column `upper`.
uint16_t borderNine(const uint16_t* const rows[5], size_t full, size_t upper) {
    uint16_t v[9];
    for (size_t r = 0; r < 5; ++r) v[r] = rows[r][full];
    for (size_t r = 0; r < 4; ++r) v[5 + r] = rows[r][upper];
    return medianOf(v);
}

// The median of the five rows at columns first .. first + 2.
uint16_t borderFifteen(const uint16_t* const rows[5], size_t first) {
    uint16_t v[15];
    for (size_t r = 0; r < 5; ++r) {
        for (size_t c = 0; c < 3; ++c) v[r * 3 + c] = rows[r][first + c];
    }
    return medianOf(v);
}

}  // namespace

TQ_EXPORT int depth_api_medianSmooth3x3(const uint16_t* src, uint16_t* dst, int width, int height) {
    if (!buffersValid(src, dst, width, height)) {
        return -1;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    // Four columns on each side pass unchanged; on narrow images they are the whole row.
    const size_t kept = 4;
    const bool narrow = w <= 2 * kept;
    const size_t end = narrow ? kept : w - kept;  // columns kept .. end - 1 take the median
    size_t vectorEnd = kept;                      // columns kept .. vectorEnd - 1 are done in vectors
#if TQ_MEDIAN_VECTOR
    if (!narrow) {
        vectorEnd = refine::median3x3Vector(src, dst, w, h, kept, end);
    }
#endif
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* rows[3];
        clampedRows(src, w, h, y, rows);
        const uint16_t* centre = rows[1];
        uint16_t* out = dst + y * w;
        if (narrow) {
            std::copy(centre, centre + w, out);
            continue;
        }
        std::copy(centre, centre + kept, out);
        std::copy(centre + end, centre + w, out + end);
        for (size_t x = vectorEnd; x < end; ++x) out[x] = median3x3At(rows, x);
    }
    return 0;
}

TQ_EXPORT int depth_api_medianSmooth5x5(const uint16_t* src, uint16_t* dst, int width, int height) {
    if (!buffersValid(src, dst, width, height)) {
        return -1;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* rows[5];
        clampedRows(src, w, h, y, rows);
        uint16_t* out = dst + y * w;
        if (w < 3) {
            std::copy(rows[2], rows[2] + w, out);  // too narrow for any of the windows
            continue;
        }
        size_t x = 2;
#if TQ_MEDIAN_VECTOR
        x = refine::median5x5RowVector(rows, out, w);
#endif
        for (; x + 2 < w; ++x) out[x] = median5x5At(rows, x);
        // The edge columns, in this order, so that on 3 or 4 columns the later rule wins.
        out[0] = borderNine(rows, 0, 1);
        out[1] = borderFifteen(rows, 0);
        out[w - 2] = borderNine(rows, w - 2, w - 1);
        out[w - 1] = borderFifteen(rows, w - 3);
    }
    return 0;
}
