#include "refine/kernels/spatial_recursive.h"

#include <climits>
#include <cstddef>

#include "refine/kernels/image_geometry.h"
#include "refine/kernels/spatial_recursive_vector.h"

namespace {

// Two valid pixels differ by at most 32766, so thresholds from 32767 up all accept every difference; held
// at 32767 they fit the signed 16-bit lanes the passes compare in.
constexpr int kThresholdCeiling = 32767;
constexpr size_t kMaxBands = 256;

// The threshold for each depth band a valid pixel can fall into. A single threshold is one band.
struct Bands {
    int16_t threshold[kMaxBands];
    uint32_t count;  // bands a value of 1..32767 can select; at least 1
    uint32_t shift;  // below 16 whenever count > 1

    // Threshold of the pixel being updated. Only valid pixels are ever smoothed, so whatever an invalid
    // one selects here never counts.
    int16_t of(int16_t value) const {
        const uint32_t band = shift < 16 ? static_cast<uint16_t>(value) >> shift : 0;
        return threshold[band < count ? band : count - 1];
    }

    refine::RecursiveBands view() const { return {threshold, count, shift}; }
};

int16_t clampThreshold(uint32_t t) {
    return static_cast<int16_t>(t < static_cast<uint32_t>(kThresholdCeiling) ? t : kThresholdCeiling);
}

Bands singleBand(float threshold) {
    Bands bands{};
    // Truncated toward zero; the caller has refused negative and NaN thresholds.
    bands.threshold[0] = threshold >= static_cast<float>(kThresholdCeiling)
                             ? kThresholdCeiling
                             : clampThreshold(static_cast<uint32_t>(threshold));
    bands.count = 1;
    bands.shift = 0;
    return bands;
}

Bands tableBands(const uint16_t* lut, uint8_t lutShift, uint8_t lutSize) {
    Bands bands{};
    // A shift of 16 or more puts every 16-bit value into band 0.
    bands.shift = lutShift < 16 ? lutShift : 16;
    const uint32_t reachable = bands.shift < 16 ? (static_cast<uint32_t>(kThresholdCeiling) >> bands.shift) + 1 : 1;
    bands.count = lutSize < reachable ? lutSize : reachable;
    for (uint32_t k = 0; k < bands.count; ++k) {
        bands.threshold[k] = clampThreshold(lut[k]);
    }
    return bands;
}

// The pixel rule for one step of a walk: a is the running value, b the next pixel, holes the length of
// the current run of holes after a valid pixel (horizontal passes only). Returns the pixel to write,
// which is also the next running value.
template <bool kHorizontal>
inline int16_t step(int16_t& a, uint16_t& holes, int16_t b, int16_t t, uint16_t radius) {
    const bool aValid = a > 0;
    const bool bValid = b > 0;
    const bool both = aValid && bValid;
    const int d = b > a ? b - a : a - b;
    const bool close = kHorizontal ? d <= t : d < t;
    int16_t out = b;
    if (both && d > 0 && close) {
        out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)) >> 1);
    }
    if (kHorizontal) {
        const bool hole = aValid && !bValid;
        if (both) {
            holes = 0;
        } else if (hole && holes < UINT16_MAX) {
            ++holes;
        }
        if (hole && holes < radius) {
            out = a;
        }
    }
    a = out;
    return out;
}

inline int16_t pixelAt(const uint16_t* p) {
    return static_cast<int16_t>(*p);
}

// Left to right from pixel 1 to width - 2 (the last pixel is the start of the way back), then right to
// left from width - 2 down to 0.
void rowPassesScalar(uint16_t* row, size_t width, const Bands& bands, uint16_t radius) {
    if (width >= 3) {
        int16_t a = pixelAt(row);
        uint16_t holes = 0;
        for (size_t x = 1; x + 1 < width; ++x) {
            const int16_t b = pixelAt(row + x);
            row[x] = static_cast<uint16_t>(step<true>(a, holes, b, bands.of(b), radius));
        }
    }
    if (width >= 2) {
        int16_t a = pixelAt(row + width - 1);
        uint16_t holes = 0;
        for (size_t x = width - 1; x-- > 0;) {
            const int16_t b = pixelAt(row + x);
            row[x] = static_cast<uint16_t>(step<true>(a, holes, b, bands.of(b), radius));
        }
    }
}

// Updates `line` against `above` (the neighbour already updated in this pass), columns begin..end.
void columnStepScalar(const uint16_t* above, uint16_t* line, size_t begin, size_t end, const Bands& bands) {
    uint16_t unusedHoles = 0;
    for (size_t x = begin; x < end; ++x) {
        int16_t a = pixelAt(above + x);
        const int16_t b = pixelAt(line + x);
        line[x] = static_cast<uint16_t>(step<false>(a, unusedHoles, b, bands.of(b), 0));
    }
}

// Updates `line` against `above` for every column: whole vectors first, the rest one by one.
void columnStep(const uint16_t* above, uint16_t* line, size_t width, const Bands& bands) {
    size_t x = 0;
#if !defined(TQ_PORTABLE_KERNELS)
    x = refine::recursiveColumnStepVector(above, line, width, bands.view());
#endif
    columnStepScalar(above, line, x, width, bands);
}

