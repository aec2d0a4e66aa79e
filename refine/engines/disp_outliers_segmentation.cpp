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

// What a flood fill gathers about one domain. Sums are 64-bit and exact, so the mean and centre of a
// domain of any size are those of its pixels.
struct Gathered {
    uint64_t count = 0;
    uint64_t sum = 0;
    uint64_t sumX = 0;
    uint64_t sumY = 0;
    uint16_t minValue = std::numeric_limits<uint16_t>::max();
    uint16_t maxValue = 0;
    int minX, maxX = 0, minY, maxY = 0;

    Gathered(int width, int height) : minX(width - 1), minY(height - 1) {}

    void add(int x, int y, uint16_t v) {
        ++count;
        sum += v;
        sumX += static_cast<uint64_t>(x);
        sumY += static_cast<uint64_t>(y);
        if (v < minValue) minValue = v;
        if (v > maxValue) maxValue = v;
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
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
            size_t top = 0;
            stack[top++] = pack(x, y);
            Gathered g(width, height);
            while (top > 0) {
                const uint32_t p = stack[--top];
                const int px = static_cast<int>(p & kPackMask);
                const int py = static_cast<int>(p >> kPackShift);
                const size_t pi = static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px);
                const uint16_t v = image[pi];
                g.add(px, py, v);
                // A neighbour joins when it is unlabelled, valid and close enough to v.
                auto visit = [&](size_t ni, int nx, int ny) {
                    const uint16_t nv = image[ni];
                    if (labels[ni] != 0 || nv == invalid) return;
                    const unsigned diff = nv > v ? nv - v : v - nv;
                    if (diff > maxDiff) return;
                    labels[ni] = label;
                    stack[top++] = pack(nx, ny);
                };
                if (py + 1 < height) visit(pi + static_cast<size_t>(width), px, py + 1);
                if (py > 0) visit(pi - static_cast<size_t>(width), px, py - 1);
                if (px + 1 < width) visit(pi + 1, px + 1, py);
                if (px > 0) visit(pi - 1, px - 1, py);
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
