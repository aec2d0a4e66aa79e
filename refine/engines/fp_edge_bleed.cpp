// Edge-bleed runs: a stereo camera smears the depth of an object's edge along a row into a long run of
// one value; such runs inside the window are erased.
#include <algorithm>
#include <cstring>

#include "refine/engines/fp_engine_internal.h"

namespace {

// Erases the run [start, end) of one row: border pixels at each end, or all of it. Border stretches
// longer than the run stop at the run's ends, so no pixel of a neighbouring run (or outside the row)
// is touched.
void eraseRun(uint16_t* row, int start, int end, int border) {
    if (border > 0) {
        std::fill(row + start, row + std::min(start + border, end), 0);
        std::fill(row + std::max(end - border, start), row + end, 0);
    } else if (end > start) {
        std::fill(row + start, row + end, 0);
    }
}

}  // namespace

int segmentContinuousPixels(uint16_t* image, const EdgeBleedNoiseParams* params, int width, int height) {
    if (image == nullptr || params == nullptr || width < 1 || height < 1) return -1;
    const EdgeBleedNoiseParams e = *params;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float rowLimit = h * e.max_y_ratio;
    const float columnLimit = w * e.max_x_ratio;
    // The window is clamped to the image: ratios outside 0 .. 1 never address a pixel outside it.
    const int y0 = refine::fp::clampToInt(h * e.min_y_ratio, 0, height);
    const int x0 = refine::fp::clampToInt(w * e.min_x_ratio + 1.0f, 1, width);
    const int bleed = e.bleed_num;
    const int border = e.border_num;
    const unsigned maxDepth = e.max_depth;
    // The window's last row and column, found once instead of comparing floats at every pixel.
    int yEnd = y0;
    while (yEnd < height && static_cast<float>(yEnd) < rowLimit) ++yEnd;
    int xEnd = x0;
    while (xEnd < width && static_cast<float>(xEnd) < columnLimit) ++xEnd;
    const int lastColumn = width - 1;
    for (int y = y0; y < yEnd; ++y) {
        uint16_t* row = image + static_cast<size_t>(y) * width;
        // A run ends at x when x holds another value than x - 1, or 0, or is the last column. The first
        // run starts in the column before the window: columns further left were never compared, so a
        // run there must not reach back over them.
        auto endsAt = [&](int x) { return row[x] != row[x - 1] || row[x] == 0 || x == lastColumn; };
        auto eraseIfDeep = [&](int start, int end) {
            if (static_cast<unsigned>(row[start]) - 1u < maxDepth) eraseRun(row, start, end, border);
        };
        int runStart = x0 - 1;
        if (bleed < 2) {
            for (int x = x0; x < xEnd; ++x) {
                if (!endsAt(x)) continue;
                eraseIfDeep(runStart, x);
                runStart = x;
            }
            continue;
        }
        // Only runs of bleed or more pixels matter, and on real depth nearly every pixel ends a run. So
        // look for the last end among the bleed - 1 pixels after the run start: if there is one, every
        // run before it is too short and the search jumps there; if there is none, the run is long and
        // is followed to its end.
        while (runStart + bleed <= xEnd - 1) {
            int lastEnd = -1;
            for (int x = runStart + bleed - 1; x > runStart; --x) {
                if (endsAt(x)) {
                    lastEnd = x;
                    break;
                }
            }
            if (lastEnd >= 0) {
                runStart = lastEnd;
                continue;
            }
            int end = runStart + bleed;
            while (end < xEnd && !endsAt(end)) ++end;
            if (end == xEnd) break;  // the run leaves the window without ending inside it
            eraseIfDeep(runStart, end);
            runStart = end;
        }
    }
    return 0;
}
