// The recursive, edge-preserving smoothing written straight from its pixel rule: one walk at a time
// along a list of pixel positions, plain integers, no vectors.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tqref {

// Threshold of the pixel being updated.
using PixelThreshold = std::function<long long(uint16_t)>;

// Valid means above 0 when read as a signed 16-bit value.
inline bool recursiveValid(uint16_t v) {
    return v >= 1 && v <= 32767;
}

// Walks the pixels at `line` in order, starting from the first. Horizontal walks accept d <= T and fill
// holes; vertical walks accept d < T.
inline void recursiveWalk(std::vector<uint16_t>& px, const std::vector<size_t>& line, bool horizontal,
                          const PixelThreshold& threshold, int radius) {
    uint16_t a = px[line[0]];
    long long holes = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        const uint16_t b = px[line[i]];
        const bool both = recursiveValid(a) && recursiveValid(b);
        const bool hole = recursiveValid(a) && !recursiveValid(b);
        uint16_t out = b;
        if (both) {
            const long long d = std::llabs(static_cast<long long>(b) - static_cast<long long>(a));
            const long long t = threshold(b);
            if (d > 0 && (horizontal ? d <= t : d < t)) {
                out = static_cast<uint16_t>((a + b) / 2);
            }
        }
        if (horizontal) {
            if (both) {
                holes = 0;
            } else if (hole) {
                ++holes;
            }
            if (hole && holes < radius) {
                out = a;
            }
        }
        px[line[i]] = out;
        a = out;
    }
}

// One round: every row left to right (pixels 0 .. width - 2) and right to left, then every column down
// and up.
inline void recursiveRound(std::vector<uint16_t>& px, int width, int height, const PixelThreshold& threshold,
                           int radius, bool horizontal, bool vertical) {
    const size_t w = static_cast<size_t>(width);
    if (horizontal) {
        for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
            std::vector<size_t> line;
            if (width >= 3) {
                for (size_t x = 0; x + 1 < w; ++x) line.push_back(y * w + x);
                recursiveWalk(px, line, true, threshold, radius);
            }
            if (width >= 2) {
                line.clear();
                for (size_t x = w; x-- > 0;) line.push_back(y * w + x);
                recursiveWalk(px, line, true, threshold, radius);
            }
        }
    }
    if (vertical && height >= 2) {
        for (size_t x = 0; x < w; ++x) {
            std::vector<size_t> line;
            for (size_t y = 0; y < static_cast<size_t>(height); ++y) line.push_back(y * w + x);
            recursiveWalk(px, line, false, threshold, radius);
        }
        for (size_t x = 0; x < w; ++x) {
            std::vector<size_t> line;
            for (size_t y = static_cast<size_t>(height); y-- > 0;) line.push_back(y * w + x);
            recursiveWalk(px, line, false, threshold, radius);
        }
    }
}

inline PixelThreshold fixedThreshold(float threshold) {
    const long long t = static_cast<long long>(std::trunc(std::fmin(threshold, 1e9f)));
    return [t](uint16_t) { return t; };
}

// lut[min(v >> shift, size - 1)]; a shift of 16 or more leaves every 16-bit value in band 0.
inline PixelThreshold bandThreshold(const std::vector<uint16_t>& lut, int shift) {
    return [lut, shift](uint16_t v) {
        const size_t band = shift >= 16 ? 0 : static_cast<size_t>(v >> shift);
        return static_cast<long long>(lut[band < lut.size() ? band : lut.size() - 1]);
    };
}

}  // namespace tqref
