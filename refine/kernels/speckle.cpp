/*
 * Takes speckle-removal requests, checks their arguments, and routes each one to a search kernel
 * from speckle_search.h. The choice depends on the image sides, single-limit or cell mode, and
 * whether a band table is given (lut_size > 0). The writable defaults below are read at every
 * call, so a host change applies to later calls. softfilterOpt chains three steps in one buffer:
 * downSample into the buffer's start, Softfilter on that half-size image using the rest as its
 * work area, then upSample back into data.
 */
#include "refine/kernels/speckle.h"

#include <cstddef>

#include "refine/kernels/speckle_search.h"

// Read only through anchorLimit and oneLimit; Depth_MaxDiff is read nowhere in this file.
int Depth_MaxSpeckleSize_1280x960 = 1920;
int Depth_MaxSpeckleSize_640x480 = 480;
int Depth_MaxSpeckleSize_320x240 = 120;
int Depth_MaxSpeckleSize_160x120 = 30;
int Depth_MaxDiff = 16;

namespace {

using namespace refine;

// The region stack holds coordinates in 16 bits; larger images are refused rather than searched wrongly.
constexpr int kMaxSide = 32767;

// Sides whose common formats take the anchor search.
constexpr int kSide1280 = 1280;
constexpr int kSide640 = 640;
constexpr int kSide320 = 320;
constexpr int kSide160 = 160;
constexpr int kWidth424 = 424;
constexpr int kHeight266 = 266;

bool isSearchable(const void* buffer, const uint16_t* data, int width, int height) {
    // Both sides must fit the 16-bit coordinate limit kMaxSide as well as being positive.
    return buffer != nullptr && data != nullptr && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

bool hasSide(int width, int height, int side) {
    return width == side || height == side;
}

// The anchor limit of an image searched on anchors with one limit, and whether its size takes that search.
bool anchorLimit(int width, int height, int maxSize, int& limit) {
    // A given size is in pixels, and each anchor stands for four of them; maxSize 2000 gives 500
    // anchors, while maxSize 3 counts as not given and the resolution default applies.
    const int quarter = maxSize >> 2;
    const bool given = maxSize >= 4;
    // The branches are tried in order, so 1280x640 takes the 1280 default and 320x266 takes the
    // 320 one.
    if (hasSide(width, height, kSide1280)) {
        limit = given ? quarter : Depth_MaxSpeckleSize_1280x960;
    } else if (hasSide(width, height, kSide640)) {
        limit = given ? quarter : Depth_MaxSpeckleSize_640x480;
    } else if (hasSide(width, height, kSide320)) {
        limit = given ? quarter : Depth_MaxSpeckleSize_320x240;
    } else if (hasSide(width, height, kSide160)) {
        limit = given ? quarter : Depth_MaxSpeckleSize_160x120;
    } else if (width == kWidth424 || height == kHeight266) {
        limit = given ? quarter : Depth_MaxSpeckleSize_640x480 >> 2;
    } else {
        return false;
    }
    return true;
}

void oneLimit(void* buffer, uint16_t* data, int width, int height, const uint16_t* lut, uint8_t lutShift,
              uint8_t lutSize, unsigned maxDiff, int maxSize, unsigned invalid) {
    int limit = 0;
    if (anchorLimit(width, height, maxSize, limit)) {
        if (lutSize == 0) {
            softfilterPyramid(buffer, data, width, height, maxDiff, limit, invalid);
        } else {
            softfilterPyramid_lut(buffer, data, width, height, lut, lutShift, lutSize, limit, invalid);
        }
        return;
    }
    // On this pixel search maxSize 1..3 is used as given, unlike the anchor search above; only
    // maxSize <= 0 falls back to 480.
    limit = maxSize > 0 ? maxSize : Depth_MaxSpeckleSize_640x480;
    if (lutSize == 0) {
        Softfilter(buffer, data, width, height, maxDiff, limit, invalid);
    } else {
        Softfilter_lut(buffer, data, width, height, lut, lutShift, lutSize, limit, invalid);
    }
}

void cellLimits(void* buffer, uint16_t* data, const uint16_t* cells, int width, int height, const uint16_t* lut,
                uint8_t lutShift, uint8_t lutSize, unsigned maxDiff, int gridX, int gridY, unsigned invalid) {
    // The cell limits count anchors on the anchor search and pixels on the full one, as configured.
    if (hasSide(width, height, kSide1280) || hasSide(width, height, kSide640)) {
        if (lutSize == 0) {
            filterSpecklePyramid(buffer, data, width, height, cells, gridX, gridY, maxDiff, invalid);
        } else {
            filterSpecklePyramid_lut(buffer, data, width, height, cells, gridX, gridY, lut, lutShift, lutSize, invalid);
        }
        return;
    }
    if (lutSize == 0) {
        SoftfilterCells(buffer, data, width, height, cells, gridX, gridY, maxDiff, invalid);
    } else {
        SoftfilterCells_lut(buffer, data, width, height, cells, gridX, gridY, lut, lutShift, lutSize, invalid);
    }
}

uint32_t absDiff(uint32_t a, uint32_t b) {
    // Subtracts the smaller from the larger so the unsigned result never wraps; absDiff(3, 10) is
    // 7.
    return a > b ? a - b : b - a;
}

// upSample_new into an image of `stride` pixels a row, which may be one wider than twice the half size.
void upSample(uint16_t* dst, size_t stride, const uint16_t* src, int halfWidth, int halfHeight, unsigned maxDiff) {
    // Only the first 2 * halfWidth columns and 2 * halfHeight rows are visited; with width 5,
    // halfWidth is 2, so x = 4 of each row keeps its value.
    for (int y = 0; y < 2 * halfHeight; ++y) {
        uint16_t* row = dst + static_cast<size_t>(y) * stride;
        const uint16_t* half = src + static_cast<size_t>(y / 2) * halfWidth;
        for (int x = 0; x < 2 * halfWidth; ++x) {
            const uint16_t value = half[x / 2];
            // Pixels within maxDiff of their block's filtered value keep their full-resolution
            // detail.
            if (absDiff(row[x], value) > maxDiff) row[x] = value;
        }
    }
}

}  // namespace

int depth_api_softfilter(void* buffer, uint16_t* data, const uint16_t* cell_limits, int width, int height,
                         const uint16_t* lut, uint8_t lut_shift, uint8_t lut_size, unsigned int max_diff, int max_size,
                         int grid_x, int grid_y, unsigned int invalid, int single_limit) {
    // The table is required only when lut_size says one is used.
    if (!isSearchable(buffer, data, width, height) || (lut_size > 0 && lut == nullptr)) {
        return -1;
    }
    // Single-limit mode never reads cell_limits, grid_x or grid_y.
    if (single_limit != 0) {
        oneLimit(buffer, data, width, height, lut, lut_shift, lut_size, max_diff, max_size, invalid);
        return 0;
    }
    // A grid finer than the image would have cells of no pixels, and a division by zero finding them.
    if (cell_limits == nullptr || grid_x < 1 || grid_y < 1 || grid_x > width || grid_y > height) {
        return -1;
    }
    cellLimits(buffer, data, cell_limits, width, height, lut, lut_shift, lut_size, max_diff, grid_x, grid_y, invalid);
    return 0;
}

void Softfilter_new(void* buffer, uint16_t* data, int width, int height, unsigned int max_diff, int max_size,
                    unsigned int invalid) {
    if (isSearchable(buffer, data, width, height)) {
        Softfilter(buffer, data, width, height, max_diff, max_size, invalid);
    }
}

void downSample(uint16_t* dst, const uint16_t* src, int width, int height) {
    if (dst == nullptr || src == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const int halfWidth = width / 2;
    for (int j = 0; j < height / 2; ++j) {
        // Starts at row 2j + 1, column 1, then steps two columns, so dst(i, j) is src(2i + 1, 2j +
        // 1).
        const uint16_t* row = src + (2 * static_cast<size_t>(j) + 1) * width + 1;
        uint16_t* out = dst + static_cast<size_t>(j) * halfWidth;
        for (int i = 0; i < halfWidth; ++i) out[i] = row[2 * i];
    }
}

void upSample_new(uint16_t* dst, const uint16_t* src, int half_width, int half_height, unsigned int max_diff) {
    if (dst == nullptr || src == nullptr || half_width <= 0 || half_height <= 0) {
        return;
    }
    upSample(dst, 2 * static_cast<size_t>(half_width), src, half_width, half_height, max_diff);
}

void softfilterOpt(void* buffer, uint16_t* data, int width, int height, unsigned int max_diff, int max_size,
                   unsigned int invalid) {
    // A side of 1 would give a half size of 0.
    if (!isSearchable(buffer, data, width, height) || width < 2 || height < 2) {
        return;
    }
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    const size_t halfCount = static_cast<size_t>(halfWidth) * static_cast<size_t>(halfHeight);
    // The half-size image on a 4-byte boundary, its work area after it: 2 + 9 bytes per half-size pixel and
    // some alignment, well inside the 36 bytes per half-size pixel of the buffer.
    auto* base = static_cast<uint8_t*>(buffer);
    // Moves to the next 4-byte boundary: an address with remainder 1 advances 3, a remainder of 0
    // advances nothing.
    base += (4 - reinterpret_cast<uintptr_t>(base) % 4) % 4;
    auto* half = reinterpret_cast<uint16_t*>(base);
    // The half image's bytes are rounded up to a multiple of 4; halfCount 5 takes 10 bytes, and
    // the work area starts 12 bytes in.
    void* work = base + (halfCount * sizeof(uint16_t) + 3) / 4 * 4;
    downSample(half, data, width, height);
    Softfilter(work, half, halfWidth, halfHeight, max_diff, max_size, invalid);
    // The full width is used as the stride, so an odd last column or row keeps its values.
    upSample(data, static_cast<size_t>(width), half, halfWidth, halfHeight, max_diff);
}
