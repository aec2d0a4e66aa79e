// Pattern-ambiguity confirmation and the erasure of noise domains. A repetitive pattern fools the
// stereo match into a smooth patch at the wrong depth; a real surface continues into a large background
// domain next to it at a similar depth, a false one does not.
#include <algorithm>

#include "refine/engines/fp_engine_internal.h"

namespace {

struct Confirmation {
    const uint16_t* image;
    const int32_t* labels;
    const int32_t* domainSizes;
    int width;
    int label;
    int maxSize;
    int maxBackgroundDepth;
    double low;
    double high;

    bool background(size_t qi) const {
        const int32_t l = labels[qi];
        const int d = image[qi];
        return l >= 2 && l != label && d >= 1 && d <= maxBackgroundDepth && domainSizes[l] > maxSize;
    }

    // A walk from the contour pixel over `steps` pixels `stride` apart stops at the first background
    // pixel; it confirms the candidate when the two depths are alike.
    bool walk(size_t contour, ptrdiff_t stride, int steps) const {
        size_t qi = contour;
        for (int k = 0; k < steps; ++k) {
            qi = static_cast<size_t>(static_cast<ptrdiff_t>(qi) + stride);
            if (!background(qi)) continue;
            const float ratio = static_cast<float>(image[contour]) / static_cast<float>(image[qi]);
            return low < ratio && ratio < high;
        }
        return false;
    }
};

}  // namespace

void confirmRepeatDomain(const uint16_t* image, const int32_t* labels, int32_t* noise_marks,
                         const DomainCandidates& candidates, const int32_t* domain_sizes,
                         const PatternAmbiguityNoiseParams* params, int width, int height) {
    if (image == nullptr || labels == nullptr || noise_marks == nullptr || domain_sizes == nullptr ||
        params == nullptr || width < 1 || height < 1) {
        return;
    }
    const PatternAmbiguityNoiseParams a = *params;
    const int sx = refine::fp::clampToInt(a.search_ratio * static_cast<float>(width), 0, width);
    const int sy = refine::fp::clampToInt(a.search_ratio * static_cast<float>(height), 0, height);
    const double tolerance = a.cont_ratio;
    const int64_t lastLabel = static_cast<int64_t>(width) * height + 1;
    for (const DomainCharacter& c : candidates) {
        if (c.label < 2 || c.label > lastLabel) continue;
        const int minX = std::max(c.min_x, 0);
        const int maxX = std::min(c.max_x, width - 1);
        const int minY = std::max(c.min_y, 0);
        const int maxY = std::min(c.max_y, height - 1);
        if (minX > maxX || minY > maxY) continue;
        const Confirmation check{image, labels, domain_sizes, width, c.label, a.max_size, a.max_bg_depth,
                                 1.0 - tolerance, 1.0 + tolerance};
        auto at = [&](int x, int y) { return static_cast<size_t>(y) * width + x; };
        bool confirmed = false;
        // Below: from the lowest candidate pixel of each column.
        for (int x = minX; x <= maxX && !confirmed; ++x) {
            for (int y = maxY; y >= minY; --y) {
                if (labels[at(x, y)] != c.label) continue;
                confirmed = check.walk(at(x, y), width, std::min(height, y + sy) - 1 - y);
                break;
            }
        }
        // Left: from the leftmost candidate pixel of each row.
        for (int y = minY; y <= maxY && !confirmed; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                if (labels[at(x, y)] != c.label) continue;
                confirmed = check.walk(at(x, y), -1, x - std::max(x - sx + 1, 0));
                break;
            }
        }
        // Right: from the rightmost candidate pixel of each row.
        for (int y = minY; y <= maxY && !confirmed; ++y) {
            for (int x = maxX; x >= minX; --x) {
                if (labels[at(x, y)] != c.label) continue;
                confirmed = check.walk(at(x, y), 1, std::min(width, x + sx) - 1 - x);
                break;
            }
        }
        // Above: from the topmost candidate pixel of each column.
        for (int x = minX; x <= maxX && !confirmed; ++x) {
            for (int y = minY; y <= maxY; ++y) {
                if (labels[at(x, y)] != c.label) continue;
                confirmed = check.walk(at(x, y), -static_cast<ptrdiff_t>(width), y - std::max(y - sy + 1, 0));
                break;
            }
        }
        if (confirmed) continue;
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                if (labels[at(x, y)] == c.label) noise_marks[at(x, y)] = c.label;
            }
        }
    }
}

namespace refine {
namespace fp {

void eraseNoise(uint16_t* image, const int32_t* labels, const int32_t* noiseMarks, size_t pixels, int width,
                int first, int last) {
    const size_t end = static_cast<size_t>(last + 1) * width;
    for (size_t i = static_cast<size_t>(first) * width; i < end; ++i) {
        const int32_t l = labels[i];
        // Domains judged noise become 0 whatever the invalid value is.
        if (l >= 2 && static_cast<size_t>(l - 2) < pixels && noiseMarks[l - 2] >= 2) image[i] = 0;
    }
}

}  // namespace fp
}  // namespace refine

void genFilteredImage(uint16_t* image, const int32_t* labels, const int32_t* noise_marks, int width, int height) {
    if (image == nullptr || labels == nullptr || noise_marks == nullptr || width < 1 || height < 1) return;
    refine::fp::eraseNoise(image, labels, noise_marks, static_cast<size_t>(width) * static_cast<size_t>(height), width,
                           0, height - 1);
}
