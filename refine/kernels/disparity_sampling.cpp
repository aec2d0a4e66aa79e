#include "refine/kernels/disparity_sampling.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace refine {

namespace {

constexpr double kMinScale = 0.001;
constexpr unsigned kFractionBits = 16;
constexpr float kOne = 65536.0f;  // 1.0 in 16.16 fixed point

// min(limit, (int)(size * scale)) without converting a product too large for an int.
int sampledExtent(int size, float scale, int limit) {
    const float extent = static_cast<float>(size) * scale;
    return extent >= static_cast<float>(limit) ? limit : static_cast<int>(extent);
}

}  // namespace

bool sampleDisparityToDepth(const uint16_t* src, int width, int height, uint16_t* dst, const SamplingWindow& window,
                            const uint16_t* table) {
    if (width <= 0 || height <= 0 || window.dstWidth <= 0 || window.dstHeight <= 0 ||
        !(static_cast<double>(window.scale) >= kMinScale)) {
        return false;
    }
    const size_t dstWidth = static_cast<size_t>(window.dstWidth);
    const int rows = sampledExtent(height, window.scale, window.dstHeight);
    const int cols = sampledExtent(width, window.scale, window.dstWidth);
    if (rows < 1 || cols < 1) {
        std::fill(dst, dst + dstWidth * static_cast<size_t>(window.dstHeight), uint16_t{0});
        return true;
    }
    // A scale of at least 0.001 keeps the step below 2^26.
    const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(kOne / window.scale + 1.0f));
    // Borders and crop origins are taken as given; 64-bit bounds keep any int the configuration holds
    // from overflowing.
    const int64_t firstRow = std::max<int64_t>(window.ySet, 0);
    const int64_t endRow = std::min<int64_t>(int64_t{window.dstHeight} - window.ySet, rows);
    const int64_t firstCol = std::max<int64_t>(window.xSet, 0);
    const int64_t endCol = std::min<int64_t>(int64_t{window.dstWidth} - window.xSet, cols);
    const uint32_t colStart = static_cast<uint32_t>(window.xCut) << kFractionBits;
    const uint32_t firstColPos = colStart + static_cast<uint32_t>(firstCol) * step;
    // Column positions are the same on every row. While they do not wrap past 2^32 they only grow, so
    // the columns inside the source are a run from firstCol on and the rest of the row stays 0.
    const int64_t colCount = endCol > firstCol ? endCol - firstCol : 0;
    const uint64_t lastColPos = uint64_t{firstColPos} + uint64_t(colCount > 0 ? colCount - 1 : 0) * step;
    const bool monotonic = lastColPos <= UINT32_MAX;
    const uint64_t sourceEnd = uint64_t(static_cast<uint32_t>(width)) << kFractionBits;
    int64_t insideEnd = firstCol;
    if (monotonic && firstColPos < sourceEnd) {
        const uint64_t inside = (sourceEnd - firstColPos + step - 1) / step;
        insideEnd = firstCol + static_cast<int64_t>(std::min<uint64_t>(inside, static_cast<uint64_t>(colCount)));
    }
    // Every target pixel is written once: sampled where a sample lands, 0 everywhere else.
    const size_t segmentBegin = static_cast<size_t>(firstCol);
    const size_t segmentEnd = static_cast<size_t>(monotonic ? insideEnd : endCol);
    uint32_t rowPos = static_cast<uint32_t>(window.yCut) << kFractionBits;
    for (int64_t r = 0; r < window.dstHeight; ++r, rowPos += step) {
        uint16_t* dstRow = dst + static_cast<size_t>(r) * dstWidth;
        const uint32_t sy = rowPos >> kFractionBits;
        if (r < firstRow || r >= endRow || sy >= static_cast<uint32_t>(height) || segmentBegin >= segmentEnd) {
            std::fill(dstRow, dstRow + dstWidth, uint16_t{0});
            continue;
        }
        std::fill(dstRow, dstRow + segmentBegin, uint16_t{0});
        std::fill(dstRow + segmentEnd, dstRow + dstWidth, uint16_t{0});
        const uint16_t* srcRow = src + static_cast<size_t>(sy) * static_cast<size_t>(width);
        uint32_t colPos = firstColPos;
        if (monotonic) {
            for (size_t c = segmentBegin; c < segmentEnd; ++c, colPos += step) {
                dstRow[c] = table[srcRow[colPos >> kFractionBits]];
            }
            continue;
        }
        for (size_t c = segmentBegin; c < segmentEnd; ++c, colPos += step) {
            const uint32_t sx = colPos >> kFractionBits;
            const bool inside = sx < static_cast<uint32_t>(width);
            const uint16_t depth = table[srcRow[inside ? sx : 0]];
            dstRow[c] = inside ? depth : 0;
        }
    }
    return true;
}

}  // namespace refine
