// The windowed, edge-preserving average written as its loops read: per-column sums and counts over the
// rows of the window, the image updated in place in raster order.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tqref {

// `lut` empty: one threshold for every centre.
inline void averageFilter(std::vector<uint16_t>& px, int radius, int width, int height, int magnitude,
                          const std::vector<uint16_t>& lut, int lutShift, long long threshold) {
    // h = radius / 2, so radius 5 and radius 4 both give a 5x5 window. Nothing runs for a
    // magnitude below 1 or when no full window fits vertically: height 4 with h 2 gives 2 >= 2.
    const int h = radius / 2;
    if (magnitude < 1 || h >= height - h) return;
    std::vector<uint64_t> sums(static_cast<size_t>(width), 0);
    std::vector<uint64_t> counts(static_cast<size_t>(width), 0);
    const auto at = [&](int x, int y) -> uint16_t& { return px[static_cast<size_t>(y) * width + x]; };
    for (int round = 0; round < magnitude; ++round) {
        // Rows already passed hold smoothed values, so later windows read them; changing the scan
        // order changes the result.
        for (int y = h; y <= height - h - 1; ++y) {
            for (int dy = -h; dy <= h; ++dy) {
                for (int x = h; x <= width - h - 1; ++x) {
                    const uint16_t c = at(x, y);
                    if (c == 0) continue;
                    long long t = threshold;
                    if (!lut.empty()) {
                        // The band comes from the centre's high bits: shift 4 and centre 100 give
                        // band 6. Bands past the table use its last entry, and shifts of 16 or
                        // more use band 0.
                        const size_t band = lutShift >= 16 ? 0 : static_cast<size_t>(c >> lutShift);
                        t = lut[band < lut.size() ? band : lut.size() - 1];
                    }
                    for (int dx = -h; dx <= h; ++dx) {
                        const uint16_t n = at(x + dx, y + dy);
                        if (n != 0 && std::llabs(static_cast<long long>(n) - c) <= t) {
                            sums[x] += n;
                            counts[x] += 1;
                        }
                    }
                    // Once dy reaches h, the column's sums cover every window row. Zero centres
                    // leave them untouched, and zero neighbours are never counted.
                    if (dy == h) {
                        if (counts[x] != 0) at(x, y) = static_cast<uint16_t>(sums[x] / counts[x]);
                        sums[x] = 0;
                        counts[x] = 0;
                    }
                }
            }
        }
    }
}

}  // namespace tqref
