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
    const int maxDepth = e.max_depth;
    for (int y = y0; y < height && static_cast<float>(y) < rowLimit; ++y) {
        uint16_t* row = image + static_cast<size_t>(y) * width;
        // The first run starts in the column before the window: columns further left were never
        // compared, so a run there must not reach back over them.
        int runStart = x0 - 1;
        int runValue = row[runStart];
        for (int x = x0; x < width && static_cast<float>(x) < columnLimit; ++x) {
            const int v = row[x];
            if (x != width - 1 && v == runValue && v != 0) continue;
            if (runValue >= 1 && runValue <= maxDepth && x - runStart >= bleed) {
                eraseRun(row, runStart, x, border);
            }
            runStart = x;
            runValue = v;
        }
    }
    return 0;
}
