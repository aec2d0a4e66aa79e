// The margin rules written out plainly: each row's and column's ends found by walking every pixel, the
// column ends recorded row by row before that row's strips are cleared, every write checked against the
// image, and the chamfer widths with a root found by counting up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tqref {

// Clears the row strips of row y: [x_first, x_first + left) when x_first < limit_x, and
// [x_last - right + 1, x_last] when x_last > width - limit_x; `capped` stops them at column limit_x and
// after column width - limit_x.
inline void marginRow(std::vector<uint16_t>& img, int width, int y, int64_t left, int64_t right, int limitX,
                      bool capped) {
    uint16_t* row = img.data() + static_cast<size_t>(y) * width;
    int first = -1;
    int last = -1;
    for (int x = 0; x < width; ++x) {
        if (row[x] != 0) {
            if (first < 0) first = x;
            last = x;
        }
    }
    if (first < 0) return;
    if (first < limitX) {
        int64_t end = first + left;
        if (capped) end = std::min<int64_t>(end, limitX);
        for (int64_t x = first; x < end && x < width; ++x) row[x] = 0;
    }
    if (last > static_cast<int64_t>(width) - limitX) {
        int64_t begin = last - right + 1;
        if (capped) begin = std::max<int64_t>(last - right, static_cast<int64_t>(width) - limitX) + 1;
        for (int64_t x = std::max<int64_t>(begin, 0); x <= last; ++x) row[x] = 0;
    }
}

// The strip filter; `table` (2 entries per row) replaces margin_x and caps the row strips at the limit.
// marginY 0 leaves the columns alone.
inline void marginFilter(std::vector<uint16_t>& img, int width, int height, int marginX, int marginY, int limitX,
                         int limitY, const std::vector<uint16_t>* table = nullptr) {
    std::vector<int> yFirst(width, -1);
    std::vector<int> yLast(width, -1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (img[static_cast<size_t>(y) * width + x] != 0) {
                if (yFirst[x] < 0) yFirst[x] = y;
                yLast[x] = y;
            }
        }
        const int64_t left = table ? (*table)[2 * y] : marginX;
        const int64_t right = table ? (*table)[2 * y + 1] : marginX;
        marginRow(img, width, y, left, right, limitX, table != nullptr);
    }
    if (marginY < 1) return;
    for (int x = 0; x < width; ++x) {
        if (yFirst[x] >= 0) {
            for (int64_t y = yFirst[x]; y < static_cast<int64_t>(yFirst[x]) + marginY && y < height; ++y) {
                if (y < limitY) img[static_cast<size_t>(y) * width + x] = 0;
            }
        }
        if (yLast[x] >= 0) {
            for (int64_t y = yLast[x]; y > static_cast<int64_t>(yLast[x]) - marginY && y >= 0; --y) {
                if (y > static_cast<int64_t>(height) - limitY) img[static_cast<size_t>(y) * width + x] = 0;
            }
        }
    }
}

// The largest s with s * s <= n (0 for n below 1), by bisection over whole numbers.
inline int64_t wholeRoot(int64_t n) {
    if (n < 1) return 0;
    int64_t lo = 0;
    int64_t hi = 3037000500;  // above the root of any int64
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (mid <= n / mid) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// The chamfer table: margin + (left - (s(y) - s0)) while s(y) - s0 <= left, else margin, held to 0..65535.
inline std::vector<uint16_t> chamferTable(int width, int height, int left, int margin, int right, int radius) {
    if (right == 0) right = left;
    const int64_t r = radius != 0 ? radius : std::max(width, height) / 2;
    const int64_t c = r * r - static_cast<int64_t>(height) * height / 4;
    const int64_t s0 = wholeRoot(c);
    std::vector<uint16_t> table(2 * static_cast<size_t>(height));
    const auto widthOf = [&](int64_t extra, int64_t inset) {
        const int64_t w = inset <= extra ? margin + (extra - inset) : margin;
        return static_cast<uint16_t>(std::min<int64_t>(std::max<int64_t>(w, 0), 65535));
    };
    for (int64_t y = 0; y < height; ++y) {
        const int64_t inset = wholeRoot(y * (height - y) + c) - s0;
        table[2 * y] = widthOf(left, inset);
        table[2 * y + 1] = widthOf(right, inset);
    }
    return table;
}

}  // namespace tqref
