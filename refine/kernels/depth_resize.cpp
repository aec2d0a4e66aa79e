#include "refine/kernels/depth_resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "refine/kernels/resize_geometry.h"

namespace refine {

namespace {

constexpr unsigned kFractionBits = 16;
constexpr float kOne = 65536.0f;  // 1.0 in 16.16 fixed point
constexpr float kIntLimit = 2147483648.0f;

// min(limit, (int)extent), and 0 for an extent that truncates to nothing.
int64_t coveredUpTo(float extent, int limit) {
    if (!(extent > 0.0f)) {
        return 0;
    }
    if (extent >= kIntLimit) {
        return limit;
    }
    return std::min<int64_t>(static_cast<int32_t>(extent), limit);
}

// Where a negative margin starts sampling: that many target pixels, in whole source pixels. A crop
// beyond the source is held at its size, which the covered extent then leaves empty anyway.
uint64_t cropStart(int32_t margin, float scale, int sourceSide) {
    if (margin >= 0) {
        return 0;
    }
    const float skipped = std::fabs(static_cast<float>(margin) / scale);
    const uint64_t whole =
        skipped >= static_cast<float>(sourceSide) ? static_cast<uint64_t>(sourceSide) : static_cast<uint64_t>(skipped);
    return whole << kFractionBits;
}

// The source index of a 16.16 position, held at the last one: the "+ 1" of the step lets the last
// positions of a large scale run just past the source.
inline uint32_t sourceIndex(uint64_t position, uint32_t last) {
    const uint64_t index = position >> kFractionBits;
    return index < last ? static_cast<uint32_t>(index) : last;
}

void gatherRow(const uint16_t* srcRow, const uint32_t* columns, size_t count, uint16_t* out) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint16_t a = srcRow[columns[i]];
        const uint16_t b = srcRow[columns[i + 1]];
        const uint16_t c = srcRow[columns[i + 2]];
        const uint16_t d = srcRow[columns[i + 3]];
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < count; ++i) {
        out[i] = srcRow[columns[i]];
    }
}

}  // namespace

int resizeDepthNearest(const uint16_t* src, int width, int height, const ResizeParam& param, uint16_t* dst,
                       int dstWidth, int dstHeight, uint32_t* columnWork) {
    if (src == nullptr || dst == nullptr || columnWork == nullptr || width <= 0 || height <= 0 || dstWidth <= 0 ||
        dstHeight <= 0) {
        return kResizeNoImage;
    }
    const float scale = param.scale;
    if (!(static_cast<double>(scale) >= kMinResizeScale)) {
        return kResizeScaleTooSmall;
    }
    int64_t expectedWidth = 0;
    int64_t expectedHeight = 0;
    if (!resize_geometry::resizedSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height), scale,
                                      param.ex_left, param.ex_top, param.ex_right, param.ex_bottom, &expectedWidth,
                                      &expectedHeight) ||
        expectedWidth != dstWidth || expectedHeight != dstHeight) {
        return kResizeSizeMismatch;
    }

    const size_t dstW = static_cast<size_t>(dstWidth);
    const size_t dstH = static_cast<size_t>(dstHeight);
    const int64_t rowEnd =
        coveredUpTo(static_cast<float>(height) * scale + static_cast<float>(param.ex_top), dstHeight);
    const int64_t colEnd =
        coveredUpTo(static_cast<float>(width) * scale + static_cast<float>(param.ex_left), dstWidth);
    const int64_t firstRow = std::max<int32_t>(param.ex_top, 0);
    const int64_t firstCol = std::max<int32_t>(param.ex_left, 0);
    if (firstRow >= rowEnd || firstCol >= colEnd) {
        std::memset(dst, 0, dstW * dstH * sizeof(uint16_t));
        return kResizeDone;
    }

    // Scale of at least 0.001 keeps the step below 2^26; with positions in 64 bits no row or column count
    // of an int target can make them wrap.
    const uint64_t step = static_cast<uint64_t>(static_cast<int32_t>(kOne / scale + 1.0f));
    const size_t colBegin = static_cast<size_t>(firstCol);
    const size_t cols = static_cast<size_t>(colEnd - firstCol);
    const uint32_t lastCol = static_cast<uint32_t>(width) - 1;
    const uint32_t lastRow = static_cast<uint32_t>(height) - 1;
    uint64_t colPos = cropStart(param.ex_left, scale, width);
    bool contiguous = true;
    for (size_t i = 0; i < cols; ++i, colPos += step) {
        columnWork[i] = sourceIndex(colPos, lastCol);
        contiguous = contiguous && columnWork[i] == columnWork[0] + i;
    }

    // Every target value is written once: the margins and the part past the scaled image as 0, the rest
    // sampled. A target row that samples the same source row as the one before it is a copy of it.
    const size_t rowBytesBefore = colBegin * sizeof(uint16_t);
    const size_t rowBytesAfter = (dstW - colBegin - cols) * sizeof(uint16_t);
    std::memset(dst, 0, static_cast<size_t>(firstRow) * dstW * sizeof(uint16_t));
    uint64_t rowPos = cropStart(param.ex_top, scale, height);
    const uint16_t* previous = nullptr;
    uint32_t previousSource = 0;
    for (size_t r = static_cast<size_t>(firstRow); r < static_cast<size_t>(rowEnd); ++r, rowPos += step) {
        uint16_t* out = dst + r * dstW;
        std::memset(out, 0, rowBytesBefore);
        std::memset(out + colBegin + cols, 0, rowBytesAfter);
        const uint32_t sourceRow = sourceIndex(rowPos, lastRow);
        if (previous != nullptr && sourceRow == previousSource) {
            std::memcpy(out + colBegin, previous + colBegin, cols * sizeof(uint16_t));
            continue;
        }
        const uint16_t* srcRow = src + static_cast<size_t>(sourceRow) * static_cast<size_t>(width);
        if (contiguous) {
            std::memcpy(out + colBegin, srcRow + columnWork[0], cols * sizeof(uint16_t));
        } else {
            gatherRow(srcRow, columnWork, cols, out + colBegin);
        }
        previous = out;
        previousSource = sourceRow;
    }
    std::memset(dst + static_cast<size_t>(rowEnd) * dstW, 0, (dstH - static_cast<size_t>(rowEnd)) * dstW * sizeof(uint16_t));
    return kResizeDone;
}

}  // namespace refine
