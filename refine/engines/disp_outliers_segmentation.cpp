// Segmentation of the disparity-outlier engine: every valid pixel joins a domain of 4-connected pixels
// whose neighbours differ by at most max_diff; domains of at most max_speckle_size pixels are speckles and
// are erased, the others get their facts at their seed.
#include <cstdint>
#include <cstring>
#include <limits>

#include "refine/engines/disp_outliers_stages.h"

namespace refine {
namespace outliers {

namespace {

// Stack entries hold x in the low and y in the high 16 bits.
constexpr int kPackShift = 16;
constexpr uint32_t kPackMask = 0xFFFFu;

inline uint32_t pack(int x, int y) {
    return static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << kPackShift);
}

// What a fill gathers about one domain, a row span at a time. Sums are 64-bit and exact, so the mean and
// centre of a domain of any size are those of its pixels.
struct Gathered {
    uint64_t count = 0;
    uint64_t sum = 0;
    uint64_t sumX = 0;
    uint64_t sumY = 0;
    uint16_t minValue = std::numeric_limits<uint16_t>::max();
    uint16_t maxValue = 0;
    int minX, maxX = 0, minY, maxY = 0;

    Gathered(int width, int height) : minX(width - 1), minY(height - 1) {}

    // The pixels x0 .. x1 of row y, whose values sum to spanSum and lie in lo .. hi.
    void addSpan(int x0, int x1, int y, uint32_t spanSum, uint16_t lo, uint16_t hi) {
        const uint64_t length = static_cast<uint64_t>(x1 - x0 + 1);
        count += length;
        sum += spanSum;
        sumX += (static_cast<uint64_t>(x0) + static_cast<uint64_t>(x1)) * length / 2;
        sumY += static_cast<uint64_t>(y) * length;
        if (lo < minValue) minValue = lo;
        if (hi > maxValue) maxValue = hi;
        if (x0 < minX) minX = x0;
        if (x1 > maxX) maxX = x1;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
};

// The mean coordinate rounded to nearest, halves away from zero (coordinates are never negative).
inline int16_t roundedMean(uint64_t sum, uint64_t count) {
    return static_cast<int16_t>((2 * sum + count) / (2 * count));
}

Domain characterOf(const Gathered& g, int32_t label) {
    Domain d{};
    d.x = roundedMean(g.sumX, g.count);
    d.y = roundedMean(g.sumY, g.count);
    d.label = label;
    d.min_x = static_cast<int16_t>(g.minX);
    d.max_x = static_cast<int16_t>(g.maxX);
    d.min_y = static_cast<int16_t>(g.minY);
    d.max_y = static_cast<int16_t>(g.maxY);
    d.pixel_count = static_cast<int32_t>(g.count);
    d.mean = static_cast<uint16_t>(g.sum / g.count);
    // Divided in floating point: a domain of zeros (valid when new_val is not 0) has no spread, and any
    // spread over a zero mean is infinitely contrasted; neither divides by zero.
    const int spread = g.maxValue - g.minValue;
    if (spread == 0) {
        d.contrast = 0.0f;
    } else if (d.mean == 0) {
        d.contrast = std::numeric_limits<float>::infinity();
    } else {
        d.contrast = static_cast<float>(spread) / static_cast<float>(d.mean);
    }
    return d;
}

}  // namespace

DomainSeeds segmentDomains(uint16_t* image, uint32_t* stack, uint8_t* flags, const Params& params, Domain* domains,
                           int32_t* labels, int width, int height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const uint16_t invalid = params.spec_params.new_val;
    const unsigned maxDiff = params.spec_params.max_diff;
    const uint64_t maxSpeckle = params.spec_params.max_speckle_size;
    // Seeds are listed downwards from the stack's end. The stack never meets them: it holds pixels of the
    // domain being filled, the list one entry per earlier domain, and the two are disjoint sets of pixels.
    uint32_t* seedEnd = stack + pixels;
    size_t seedCount = 0;

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (image[i] == invalid) continue;
            const int32_t seen = labels[i];
            if (seen != 0) {
                // Pixels of a speckle are erased when the scan reaches them; the fill only marked them.
                if (seen >= kFirstDomainLabel && flags[seen - kFirstDomainLabel] != 0) {
                    image[i] = invalid;
                    labels[i] = kSpeckleLabel;
                }
                continue;
            }
            const int32_t label = static_cast<int32_t>(i) + kFirstDomainLabel;
            labels[i] = label;
            // The fill goes a row span at a time. A pixel joins a span when it is unlabelled, valid and
            // within max_diff of its neighbour in the span; a span is labelled when found and stacked by its
            // leftmost pixel. Spans of one row never touch across a step within max_diff (the older one
            // would have taken the pixel), so a stacked span is found again from its leftmost pixel.
            auto joins = [&](size_t ni, uint16_t from) {
                const uint16_t nv = image[ni];
                if (labels[ni] != 0 || nv == invalid) return false;
                return static_cast<unsigned>(nv > from ? nv - from : from - nv) <= maxDiff;
            };
            // Labels the span through (qx, qy), whose own pixel is already labelled; returns its ends.
            auto growSpan = [&](int qx, int qy, int& left, int& right) {
                const size_t rowStart = static_cast<size_t>(qy) * static_cast<size_t>(width);
                left = qx;
                while (left > 0 && joins(rowStart + left - 1, image[rowStart + left])) {
                    labels[rowStart + left - 1] = label;
                    --left;
                }
                right = qx;
                while (right + 1 < width && joins(rowStart + right + 1, image[rowStart + right])) {
                    labels[rowStart + right + 1] = label;
                    ++right;
                }
            };
            size_t top = 0;
            {
                int left = 0;
                int right = 0;
                growSpan(x, y, left, right);
                stack[top++] = pack(left, y);
            }
            Gathered g(width, height);
            while (top > 0) {
                const uint32_t p = stack[--top];
                const int sx = static_cast<int>(p & kPackMask);
                const int sy = static_cast<int>(p >> kPackShift);
                const size_t rowStart = static_cast<size_t>(sy) * static_cast<size_t>(width);
                const uint16_t* row = image + rowStart;
                // The span's right end, found again while its values are summed.
                int ex = sx;
                uint16_t v = row[sx];
                uint32_t spanSum = v;  // at most 32767 values below 65536
                uint16_t lo = v;
                uint16_t hi = v;
                while (ex + 1 < width && labels[rowStart + ex + 1] == label) {
                    const uint16_t next = row[ex + 1];
                    if (static_cast<unsigned>(next > v ? next - v : v - next) > maxDiff) break;
                    v = next;
                    ++ex;
                    spanSum += v;
                    lo = v < lo ? v : lo;
                    hi = v > hi ? v : hi;
                }
                g.addSpan(sx, ex, sy, spanSum, lo, hi);
                for (const int ny : {sy + 1, sy - 1}) {
                    if (ny < 0 || ny >= height) continue;
                    const size_t nRow = static_cast<size_t>(ny) * static_cast<size_t>(width);
                    for (int qx = sx; qx <= ex; ++qx) {
                        if (!joins(nRow + qx, row[qx])) continue;
                        labels[nRow + qx] = label;
                        int left = 0;
                        int right = 0;
                        growSpan(qx, ny, left, right);
                        stack[top++] = pack(left, ny);
                        qx = right;
                    }
                }
            }
            if (g.count <= maxSpeckle) {
                flags[i] = 1;
                image[i] = invalid;
                labels[i] = kSpeckleLabel;
            } else {
                flags[i] = 0;
                domains[i] = characterOf(g, label);
                *(seedEnd - 1 - seedCount) = static_cast<uint32_t>(i);
                ++seedCount;
            }
        }
    }
    return DomainSeeds{seedEnd - seedCount, seedCount};
}

}  // namespace outliers
}  // namespace refine

void SpeckleFilter_farnoise(uint16_t* image, void* work, const DispOutliersFilterParams& params,
                            DomainCharacter_farnoise* domains, int32_t* labels, int width, int height) noexcept {
    using namespace refine::outliers;
    if (image == nullptr || work == nullptr || domains == nullptr || labels == nullptr || !sidesFit(width, height) ||
        reinterpret_cast<uintptr_t>(work) % alignof(uint32_t) != 0) {
        return;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint32_t* stack = static_cast<uint32_t*>(work);
    uint8_t* flags = static_cast<uint8_t*>(work) + pixels * sizeof(uint32_t);
    segmentDomains(image, stack, flags, params, domains, labels, width, height);
}
