// Candidates and isolation of the disparity-outlier engine. A candidate (dubious domain) is small, inside
// a region of interest and of a plausible mean and contrast; it is isolated when rays cast from it in
// eight directions leave the image or end at a neighbouring domain across an isolating disparity step. A
// second pass also isolates candidates whose rays end at isolated neighbours of a similar value, so a
// cluster of outliers goes as a whole. Finally the pixels of isolated domains become 0.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "refine/engines/disp_outliers_stages.h"

namespace refine {
namespace outliers {

namespace {

// Ray directions in the order rays are cast.
constexpr int kRayCount = 8;
constexpr int kRayDx[kRayCount] = {0, 0, -1, 1, -1, 1, -1, 1};
constexpr int kRayDy[kRayCount] = {-1, 1, 0, 0, -1, -1, 1, 1};

// ROI corners are held in the range of the tables' 16-bit coordinates.
constexpr float kRoiLowest = -32768.0f;
constexpr float kRoiHighest = 32767.0f;

struct Point {
    int x;
    int y;
};

// The pixel disparity steps are measured from: the last pixel of the domain a ray crossed.
struct Reference {
    int x;
    int y;
    int value;
};

inline size_t indexOf(const LabelledImage& img, int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x);
}

inline bool inImage(const LabelledImage& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.width && y < img.height;
}

// One corner coordinate of an ROI in pixels: the fraction of the side, truncated. A NaN, infinite or huge
// fraction is held at 0 or the ends of the 16-bit range before the conversion, which it would overflow.
int roiBound(float fraction, int side) {
    const float v = fraction * static_cast<float>(side);
    if (!(v == v)) return 0;
    if (v >= kRoiHighest) return static_cast<int>(kRoiHighest);
    if (v <= kRoiLowest) return static_cast<int>(kRoiLowest);
    return static_cast<int>(v);
}

// True when the centre lies strictly inside one of the ROIs.
bool centreInAny(const std::vector<ROICoord>& rois, const Domain& d, const LabelledImage& img) {
    for (const ROICoord& r : rois) {
        if (roiBound(r.x_b, img.width) < d.x && d.x < roiBound(r.x_e, img.width) && roiBound(r.y_b, img.height) < d.y &&
            d.y < roiBound(r.y_e, img.height)) {
            return true;
        }
    }
    return false;
}

bool isFarCandidate(const Domain& d, const Params& params, const LabelledImage& img) {
    const auto& p = params.dub_far_params;
    const float w = static_cast<float>(img.width);
    const float h = static_cast<float>(img.height);
    return !p.roi_coords.empty() && centreInAny(p.roi_coords, d, img) && d.pixel_count <= p.max_pixel_count &&
           static_cast<float>(d.mean) >= p.min_disp_mean && static_cast<float>(d.max_y) <= h * p.max_y_ratio &&
           static_cast<float>(d.max_x - d.min_x) <= w * p.max_w_ratio &&
           static_cast<float>(d.max_y - d.min_y) <= h * p.max_h_ratio && d.contrast <= p.max_disp_contrast;
}

bool isNearCandidate(const Domain& d, const Params& params, const LabelledImage& img) {
    const auto& p = params.dub_near_params;
    if (p.roi_coords.empty() || !centreInAny(p.roi_coords, d, img)) return false;
    const bool big = !p.roi_coords_big_noise.empty() && centreInAny(p.roi_coords_big_noise, d, img);
    const int limit = big ? p.max_pixel_count_big_noise : p.max_pixel_count;
    return d.pixel_count <= limit && d.contrast <= p.max_disp_contrast && p.noise_interval.low <= d.mean &&
           d.mean <= p.noise_interval.high;
}

const Params::IsolateNoiseParams& isolationOf(Noise noise, const Params& params) {
    return noise == Noise::Far ? params.iso_far_params : params.iso_near_params;
}

// The disparity step from the reference to a neighbour's value: far noise stands above its neighbours,
// near noise below.
inline int stepOf(Noise noise, int reference, int value) {
    return noise == Noise::Far ? reference - value : value - reference;
}

bool isIsolatingStep(const std::vector<DiffInterval>& intervals, int step) {
    for (const DiffInterval& iv : intervals) {
        if (iv.low_diff < step && step < iv.high_diff) return true;
    }
    return false;
}

inline bool closeTo(Point q, const Reference& ref, int dist) {
    return std::abs(q.x - ref.x) < dist && std::abs(q.y - ref.y) < dist;
}

// Where rays of a first pass start: the centre when it belongs to the domain, else the nearest domain
// pixel on the centre's row to the right, to the left, then on its column below, above; the centre when
// none is found.
Point anchorOf(const LabelledImage& img, const Domain& d) {
    const int cx = d.x;
    const int cy = d.y;
    auto ours = [&](int x, int y) { return img.labels[indexOf(img, x, y)] == d.label; };
    if (ours(cx, cy)) return {cx, cy};
    for (int x = cx + 1; x < img.width; ++x) {
        if (ours(x, cy)) return {x, cy};
    }
    for (int x = cx - 1; x >= 0; --x) {
        if (ours(x, cy)) return {x, cy};
    }
    for (int y = cy + 1; y < img.height; ++y) {
        if (ours(cx, y)) return {cx, y};
    }
    for (int y = cy - 1; y >= 0; --y) {
        if (ours(cx, y)) return {cx, y};
    }
    return {cx, cy};
}

// Walks a ray from `from` through unlabelled pixels, erased speckles and pixels of the domain (each of
// which becomes the reference) to the first pixel of another domain, returned in q; false when the ray
// leaves the image first.
bool castRay(const LabelledImage& img, Point from, int ray, int32_t label, Reference& ref, Point& q) {
    int x = from.x;
    int y = from.y;
    for (;;) {
        x += kRayDx[ray];
        y += kRayDy[ray];
        if (!inImage(img, x, y)) return false;
        const size_t i = indexOf(img, x, y);
        const int32_t seen = img.labels[i];
        if (seen == label) {
            ref = {x, y, img.image[i]};
        } else if (seen >= kFirstDomainLabel) {
            q = {x, y};
            return true;
        }
    }
}

}  // namespace

void findIsolated(Noise noise, const LabelledImage& img, const DomainSeeds& seeds, const Domain* domains,
                  Domain* dubious, Domain* isolated, const Params& params) {
    const auto& iso = isolationOf(noise, params);
    const int dist = iso.isolate_neighbor_dist;
    seeds.forEach(img.labels, img.pixels(), [&](size_t i) {
        const Domain& d = domains[i];
        if (!isPresent(d) || !inImage(img, d.x, d.y)) return;
        const bool candidate = noise == Noise::Far ? isFarCandidate(d, params, img) : isNearCandidate(d, params, img);
        if (!candidate) return;
        dubious[i] = d;
        if (iso.isolate_diff_intervals.empty()) return;
        const Point anchor = anchorOf(img, d);
        // The reference is set once: each ray starts at the anchor, but measures from the last domain pixel
        // any earlier ray crossed.
        Reference ref{anchor.x, anchor.y, img.image[indexOf(img, anchor.x, anchor.y)]};
        int isolating = 0;
        bool stepFound = false;
        for (int ray = 0; ray < kRayCount; ++ray) {
            Point q{};
            if (!castRay(img, anchor, ray, d.label, ref, q)) {
                ++isolating;
                continue;
            }
            const int value = img.image[indexOf(img, q.x, q.y)];
            if (closeTo(q, ref, dist) && isIsolatingStep(iso.isolate_diff_intervals, stepOf(noise, ref.value, value))) {
                ++isolating;
                stepFound = true;
            }
        }
        if (stepFound && isolating >= iso.isolate_direction_num) {
            isolated[i] = d;
            isolated[i].x = static_cast<int16_t>(anchor.x);
            isolated[i].y = static_cast<int16_t>(anchor.y);
        }
    });
}

void replenishIsolated(Noise noise, const LabelledImage& img, const DomainSeeds& seeds, const Domain* dubious,
                       Domain* isolated, const Params& params) {
    const auto& iso = isolationOf(noise, params);
    const int dist = iso.isolate_neighbor_dist;
    const int distSecond = iso.isolate_neighbor_dist_second;
    const int diffMax = iso.isolate_diff_max;
    const size_t pixels = img.pixels();
    seeds.forEach(img.labels, pixels, [&](size_t i) {
        const Domain& d = dubious[i];
        if (!isPresent(d) || isPresent(isolated[i]) || !inImage(img, d.x, d.y)) return;
        const Point start{d.x, d.y};
        Reference ref{start.x, start.y, img.image[indexOf(img, start.x, start.y)]};
        int leaving = 0;    // rays that left the image or reached an isolated neighbour
        int isolating = 0;  // rays that met an isolating step or an isolated neighbour
        for (int ray = 0; ray < kRayCount; ++ray) {
            Point q{};
            if (!castRay(img, start, ray, d.label, ref, q)) {
                ++leaving;
                continue;
            }
            const size_t qi = indexOf(img, q.x, q.y);
            const int value = img.image[qi];
            if (closeTo(q, ref, dist) && isIsolatingStep(iso.isolate_diff_intervals, stepOf(noise, ref.value, value))) {
                ++isolating;
                continue;
            }
            const size_t j = static_cast<size_t>(img.labels[qi] - kFirstDomainLabel);
            if (j >= pixels) continue;
            // Isolated entries added earlier in this pass count too.
            const Domain& neighbour = isolated[j];
            if (isPresent(neighbour) && std::abs(neighbour.x - start.x) < distSecond &&
                std::abs(neighbour.y - start.y) < distSecond && std::abs(ref.value - value) < diffMax) {
                ++leaving;
                ++isolating;
            }
        }
        if (leaving >= iso.isolate_direction_num && isolating >= 1) isolated[i] = d;
    });
}

void eraseIsolated(uint16_t* image, const int32_t* labels, const Domain* farIsolated, const Domain* nearIsolated,
                   size_t pixels) {
    // Neighbouring pixels mostly share a domain: its verdict is looked up once per run of them.
    int32_t lastLabel = -1;
    bool erase = false;
    for (size_t i = 0; i < pixels; ++i) {
        const int32_t label = labels[i];
        if (label < kFirstDomainLabel) continue;
        if (label != lastLabel) {
            const size_t j = static_cast<size_t>(label - kFirstDomainLabel);
            erase = j < pixels && (isPresent(farIsolated[j]) || isPresent(nearIsolated[j]));
            lastLabel = label;
        }
        if (erase) image[i] = 0;
    }
}

}  // namespace outliers
}  // namespace refine

