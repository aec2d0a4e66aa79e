// What the disparity-outlier engine's stages share inside librefine: the size rule, the list of domain
// seeds one run passes from stage to stage, and the stages themselves in the form do_filter_impl drives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "refine/engines/disp_outliers_engine.h"

namespace refine {
namespace outliers {

using Domain = DomainCharacter_farnoise;
using Params = DispOutliersFilterParams;

// Labels of erased speckles and of the first domain; a label of at least kFirstDomainLabel names the
// domain seeded at raster index label - kFirstDomainLabel.
constexpr int32_t kSpeckleLabel = 1;
constexpr int32_t kFirstDomainLabel = 2;

inline bool isPresent(const Domain& entry) {
    return entry.label >= kFirstDomainLabel;
}

// Sides the packed coordinates and 16-bit table fields hold.
inline bool sidesFit(int width, int height) {
    return width >= 1 && height >= 1 && width <= kDispOutliersMaxSide && height <= kDispOutliersMaxSide;
}

// The seed indices of a run's domains in ascending order. Segmentation lists them at the end of the
// work area's stack (last seed first); without a list every pixel whose label names itself is a seed.
struct DomainSeeds {
    const uint32_t* list = nullptr;  // `count` seeds, descending
    size_t count = 0;

    template <class Visit>
    void forEach(const int32_t* labels, size_t pixels, Visit&& visit) const {
        if (list != nullptr) {
            for (size_t k = count; k-- > 0;) visit(static_cast<size_t>(list[k]));
            return;
        }
        for (size_t i = 0; i < pixels; ++i) {
            if (labels[i] == static_cast<int32_t>(i) + kFirstDomainLabel) visit(i);
        }
    }
};

// The image and its label map as the passes read them.
struct LabelledImage {
    const int32_t* labels;
    const uint16_t* image;
    int width;
    int height;

    size_t pixels() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
};

// Segmentation on a stack of width x height int32 and as many speckle flags. Returns the seeds of the
// domains found, listed at the end of the stack.
DomainSeeds segmentDomains(uint16_t* image, uint32_t* stack, uint8_t* flags, const Params& params, Domain* domains,
                           int32_t* labels, int width, int height);

// Which noise a pass looks for: far noise stands above its surroundings, near noise below.
enum class Noise { Far, Near };

void findIsolated(Noise noise, const LabelledImage& img, const DomainSeeds& seeds, const Domain* domains,
                  Domain* dubious, Domain* isolated, const Params& params);
void replenishIsolated(Noise noise, const LabelledImage& img, const DomainSeeds& seeds, const Domain* dubious,
                       Domain* isolated, const Params& params);
void eraseIsolated(uint16_t* image, const int32_t* labels, const Domain* farIsolated, const Domain* nearIsolated,
                   size_t pixels);

}  // namespace outliers
}  // namespace refine
