// The chamfer table of the corner-following margin filter: one left and one right strip width per row.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "refine/kernels/margin.h"

namespace {

constexpr int64_t kMaxWidth = UINT16_MAX;

// trunc(sqrt(n)) of a whole number, exact over the whole range used here (n <= 2^62), where a double root
// alone can be off by one; a negative radicand counts as 0.
int64_t rootOf(int64_t n) {
    if (n <= 0) {
        return 0;
    }
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    const uint64_t u = static_cast<uint64_t>(n);
    while (r * r > u) {
        --r;
    }
    while ((r + 1) * (r + 1) <= u) {
        ++r;
    }
    return static_cast<int64_t>(r);
}

// margin + (extra - inset) while the circle has not yet moved `extra` pixels in, margin after that;
// saturated to what a table entry holds.
uint16_t stripWidth(int64_t margin, int64_t extra, int64_t inset) {
    const int64_t width = inset <= extra ? margin + (extra - inset) : margin;
    return static_cast<uint16_t>(std::clamp<int64_t>(width, 0, kMaxWidth));
}

}  // namespace

TQ_EXPORT int depth_api_init_margin_chamfer(uint16_t* table, int width, int height, int left, int margin, int right,
                                            int radius) {
    if (height <= 0) {
        return 0;
    }
    if (table == nullptr) {
        return -1;
    }
    if (right == 0) {
        right = left;
    }
    // In 64 bits: the square of a radius above 46340 does not fit 32.
    const int64_t r = radius != 0 ? radius : std::max(width, height) / 2;
    const int64_t h = height;
    // The circle's centre sits on the middle row; c places the top and bottom rows on it.
    const int64_t c = r * r - (h * h) / 4;
    const int64_t s0 = rootOf(c);
    for (int64_t y = 0; y < h; ++y) {
        const int64_t inset = rootOf(y * (h - y) + c) - s0;
        table[2 * y] = stripWidth(margin, left, inset);
        table[2 * y + 1] = stripWidth(margin, right, inset);
    }
    return 0;
}
