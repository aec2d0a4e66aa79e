// The median smoothers written from their rules: gather the values of each window, sort them, take the
// middle one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tqref {

// A read-only view that holds a reference to the pixels, so the vector must outlive it. Only rows
// are clamped; callers keep x inside the image.
class ClampedImage {
public:
    ClampedImage(const std::vector<uint16_t>& px, int width, int height) : px_(px), width_(width), height_(height) {}
    // Rows beyond the top and bottom edges repeat the edge row.
    uint16_t at(int x, int y) const {
        // For example y -1 reads row 0, and y = height reads row height - 1.
        const int row = std::min(std::max(y, 0), height_ - 1);
        return px_[static_cast<size_t>(row) * width_ + x];
    }

private:
    const std::vector<uint16_t>& px_;
    int width_, height_;
};

// For an even count this is the upper of the two middle values. For example, of 8 values it takes
// the fifth smallest.
inline uint16_t middleOf(std::vector<uint16_t> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// dst starts as the caller's content; every pixel is written.
inline void median3x3(const std::vector<uint16_t>& src, std::vector<uint16_t>& dst, int width, int height) {
    const ClampedImage img(src, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint16_t& out = dst[static_cast<size_t>(y) * width + x];
            // Pixels within 4 columns of either side keep their source value. The top and bottom
            // rows still get a median, over repeated edge rows.
            if (x < 4 || x >= width - 4) {
                out = img.at(x, y);
                continue;
            }
            std::vector<uint16_t> v;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) v.push_back(img.at(x + dx, y + dy));
            out = middleOf(v);
        }
    }
}

inline void median5x5(const std::vector<uint16_t>& src, std::vector<uint16_t>& dst, int width, int height) {
    const ClampedImage img(src, width, height);
    for (int y = 0; y < height; ++y) {
        const auto column = [&](int x, int rows) {
            std::vector<uint16_t> v;
            // The window runs from dy -2 through rows - 3; 4 rows leave out y + 2.
            for (int dy = -2; dy < -2 + rows; ++dy) v.push_back(img.at(x, y + dy));
            return v;
        };
        const auto joined = [](std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        for (int x = 0; x < width; ++x) {
            uint16_t& out = dst[static_cast<size_t>(y) * width + x];
            if (width < 3) {
                out = img.at(x, y);
            } else if (x == width - 1) {
                out = middleOf(joined(joined(column(x - 2, 5), column(x - 1, 5)), column(x, 5)));
            } else if (x == width - 2) {
                out = middleOf(joined(column(x, 5), column(x + 1, 4)));
            } else if (x == 1) {
                out = middleOf(joined(joined(column(0, 5), column(1, 5)), column(2, 5)));
            } else if (x == 0) {
                // The left edge uses column 0 in full and column 1 without its bottom row, 9
                // values.
                out = middleOf(joined(column(0, 5), column(1, 4)));
            } else {
                std::vector<uint16_t> v;
                // There are 25 values, so the median is the 13th smallest.
                for (int dx = -2; dx <= 2; ++dx) v = joined(v, column(x + dx, 5));
                out = middleOf(v);
            }
        }
    }
}

}  // namespace tqref
