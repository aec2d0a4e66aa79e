#include "refine/kernels/spatial_average.h"

#include <cstddef>

#include "refine/kernels/image_geometry.h"

#if defined(__SSE2__) && !defined(TQ_PORTABLE_KERNELS)
#include <emmintrin.h>
#define TQ_AVERAGE_SSE2 1
#endif

namespace {

// Windows up to 255 pixels wide keep the sum of their values below 2^32.
constexpr int kMaxRadius = 255;
constexpr size_t kBlock = 8;
// Results of a row wait here until no later window of the row reads the pixels they replace: at most
// half a window plus one block, well inside the ring.
constexpr size_t kRingSize = 512;
constexpr size_t kRingMask = kRingSize - 1;

#if TQ_AVERAGE_SSE2
// Up to this many bands the threshold of eight centres is found by compares; beyond, lane by lane.
constexpr uint32_t kComparedBands = 8;
#endif

struct Window {
    const uint16_t* data;
    size_t width;
    size_t half;  // h: the window spans centre - h .. centre + h in both directions
    const uint16_t* lut;
    uint32_t lutShift;
    uint32_t lutSize;
    uint16_t threshold;  // used without a table

    // T of a centre value.
    uint16_t thresholdOf(uint16_t centre) const {
        if (lutSize == 0) {
            return threshold;
        }
        const uint32_t band = lutShift < 16 ? static_cast<uint32_t>(centre) >> lutShift : 0;
        return lut[band < lutSize ? band : lutSize - 1];
    }

#if TQ_AVERAGE_SSE2
    uint32_t comparedBands;             // bands a 16-bit value can reach, when at most kComparedBands
    __m128i bandStart[kComparedBands];  // ((k << lutShift) - 1) ^ 0x8000: a biased value above it reaches band k
    __m128i bandStep[kComparedBands];   // lut[k] - lut[k - 1], 16-bit wrap-around

    void prepareBands() {
        const uint32_t reachable = lutShift < 16 ? (0xffffu >> lutShift) + 1 : 1;
        const uint32_t bands = lutSize < reachable ? lutSize : reachable;
        comparedBands = bands <= kComparedBands ? bands : 0;
        for (uint32_t k = 1; k < comparedBands; ++k) {
            bandStart[k] = _mm_set1_epi16(static_cast<int16_t>((((k << lutShift) - 1) ^ 0x8000u) & 0xffffu));
            bandStep[k] = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(lut[k] - lut[k - 1])));
        }
    }

    // thresholdOf() for the eight centres c (also at `centres`). Each band reached adds its step to
    // lut[0], so the sum is the entry of the highest band reached.
    __m128i vectorThresholdOf(__m128i c, const uint16_t* centres) const {
        if (lutSize == 0) {
            return _mm_set1_epi16(static_cast<int16_t>(threshold));
        }
        if (comparedBands == 0) {
            alignas(16) uint16_t lanes[kBlock];
            for (size_t k = 0; k < kBlock; ++k) lanes[k] = thresholdOf(centres[k]);
            return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
        }
        const __m128i biased = _mm_xor_si128(c, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
        __m128i t = _mm_set1_epi16(static_cast<int16_t>(lut[0]));
        for (uint32_t k = 1; k < comparedBands; ++k) {
            t = _mm_add_epi16(t, _mm_and_si128(_mm_cmpgt_epi16(biased, bandStart[k]), bandStep[k]));
        }
        return t;
    }
#endif

    // The average of the window around (x, y) over neighbours that are non-zero and within T of the
    // centre; a zero centre stays zero.
    uint16_t averageAt(size_t x, size_t y) const {
        const uint16_t c = data[y * width + x];
        if (c == 0) {
            return 0;
        }
        const uint32_t t = thresholdOf(c);
        uint32_t sum = 0;
        uint32_t count = 0;
        for (size_t row = y - half; row <= y + half; ++row) {
            const uint16_t* p = data + row * width;
            for (size_t col = x - half; col <= x + half; ++col) {
                const uint16_t n = p[col];
                const uint32_t d = n > c ? n - c : c - n;
                if (n != 0 && d <= t) {
                    sum += n;
                    ++count;
                }
            }
        }
        return static_cast<uint16_t>(sum / count);  // the centre always counts: count >= 1
    }
};

#if TQ_AVERAGE_SSE2
// Up to this half-width a float quotient is exact: sums stay below 2^24 and a quotient never comes within
// one float rounding of the next integer.
constexpr size_t kMaxVectorHalf = 3;

// Eight 16-bit lanes of 0..65535 from two vectors of 32-bit values in that range.
inline __m128i packUnsigned(__m128i lo, __m128i hi) {
    const __m128i bias32 = _mm_set1_epi32(0x8000);
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, bias32), _mm_sub_epi32(hi, bias32));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
}

