#include "refine/kernels/spatial_recursive.h"

#include <climits>
#include <cstddef>

#include "refine/kernels/image_geometry.h"

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_RECURSIVE_SSE2 1
#endif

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

#if TQ_RECURSIVE_SSE2

constexpr size_t kLanes = 8;
// Up to this many bands the threshold is picked by compares; beyond, lane by lane from the table.
constexpr uint32_t kChainedBands = 8;

struct VectorBands {
    const Bands* bands;
    __m128i threshold[kChainedBands];
    __m128i below[kChainedBands];  // (k << shift) - 1: a value above it falls into band k or higher
    __m128i step[kChainedBands];   // threshold[k] - threshold[k - 1]

    explicit VectorBands(const Bands& b) : bands(&b) {
        for (uint32_t k = 0; k < kChainedBands && k < b.count; ++k) {
            threshold[k] = _mm_set1_epi16(b.threshold[k]);
            below[k] = _mm_set1_epi16(static_cast<int16_t>(k == 0 ? 0 : (k << b.shift) - 1));
            step[k] = _mm_set1_epi16(static_cast<int16_t>(k == 0 ? 0 : b.threshold[k] - b.threshold[k - 1]));
        }
    }

    // The threshold of each lane's value; lanes holding invalid values get an unused one. Band k adds
    // threshold[k] - threshold[k - 1] (16-bit wrap-around) to every lane that reaches it, so the sum is
    // the threshold of the highest band reached.
    __m128i of(__m128i value) const {
        if (bands->count == 1) {
            return threshold[0];
        }
        if (bands->count <= kChainedBands) {
            __m128i t = threshold[0];
            for (uint32_t k = 1; k < bands->count; ++k) {
                t = _mm_add_epi16(t, _mm_and_si128(_mm_cmpgt_epi16(value, below[k]), step[k]));
            }
            return t;
        }
        alignas(16) int16_t lanes[kLanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), value);
        for (int16_t& lane : lanes) {
            lane = bands->of(lane);
        }
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    }

    // of() for n vectors at once, each band's constants used across all of them.
    template <size_t n>
    void of(const __m128i (&values)[n], __m128i (&out)[n]) const {
        if (bands->count == 1 || bands->count > kChainedBands) {
            for (size_t i = 0; i < n; ++i) out[i] = of(values[i]);
            return;
        }
        for (size_t i = 0; i < n; ++i) out[i] = threshold[0];
        for (uint32_t k = 1; k < bands->count; ++k) {
            const __m128i start = below[k];
            const __m128i add = step[k];
            for (size_t i = 0; i < n; ++i) {
                out[i] = _mm_add_epi16(out[i], _mm_and_si128(_mm_cmpgt_epi16(values[i], start), add));
            }
        }
    }
};

inline __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// step() for eight independent walks at once. Where d is 0 the mean equals b, so the test d > 0 is left
// out; every other decision is step()'s. kFill is false when radius < 2, which never fills a hole.
template <bool kHorizontal, bool kFill>
inline __m128i stepLanes(__m128i& a, __m128i& holes, __m128i b, __m128i t, __m128i radius) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i aValid = _mm_cmpgt_epi16(a, zero);
    const __m128i bValid = _mm_cmpgt_epi16(b, zero);
    const __m128i both = _mm_and_si128(aValid, bValid);
    // Only lanes where both are valid use d, and there b - a cannot wrap.
    const __m128i diff = _mm_sub_epi16(b, a);
    const __m128i d = _mm_max_epi16(diff, _mm_sub_epi16(zero, diff));
    const __m128i smooth =
        kHorizontal ? _mm_andnot_si128(_mm_cmpgt_epi16(d, t), both) : _mm_and_si128(_mm_cmpgt_epi16(t, d), both);
    const __m128i mean = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    __m128i out = select(smooth, mean, b);
    if (kHorizontal && kFill) {
        const __m128i hole = _mm_andnot_si128(bValid, aValid);
        holes = _mm_adds_epu16(_mm_andnot_si128(both, holes), _mm_srli_epi16(hole, 15));
        // holes < radius as unsigned values: radius - holes does not saturate to 0.
        const __m128i reached = _mm_cmpeq_epi16(_mm_subs_epu16(radius, holes), zero);
        out = select(_mm_andnot_si128(reached, hole), a, out);
    }
    a = out;
    return out;
}