// One round: both horizontal passes over every row, then both vertical passes over every column.
void smoothRound(uint16_t* data, size_t width, size_t height, const Bands& bands, uint16_t radius, bool horizontal,
                 bool vertical) {
    if (horizontal) {
        size_t y = 0;
#if !defined(TQ_PORTABLE_KERNELS)
        y = refine::recursiveRowsVector(data, width, height, bands.view(), radius);
#endif
        for (; y < height; ++y) {
            rowPassesScalar(data + y * width, width, bands, radius);
        }
    }
    if (vertical && height >= 2) {
        for (size_t y = 0; y + 1 < height; ++y) {
            columnStep(data + y * width, data + (y + 1) * width, width, bands);
        }
        for (size_t y = height - 1; y-- > 0;) {
            columnStep(data + (y + 1) * width, data + y * width, width, bands);
        }
    }
}

bool commonArgumentsValid(const uint16_t* data, int width, int height, int magnitude, bool horizontal, bool vertical,
                          float alpha) {
    return refine::isImage(data, width, height) && magnitude > 0 && alpha >= 0.0f && alpha <= 1.0f &&
           (horizontal || vertical);
}

void smoothRounds(uint16_t* data, int width, int height, const Bands& bands, int rounds, uint8_t radius,
                  bool horizontal, bool vertical) {
    for (int round = 0; round < rounds; ++round) {
        smoothRound(data, static_cast<size_t>(width), static_cast<size_t>(height), bands, radius, horizontal, vertical);
    }
}

int tableKernel(uint16_t* data, int width, int height, const uint16_t* lut, uint8_t lutShift, uint8_t lutSize,
                int magnitude, uint8_t radius, uint8_t horizontal, uint8_t vertical, float alpha) {
    if (!commonArgumentsValid(data, width, height, magnitude, horizontal != 0, vertical != 0, alpha) ||
        lut == nullptr || lutSize == 0) {
        return -1;
    }
    const Bands bands = tableBands(lut, lutShift, lutSize);
    smoothRounds(data, width, height, bands, magnitude, radius, horizontal != 0, vertical != 0);
    return 0;
}

}  // namespace

TQ_EXPORT int depth_api_spatial_filter_origin(uint16_t* data, int width, int height, int magnitude, int radius,
                                              int horizontal, uint8_t vertical, float alpha, float threshold) {
    if (!commonArgumentsValid(data, width, height, magnitude, horizontal != 0, vertical != 0, alpha) ||
        !(threshold >= 0.0f)) {
        return -1;
    }
    const Bands bands = singleBand(threshold);
    // One round whatever the magnitude: this is the kernel disparity frames are smoothed with.
    smoothRounds(data, width, height, bands, 1, static_cast<uint8_t>(radius & 0xff), horizontal != 0, vertical != 0);
    return 0;
}

TQ_EXPORT int depth_api_spatial_filter_origin_lut(uint16_t* data, int width, int height, const uint16_t* lut,
                                                  uint8_t lut_shift, uint8_t lut_size, int magnitude, uint8_t radius,
                                                  uint8_t horizontal, uint8_t vertical, float alpha) {
    return tableKernel(data, width, height, lut, lut_shift, lut_size, magnitude, radius, horizontal, vertical, alpha);
}

TQ_EXPORT int depth_api_spatial_filter_origin_lut2(uint16_t* data, int width, int height, const uint16_t* lut,
                                                   uint8_t lut_shift, uint8_t lut_size, int magnitude, uint8_t radius,
                                                   uint8_t horizontal, uint8_t vertical, float alpha) {
    return tableKernel(data, width, height, lut, lut_shift, lut_size, magnitude, radius, horizontal, vertical, alpha);
}

TQ_EXPORT int depth_api_spatial_filter_origin_lut3(uint16_t* data, int width, int height, const uint16_t* lut,
                                                   uint8_t lut_shift, uint8_t lut_size, int magnitude, uint8_t radius,
                                                   uint8_t horizontal, uint8_t vertical, float alpha) {
    return tableKernel(data, width, height, lut, lut_shift, lut_size, magnitude, radius, horizontal, vertical, alpha);
}

TQ_EXPORT int depth_api_spatial_filter(uint16_t* data, int width, int height, const uint16_t* lut, uint8_t lut_shift,
                                       uint8_t lut_size, int magnitude, uint8_t radius, uint8_t horizontal,
                                       uint8_t vertical, float alpha, float threshold) {
    if (lut_size != 0) {
        return tableKernel(data, width, height, lut, lut_shift, lut_size, magnitude, radius, horizontal, vertical,
                           alpha);
    }
    if (!commonArgumentsValid(data, width, height, magnitude, horizontal != 0, vertical != 0, alpha) ||
        !(threshold >= 0.0f)) {
        return -1;
    }
    const Bands bands = singleBand(threshold);
    smoothRounds(data, width, height, bands, magnitude, radius, horizontal != 0, vertical != 0);
    return 0;
}

TQ_EXPORT int fast_abs(int value) {
    if (value >= 0) {
        return value;
    }
    return value == INT_MIN ? INT_MAX : -value;
}