// averageAt() for the eight centres x .. x + 7 of row y.
__m128i averageBlock(const Window& w, size_t x, size_t y) {
    const __m128i zero = _mm_setzero_si128();
    const uint16_t* centreRow = w.data + y * w.width;
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centreRow + x));
    const __m128i t = w.vectorThresholdOf(c, centreRow + x);
    // |n - c| <= T and n != 0 is n in low .. high with low = max(c - T, 1) and high = min(c + T, 65535):
    // two saturating subtractions per neighbour instead of a difference, a compare and a zero test.
    const __m128i below = _mm_subs_epu16(c, t);
    const __m128i low = _mm_sub_epi16(below, _mm_cmpeq_epi16(below, zero));  // 0 becomes 1
    const __m128i high = _mm_adds_epu16(c, t);
    __m128i sumLo = zero;
    __m128i sumHi = zero;
    __m128i count = zero;
    for (size_t row = y - w.half; row <= y + w.half; ++row) {
        const uint16_t* p = w.data + row * w.width + x - w.half;
        for (size_t dx = 0; dx <= 2 * w.half; ++dx) {
            const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + dx));
            const __m128i outside = _mm_or_si128(_mm_subs_epu16(low, n), _mm_subs_epu16(n, high));
            const __m128i counts = _mm_cmpeq_epi16(outside, zero);
            const __m128i value = _mm_and_si128(n, counts);
            sumLo = _mm_add_epi32(sumLo, _mm_unpacklo_epi16(value, zero));
            sumHi = _mm_add_epi32(sumHi, _mm_unpackhi_epi16(value, zero));
            count = _mm_sub_epi16(count, counts);
        }
    }
    // Lanes with a zero centre counted nothing; they divide by 1 and are masked to 0 below.
    const __m128i centreZero = _mm_cmpeq_epi16(c, zero);
    count = _mm_or_si128(count, _mm_and_si128(centreZero, _mm_set1_epi16(1)));
    const __m128 qLo = _mm_div_ps(_mm_cvtepi32_ps(sumLo), _mm_cvtepi32_ps(_mm_unpacklo_epi16(count, zero)));
    const __m128 qHi = _mm_div_ps(_mm_cvtepi32_ps(sumHi), _mm_cvtepi32_ps(_mm_unpackhi_epi16(count, zero)));
    const __m128i q = packUnsigned(_mm_cvttps_epi32(qLo), _mm_cvttps_epi32(qHi));
    return _mm_andnot_si128(centreZero, q);
}
#endif

// Averages row y in place. The windows of a row read the row's previous values, so each result is held
// back until the last window that reads its pixel has been computed.
void averageRow(const Window& w, uint16_t* row, size_t y) {
    const size_t first = w.half;
    const size_t end = w.width - w.half;
#if TQ_AVERAGE_SSE2
    // A window reaches at most kMaxVectorHalf < kBlock pixels to the side, so a block can be stored as
    // soon as the next one has been computed, and the tail once its values are known.
    if (w.half <= kMaxVectorHalf && end - first >= kBlock) {
        __m128i pending = averageBlock(w, first, y);
        size_t pendingX = first;
        size_t x = first + kBlock;
        for (; x + kBlock <= end; x += kBlock) {
            const __m128i next = averageBlock(w, x, y);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + pendingX), pending);
            pending = next;
            pendingX = x;
        }
        uint16_t tail[kBlock];
        for (size_t t = x; t < end; ++t) tail[t - x] = w.averageAt(t, y);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + pendingX), pending);
        for (size_t t = x; t < end; ++t) row[t] = tail[t - x];
        return;
    }
#endif
    uint16_t ring[kRingSize];
    size_t written = first;
    const auto writeBefore = [&](size_t limit) {
        for (; written < limit; ++written) row[written] = ring[written & kRingMask];
    };
    for (size_t x = first; x < end; ++x) {
        writeBefore(x - w.half);
        ring[x & kRingMask] = w.averageAt(x, y);
    }
    writeBefore(end);
}

}  // namespace

TQ_EXPORT int depth_api_average_filter(uint16_t* data, int radius, int width, int height, int magnitude,
                                       const uint16_t* lut, uint8_t lut_shift, uint8_t lut_size, int threshold) {
    if (!refine::isImage(data, width, height) || radius < -1 || radius > kMaxRadius || threshold < 0 ||
        (lut_size != 0 && lut == nullptr)) {
        return -1;
    }
    const int half = radius / 2;
    if (magnitude < 1 || half >= height - half) {
        return 0;
    }
    Window w{};
    w.data = data;
    w.width = static_cast<size_t>(width);
    w.half = static_cast<size_t>(half);
    w.lut = lut;
    w.lutShift = lut_shift;
    w.lutSize = lut_size;
    w.threshold = static_cast<uint16_t>(threshold < 65535 ? threshold : 65535);  // no difference exceeds 65535
    if (w.width <= 2 * w.half) {
        return 0;  // no pixel has a whole window
    }
#if TQ_AVERAGE_SSE2
    w.prepareBands();
#endif
    for (int round = 0; round < magnitude; ++round) {
        for (size_t y = w.half; y + w.half < static_cast<size_t>(height); ++y) {
            averageRow(w, data + y * w.width, y);
        }
    }
    return 0;
}