namespace {

using namespace refine::outliers;

bool passArgumentsFit(const int32_t* labels, const uint16_t* image, const Domain* a, const Domain* b, const Domain* c,
                      int width, int height) {
    return labels != nullptr && image != nullptr && a != nullptr && b != nullptr && c != nullptr &&
           sidesFit(width, height);
}

}  // namespace

void findDubiousAndIsolatedDomain(const int32_t* labels, const uint16_t* image, const DomainCharacter_farnoise* domains,
                                  DomainCharacter_farnoise* dubious, DomainCharacter_farnoise* isolated,
                                  const DispOutliersFilterParams& params, int width, int height) noexcept {
    if (passArgumentsFit(labels, image, domains, dubious, isolated, width, height)) {
        findIsolated(Noise::Far, {labels, image, width, height}, DomainSeeds{}, domains, dubious, isolated, params);
    }
}

void findNearDubiousAndIsolatedDomain(const int32_t* labels, const uint16_t* image,
                                      const DomainCharacter_farnoise* domains, DomainCharacter_farnoise* dubious,
                                      DomainCharacter_farnoise* isolated, const DispOutliersFilterParams& params,
                                      int width, int height) noexcept {
    if (passArgumentsFit(labels, image, domains, dubious, isolated, width, height)) {
        findIsolated(Noise::Near, {labels, image, width, height}, DomainSeeds{}, domains, dubious, isolated, params);
    }
}

