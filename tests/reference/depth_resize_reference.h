// The depth resize written straight from its rule, one target pixel at a time: the expected target size,
// and nearest-neighbour sampling in 16.16 fixed point with source positions held at the last row and
// column.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tqref {

struct ResizeCase {
    float scale;
    int left, top, right, bottom;
};

// (int)(ex_right + (W * scale + ex_left)), in single precision.
inline int resizedSide(int side, float scale, int before, int after) {
    const float nearEdge = static_cast<float>(side) * scale + static_cast<float>(before);
    return static_cast<int>(static_cast<float>(after) + nearEdge);
}

inline std::vector<uint16_t> resize(const std::vector<uint16_t>& src, int width, int height, const ResizeCase& p) {
    const int dstWidth = resizedSide(width, p.scale, p.left, p.right);
    const int dstHeight = resizedSide(height, p.scale, p.top, p.bottom);
    std::vector<uint16_t> dst(static_cast<size_t>(dstWidth) * dstHeight, 0);
    const float fx = static_cast<float>(width) * p.scale + static_cast<float>(p.left);
    const float fy = static_cast<float>(height) * p.scale + static_cast<float>(p.top);
    const int colEnd = std::min(dstWidth, static_cast<int>(fx));
    const int rowEnd = std::min(dstHeight, static_cast<int>(fy));
    const int firstCol = p.left < 0 ? 0 : p.left;
    const int firstRow = p.top < 0 ? 0 : p.top;
    const uint64_t colStart = p.left < 0 ? static_cast<uint64_t>(std::fabs(static_cast<float>(p.left) / p.scale)) : 0;
    const uint64_t rowStart = p.top < 0 ? static_cast<uint64_t>(std::fabs(static_cast<float>(p.top) / p.scale)) : 0;
    const uint64_t step = static_cast<uint64_t>(static_cast<int>(65536.0f / p.scale + 1.0f));
    for (int r = firstRow; r < rowEnd; ++r) {
        const uint64_t sy = std::min<uint64_t>(((rowStart << 16) + static_cast<uint64_t>(r - firstRow) * step) >> 16,
                                               static_cast<uint64_t>(height - 1));
        for (int c = firstCol; c < colEnd; ++c) {
            const uint64_t sx = std::min<uint64_t>(
                ((colStart << 16) + static_cast<uint64_t>(c - firstCol) * step) >> 16, static_cast<uint64_t>(width - 1));
            dst[static_cast<size_t>(r) * dstWidth + c] = src[sy * width + sx];
        }
    }
    return dst;
}

}  // namespace tqref
