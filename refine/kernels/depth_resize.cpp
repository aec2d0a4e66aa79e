#include "refine/kernels/depth_resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "refine/kernels/resize_geometry.h"

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_DEPTH_RESIZE_SSE2 1
#endif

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

// How a row's target columns walk the source: one run of consecutive columns (a copy), every second
// column from the first (a halving, which vectors do without a table), or anything else (a table lookup
// per column).
enum class ColumnWalk { kCopy, kHalve, kTable };

ColumnWalk columnWalkOf(const uint32_t* columns, size_t count) {
    bool copy = true;
    bool halve = true;
    for (size_t i = 0; i < count; ++i) {
        copy = copy && columns[i] == columns[0] + i;
        halve = halve && columns[i] == columns[0] + 2 * i;
    }
    return copy ? ColumnWalk::kCopy : (halve ? ColumnWalk::kHalve : ColumnWalk::kTable);
}

// out[i] = srcRow[2 * i] for i < count.
void halveRow(const uint16_t* srcRow, size_t count, uint16_t* out) {
    size_t i = 0;
#if TQ_DEPTH_RESIZE_SSE2
    // Eight outputs from sixteen source values, which the walk keeps inside the row but for the last
    // output; so the vector loop stops one block early.
    for (; i + 8 < count; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + 2 * i + 8));
        // The even values, sign-extended to 32 bits, pack back to 16 bits without saturating: the
        // bits come through unchanged.
        const __m128i evenA = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
        const __m128i evenB = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(evenA, evenB));
    }
#endif
    for (; i < count; ++i) {
        out[i] = srcRow[2 * i];
    }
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

// The target rows a resize samples (first to end - 1) and the 16.16 source row positions they take.
struct RowWalk {
    size_t first;
    size_t end;
    uint64_t start;
    uint64_t step;
    uint32_t lastRow;
};

// Whole source rows land on whole target rows of the same width: each run of consecutive source rows is
// one copy.
void copyWholeRows(const uint16_t* src, const RowWalk& rows, uint16_t* dst, size_t width) {
    uint64_t position = rows.start;
    for (size_t r = rows.first; r < rows.end;) {
        const uint32_t first = sourceIndex(position, rows.lastRow);
        size_t run = 1;
        position += rows.step;
        while (r + run < rows.end && sourceIndex(position, rows.lastRow) == first + run) {
            ++run;
            position += rows.step;
        }
        std::memcpy(dst + r * width, src + static_cast<size_t>(first) * width, run * width * sizeof(uint16_t));
        r += run;
    }
}

// Samples columns colBegin to colBegin + cols - 1 of each target row, zeroing the rest of the row. A
// target row that samples the same source row as the one before it is a copy of it.
void sampleRows(const uint16_t* src, size_t width, const RowWalk& rows, ColumnWalk walk, const uint32_t* columns,
                uint16_t* dst, size_t dstWidth, size_t colBegin, size_t cols) {
    const size_t bytesBefore = colBegin * sizeof(uint16_t);
    const size_t bytesAfter = (dstWidth - colBegin - cols) * sizeof(uint16_t);
    const uint16_t* previous = nullptr;
    uint32_t previousSource = 0;
    uint64_t position = rows.start;
    for (size_t r = rows.first; r < rows.end; ++r, position += rows.step) {
        uint16_t* out = dst + r * dstWidth;
        std::memset(out, 0, bytesBefore);
        std::memset(out + colBegin + cols, 0, bytesAfter);
        const uint32_t sourceRow = sourceIndex(position, rows.lastRow);
        if (previous != nullptr && sourceRow == previousSource) {
            std::memcpy(out + colBegin, previous + colBegin, cols * sizeof(uint16_t));
            continue;
        }
        const uint16_t* srcRow = src + static_cast<size_t>(sourceRow) * width;
        switch (walk) {
            case ColumnWalk::kCopy:
                std::memcpy(out + colBegin, srcRow + columns[0], cols * sizeof(uint16_t));
                break;
            case ColumnWalk::kHalve:
                halveRow(srcRow + columns[0], cols, out + colBegin);
                break;
            case ColumnWalk::kTable:
                gatherRow(srcRow, columns, cols, out + colBegin);
                break;
        }
        previous = out;
        previousSource = sourceRow;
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
    uint64_t colPos = cropStart(param.ex_left, scale, width);
    for (size_t i = 0; i < cols; ++i, colPos += step) {
        columnWork[i] = sourceIndex(colPos, lastCol);
    }
    const ColumnWalk walk = columnWalkOf(columnWork, cols);

    // Every target value is written once: the margins and the part past the scaled image as 0, the rest
    // sampled.
    const RowWalk rows{static_cast<size_t>(firstRow), static_cast<size_t>(rowEnd), cropStart(param.ex_top, scale, height),
                       step, static_cast<uint32_t>(height) - 1};
    std::memset(dst, 0, rows.first * dstW * sizeof(uint16_t));
    if (walk == ColumnWalk::kCopy && cols == dstW && dstW == static_cast<size_t>(width)) {
        copyWholeRows(src, rows, dst, dstW);
    } else {
        sampleRows(src, static_cast<size_t>(width), rows, walk, columnWork, dst, dstW, colBegin, cols);
    }
    std::memset(dst + static_cast<size_t>(rowEnd) * dstW, 0, (dstH - static_cast<size_t>(rowEnd)) * dstW * sizeof(uint16_t));
    return kResizeDone;
}

}  // namespace refine
