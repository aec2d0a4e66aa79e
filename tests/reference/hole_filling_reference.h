// The three hole-filling rules written straight from their per-pixel wording, one pixel at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tqref {

// mode 0: top, 1: nearest, 2: farthest; the image is width x height, row-major, filled in place.
inline void holeFilling(std::vector<uint16_t>& image, int width, int height, int mode) {
    auto at = [&](int x, int y) -> uint16_t& { return image[static_cast<size_t>(y) * width + x]; };
    if (mode == 0) {
        for (int y = 1; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (at(x, y) == 0) at(x, y) = at(x, y - 1);
            }
        }
        return;
    }
    for (int y = 1; y < height - 1; ++y) {
        uint16_t left = 0;  // the result of the left neighbour; 0 at the start of a row
        for (int x = 0; x < width; ++x) {
            const uint16_t self = at(x, y);
            const uint16_t above = at(x, y - 1);
            const uint16_t below = at(x, y + 1);
            if (mode == 2) {
                if (self == 0) at(x, y) = std::max({above, below, left});
            } else if (self == 0 || self == 65535) {
                // Zeros count as 65535; a result of 65535 is written as 0.
                auto candidate = [](uint16_t v) { return v == 0 ? uint16_t{65535} : v; };
                const uint16_t best = std::min({candidate(above), candidate(below), candidate(left)});
                at(x, y) = best == 65535 ? 0 : best;
            }
            left = at(x, y);
        }
    }
}

}  // namespace tqref