void replenishIsolatedDomain(const int32_t* labels, const uint16_t* image, const DomainCharacter_farnoise* domains,
                             const DomainCharacter_farnoise* dubious, DomainCharacter_farnoise* isolated,
                             const DispOutliersFilterParams& params, int width, int height) noexcept {
    if (passArgumentsFit(labels, image, domains, dubious, isolated, width, height)) {
        replenishIsolated(Noise::Far, {labels, image, width, height}, DomainSeeds{}, dubious, isolated, params);
    }
}

void replenishNearIsolatedDomain(const int32_t* labels, const uint16_t* image, const DomainCharacter_farnoise* domains,
                                 const DomainCharacter_farnoise* dubious, DomainCharacter_farnoise* isolated,
                                 const DispOutliersFilterParams& params, int width, int height) noexcept {
    if (passArgumentsFit(labels, image, domains, dubious, isolated, width, height)) {
        replenishIsolated(Noise::Near, {labels, image, width, height}, DomainSeeds{}, dubious, isolated, params);
    }
}

void genFilteredImage_farnoise(uint16_t* image, const int32_t* labels, const DomainCharacter_farnoise* far_isolated,
                               const DomainCharacter_farnoise* near_isolated, int width, int height) noexcept {
    if (image != nullptr && labels != nullptr && far_isolated != nullptr && near_isolated != nullptr &&
        sidesFit(width, height)) {
        eraseIsolated(image, labels, far_isolated, near_isolated, static_cast<size_t>(width) * height);
    }
}