// Turns eight rows of eight pixels into eight columns of eight pixels, and back.
inline void transpose8x8(__m128i v[8]) {
    const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]);
    const __m128i a1 = _mm_unpackhi_epi16(v[0], v[1]);
    const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]);
    const __m128i a3 = _mm_unpackhi_epi16(v[2], v[3]);
    const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]);
    const __m128i a5 = _mm_unpackhi_epi16(v[4], v[5]);
    const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]);
    const __m128i a7 = _mm_unpackhi_epi16(v[6], v[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
    const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
    const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
    const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
    const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
    v[0] = _mm_unpacklo_epi64(b0, b4);
    v[1] = _mm_unpackhi_epi64(b0, b4);
    v[2] = _mm_unpacklo_epi64(b1, b5);
    v[3] = _mm_unpackhi_epi64(b1, b5);
    v[4] = _mm_unpacklo_epi64(b2, b6);
    v[5] = _mm_unpackhi_epi64(b2, b6);
    v[6] = _mm_unpacklo_epi64(b3, b7);
    v[7] = _mm_unpackhi_epi64(b3, b7);
}

// Eight rows walk side by side, one lane each: blocks of 8 x 8 pixels are turned so that a vector holds
// one column of the eight rows, and the columns left over at the row end are gathered lane by lane.
class RowGroup {
public:
    RowGroup(uint16_t* first, size_t width) : width_(width) {
        for (size_t k = 0; k < kLanes; ++k) {
            rows_[k] = first + k * width;
        }
    }

    __m128i gather(size_t x) const {
        return _mm_setr_epi16(static_cast<int16_t>(rows_[0][x]), static_cast<int16_t>(rows_[1][x]),
                              static_cast<int16_t>(rows_[2][x]), static_cast<int16_t>(rows_[3][x]),
                              static_cast<int16_t>(rows_[4][x]), static_cast<int16_t>(rows_[5][x]),
                              static_cast<int16_t>(rows_[6][x]), static_cast<int16_t>(rows_[7][x]));
    }

    void scatter(size_t x, __m128i v) const {
        alignas(16) uint16_t lanes[kLanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        for (size_t k = 0; k < kLanes; ++k) {
            rows_[k][x] = lanes[k];
        }
    }

    void loadBlock(size_t x, __m128i v[8]) const {
        for (size_t k = 0; k < kLanes; ++k) {
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows_[k] + x));
        }
        transpose8x8(v);
    }

    void storeBlock(size_t x, __m128i v[8]) const {
        transpose8x8(v);
        for (size_t k = 0; k < kLanes; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rows_[k] + x), v[k]);
        }
    }

    size_t width() const { return width_; }

private:
    uint16_t* rows_[kLanes];
    size_t width_;
};

// Both horizontal passes over kGroups groups of eight rows. The steps of one walk depend on each other;
// walks of different groups do not, so two groups side by side keep the processor busy while one
// waits for its previous step.
template <bool kFill, size_t kGroups>
void rowPassesVector(const RowGroup (&groups)[kGroups], const VectorBands& bands, uint16_t radius) {
    const size_t width = groups[0].width();
    const __m128i r = _mm_set1_epi16(static_cast<int16_t>(radius));
    __m128i v[kGroups][kLanes];
    __m128i t[kGroups][kLanes];
    __m128i a[kGroups];
    __m128i holes[kGroups];
    if (width >= 3) {
        for (size_t g = 0; g < kGroups; ++g) {
            a[g] = groups[g].gather(0);
            holes[g] = _mm_setzero_si128();
        }
        const size_t last = width - 2;  // the last pixel this walk visits
        size_t x = 0;
        for (; x + kLanes <= width; x += kLanes) {
            for (size_t g = 0; g < kGroups; ++g) {
                groups[g].loadBlock(x, v[g]);
                bands.of(v[g], t[g]);  // a walk changes each pixel only when it reaches it
            }
            for (size_t k = 0; k < kLanes; ++k) {
                const size_t at = x + k;
                if (at >= 1 && at <= last) {
                    for (size_t g = 0; g < kGroups; ++g) {
                        v[g][k] = stepLanes<true, kFill>(a[g], holes[g], v[g][k], t[g][k], r);
                    }
                }
            }
            for (size_t g = 0; g < kGroups; ++g) groups[g].storeBlock(x, v[g]);
        }
        for (x = x == 0 ? 1 : x; x <= last; ++x) {
            for (size_t g = 0; g < kGroups; ++g) {
                const __m128i b = groups[g].gather(x);
                groups[g].scatter(x, stepLanes<true, kFill>(a[g], holes[g], b, bands.of(b), r));
            }
        }
    }
    if (width >= 2) {
        for (size_t g = 0; g < kGroups; ++g) {
            a[g] = groups[g].gather(width - 1);
            holes[g] = _mm_setzero_si128();
        }
        size_t end = width;  // blocks end here, right-aligned
        for (; end >= kLanes; end -= kLanes) {
            const size_t x = end - kLanes;
            for (size_t g = 0; g < kGroups; ++g) {
                groups[g].loadBlock(x, v[g]);
                bands.of(v[g], t[g]);
            }
            for (size_t k = kLanes; k-- > 0;) {
                if (x + k + 1 < width) {
                    for (size_t g = 0; g < kGroups; ++g) {
                        v[g][k] = stepLanes<true, kFill>(a[g], holes[g], v[g][k], t[g][k], r);
                    }
                }
            }
            for (size_t g = 0; g < kGroups; ++g) groups[g].storeBlock(x, v[g]);
        }
        for (size_t x = (end < width ? end : width - 1); x-- > 0;) {
            for (size_t g = 0; g < kGroups; ++g) {
                const __m128i b = groups[g].gather(x);
                groups[g].scatter(x, stepLanes<true, kFill>(a[g], holes[g], b, bands.of(b), r));
            }
        }
    }
}

template <size_t kGroups>
void rowPasses(const RowGroup (&groups)[kGroups], const VectorBands& bands, uint16_t radius) {
    if (radius >= 2) {
        rowPassesVector<true>(groups, bands, radius);
    } else {
        rowPassesVector<false>(groups, bands, radius);
    }
}

// Updates `line` against `above` for columns 0..width-1: eight columns at once, the rest one by one.
void columnStepVector(const uint16_t* above, uint16_t* line, size_t width, const Bands& scalarBands,
                      const VectorBands& bands) {
    __m128i unusedHoles = _mm_setzero_si128();
    const __m128i noRadius = _mm_setzero_si128();
    constexpr size_t kUnroll = 4;  // vectors whose thresholds are found together
    size_t x = 0;
    for (; x + kUnroll * kLanes <= width; x += kUnroll * kLanes) {
        __m128i b[kUnroll];
        __m128i t[kUnroll];
        for (size_t i = 0; i < kUnroll; ++i)
            b[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x + i * kLanes));
        bands.of(b, t);
        for (size_t i = 0; i < kUnroll; ++i) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x + i * kLanes));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x + i * kLanes),
                             stepLanes<false, false>(a, unusedHoles, b[i], t[i], noRadius));
        }
    }
    for (; x + kLanes <= width; x += kLanes) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x),
                         stepLanes<false, false>(a, unusedHoles, b, bands.of(b), noRadius));
    }
    columnStepScalar(above, line, x, width, scalarBands);
}

#endif

// One round: both horizontal passes over every row, then both vertical passes over every column.
void smoothRound(uint16_t* data, size_t width, size_t height, const Bands& bands, uint16_t radius, bool horizontal,
                 bool vertical) {
#if TQ_RECURSIVE_SSE2
    const VectorBands vectorBands(bands);
#endif
    if (horizontal) {
        size_t y = 0;
#if TQ_RECURSIVE_SSE2
        for (; y + 2 * kLanes <= height; y += 2 * kLanes) {
            const RowGroup pair[2] = {RowGroup(data + y * width, width), RowGroup(data + (y + kLanes) * width, width)};
            rowPasses(pair, vectorBands, radius);
        }
        for (; y + kLanes <= height; y += kLanes) {
            const RowGroup single[1] = {RowGroup(data + y * width, width)};
            rowPasses(single, vectorBands, radius);
        }
#endif
        for (; y < height; ++y) {
            rowPassesScalar(data + y * width, width, bands, radius);
        }
    }
    if (vertical && height >= 2) {
        for (size_t y = 0; y + 1 < height; ++y) {
#if TQ_RECURSIVE_SSE2
            columnStepVector(data + y * width, data + (y + 1) * width, width, bands, vectorBands);
#else
            columnStepScalar(data + y * width, data + (y + 1) * width, 0, width, bands);
#endif
        }
        for (size_t y = height - 1; y-- > 0;) {
#if TQ_RECURSIVE_SSE2
            columnStepVector(data + (y + 1) * width, data + y * width, width, bands, vectorBands);
#else
            columnStepScalar(data + (y + 1) * width, data + y * width, 0, width, bands);
#endif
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
