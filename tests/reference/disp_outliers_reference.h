// Plain reference of the disparity-outlier engine, written from its rules one step at a time: five full
// tables cleared before every run, every index visited in every pass, the anchor found by the four
// searches in their written order (a later hit replacing an earlier one), and each ray measured from the
// reference the earlier rays left behind. Slow and obviously faithful; the tests compare the engine with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "refine/engines/disp_outliers_params.h"

namespace tqref {

// Record of one connected domain. x and y hold its rounded centroid, or its anchor when stored in
// a far or near isolated table, and contrast is (max - min) / mean.
struct OutlierDomain {
    int x = 0, y = 0;
    int label = 0;  // present when 2 or more
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    int count = 0;
    int mean = 0;
    float contrast = 0.0f;
};

// labels holds 0 for pixels never labelled, 1 for removed speckles and seed index + 2 for domains.
// Each table is indexed by seed pixel, so a pixel labelled l finds its domain at index l - 2.
struct OutlierRun {
    std::vector<uint16_t> image;
    std::vector<int> labels;
    std::vector<OutlierDomain> domains, farDubious, farIsolated, nearDubious, nearIsolated;
};

namespace detail {

// Takes the fraction of the side and truncates it. NaN gives 0, and values are clamped to the
// 16-bit signed range; 0.25 of 640 gives 160.
inline int roiCorner(float fraction, int side) {
    const float v = fraction * static_cast<float>(side);
    if (std::isnan(v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<int>(v);
}

inline bool inRoi(const std::vector<ROICoord>& rois, int x, int y, int w, int h) {
    for (const ROICoord& r : rois) {
        const int xb = roiCorner(r.x_b, w), yb = roiCorner(r.y_b, h);
        const int xe = roiCorner(r.x_e, w), ye = roiCorner(r.y_e, h);
        // The bounds are strict: a point on a region's edge is outside it.
        if (xb < x && x < xe && yb < y && y < ye) return true;
    }
    return false;
}

inline bool inIntervals(const std::vector<DiffInterval>& intervals, float step) {
    for (const DiffInterval& iv : intervals) {
        // Also strict: a step equal to low_diff or high_diff is not counted.
        if (static_cast<float>(iv.low_diff) < step && step < static_cast<float>(iv.high_diff)) return true;
    }
    return false;
}

// Ray directions: up, down, left, right, then the four diagonals.
constexpr int kDx[8] = {0, 0, -1, 1, -1, 1, -1, 1};
constexpr int kDy[8] = {-1, 1, 0, 0, -1, -1, 1, 1};

struct Ctx {
    OutlierRun& run;
    int w, h;
    int label(int x, int y) const { return run.labels[static_cast<size_t>(y) * w + x]; }
    int value(int x, int y) const { return run.image[static_cast<size_t>(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Scans in raster order; each unlabelled pixel not equal to new_val seeds a 4-connected flood
// fill. All members of a domain lie after its seed in raster order, since an earlier member would
// have seeded it, so a speckle's later pixels are cleared as the scan reaches them.
inline void segment(Ctx& c, const DispOutliersFilterParams& p) {
    const int w = c.w, h = c.h;
    std::vector<uint8_t> speckle(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (c.run.image[i] == p.spec_params.new_val) continue;
            if (c.run.labels[i] != 0) {
                if (c.run.labels[i] >= 2 && speckle[c.run.labels[i] - 2]) {
                    c.run.image[i] = p.spec_params.new_val;
                    c.run.labels[i] = 1;
                }
                continue;
            }
            const int label = static_cast<int>(i) + 2;
            c.run.labels[i] = label;
            std::vector<std::pair<int, int>> todo{{x, y}};
            long long count = 0, sum = 0, sx = 0, sy = 0;
            int mn = 65535, mx = 0, minX = w - 1, minY = h - 1, maxX = 0, maxY = 0;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                const int v = c.value(px, py);
                ++count;
                sum += v;
                sx += px;
                sy += py;
                mn = std::min(mn, v);
                mx = std::max(mx, v);
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
                const int nx[4] = {px, px, px + 1, px - 1};
                const int ny[4] = {py + 1, py - 1, py, py};
                for (int k = 0; k < 4; ++k) {
                    if (!c.inside(nx[k], ny[k])) continue;
                    const size_t ni = static_cast<size_t>(ny[k]) * w + nx[k];
                    const int nv = c.run.image[ni];
                    if (c.run.labels[ni] == 0 && nv != p.spec_params.new_val &&
                        std::abs(nv - v) <= p.spec_params.max_diff) {
                        c.run.labels[ni] = label;
                        todo.push_back({nx[k], ny[k]});
                    }
                }
            }
            // Only the seed is cleared now; the speckle flag clears the rest when the scan reaches
            // them.
            if (count <= p.spec_params.max_speckle_size) {
                speckle[i] = 1;
                c.run.image[i] = p.spec_params.new_val;
                c.run.labels[i] = 1;
                continue;
            }
            OutlierDomain& d = c.run.domains[i];
            // The rounded centroid can fall outside the domain for a ring or curved shape, which
            // anchor() handles.
            d.x = static_cast<int>(std::lround(static_cast<double>(sx) / static_cast<double>(count)));
            d.y = static_cast<int>(std::lround(static_cast<double>(sy) / static_cast<double>(count)));
            d.label = label;
            d.minX = minX;
            d.maxX = maxX;
            d.minY = minY;
            d.maxY = maxY;
            d.count = static_cast<int>(count);
            // The mean is an integer, truncated: a sum of 7 over 2 pixels gives 3.
            d.mean = static_cast<int>(sum / count);
            // A flat domain has no contrast; a spread over a zero mean is infinite.
            d.contrast = mx == mn ? 0.0f
                                  : (d.mean == 0 ? std::numeric_limits<float>::infinity()
                                                 : static_cast<float>(mx - mn) / static_cast<float>(d.mean));
        }
    }
}

// Searches in the written order; each hit replaces the result of the searches before it.
inline std::pair<int, int> anchor(const Ctx& c, const OutlierDomain& d) {
    // The centroid is kept when it carries the label. Otherwise the last of up, down, left and
    // right to find a pixel of the domain gives the anchor; with no hit, the centroid is returned.
    if (c.label(d.x, d.y) == d.label) return {d.x, d.y};
    std::pair<int, int> found{d.x, d.y};
    const int steps = std::max(c.w, c.h);
    const int dirs[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& dir : dirs) {
        for (int k = 1; k <= steps; ++k) {
            const int x = d.x + dir[0] * k, y = d.y + dir[1] * k;
            if (!c.inside(x, y)) break;
            if (c.label(x, y) == d.label) {
                found = {x, y};
                break;
            }
        }
    }
    return found;
}

// Runs for the far or the near side per call. A domain passing every size, place and value test is
// copied into the dubious table. When step intervals are configured, eight rays from its anchor
// count edge exits and qualifying steps to decide isolation.
inline void firstPass(Ctx& c, const DispOutliersFilterParams& p, bool far) {
    auto& dubious = far ? c.run.farDubious : c.run.nearDubious;
    auto& isolated = far ? c.run.farIsolated : c.run.nearIsolated;
    const auto& iso = far ? p.iso_far_params : p.iso_near_params;
    for (size_t i = 0; i < c.run.domains.size(); ++i) {
        const OutlierDomain& d = c.run.domains[i];
        if (d.label < 2) continue;
        bool isDubious;
        if (far) {
            const auto& q = p.dub_far_params;
            isDubious = !q.roi_coords.empty() && inRoi(q.roi_coords, d.x, d.y, c.w, c.h) &&
                        d.count <= q.max_pixel_count && static_cast<float>(d.mean) >= q.min_disp_mean &&
                        static_cast<float>(d.maxY) <= static_cast<float>(c.h) * q.max_y_ratio &&
                        static_cast<float>(d.maxX - d.minX) <= static_cast<float>(c.w) * q.max_w_ratio &&
                        static_cast<float>(d.maxY - d.minY) <= static_cast<float>(c.h) * q.max_h_ratio &&
                        d.contrast <= q.max_disp_contrast;
        } else {
            const auto& q = p.dub_near_params;
            // A centre inside the big-noise regions is held to the big-noise pixel limit instead.
            const bool big = !q.roi_coords_big_noise.empty() && inRoi(q.roi_coords_big_noise, d.x, d.y, c.w, c.h);
            isDubious = !q.roi_coords.empty() && inRoi(q.roi_coords, d.x, d.y, c.w, c.h) &&
                        d.count <= (big ? q.max_pixel_count_big_noise : q.max_pixel_count) &&
                        d.contrast <= q.max_disp_contrast && q.noise_interval.low <= d.mean &&
                        d.mean <= q.noise_interval.high;
        }
        if (!isDubious) continue;
        dubious[i] = d;
        if (iso.isolate_diff_intervals.empty()) continue;
        const auto [ax, ay] = anchor(c, d);
        int refX = ax, refY = ay, refV = c.value(ax, ay);  // set once, before the rays
        int rays = 0;
        bool stepFound = false;
        for (int r = 0; r < 8; ++r) {
            int x = ax, y = ay;
            while (true) {
                x += kDx[r];
                y += kDy[r];
                // A ray that leaves the image counts as a direction.
                if (!c.inside(x, y)) {
                    ++rays;
                    break;
                }
                const int l = c.label(x, y);
                if (l == d.label) {
                    refX = x;
                    refY = y;
                    refV = c.value(x, y);
                }
                // Step sign: far takes the reference minus the neighbour, near the reverse. Far
                // with reference 300 and neighbour 250 gives 50, which counts when some interval
                // has low < 50 < high.
                if (l >= 2 && std::abs(x - refX) < iso.isolate_neighbor_dist &&
                    std::abs(y - refY) < iso.isolate_neighbor_dist) {
                    const float step =
                        far ? static_cast<float>(refV - c.value(x, y)) : static_cast<float>(c.value(x, y) - refV);
                    if (inIntervals(iso.isolate_diff_intervals, step)) {
                        ++rays;
                        stepFound = true;
                    }
                }
                // The ray stops at the first pixel of another domain; pixels labelled 0 or 1 are
                // passed through.
                if (l >= 2 && l != d.label) break;
            }
        }
        // Isolation needs at least one step hit, and edge exits plus hits must reach the direction
        // count. The record stores the anchor as its position.
        if (stepFound && rays >= iso.isolate_direction_num) {
            isolated[i] = d;
            isolated[i].x = ax;
            isolated[i].y = ay;
        }
    }
}

// Revisits dubious domains not yet isolated, casting rays from the centroid. Each ray ends at the
// first pixel of another domain, where a qualifying step adds to c2. Otherwise, a nearby neighbour
// that is already isolated (measured by its stored position) and has a small value gap adds to
// both. Domains isolated earlier in this loop count as neighbours for later ones.
inline void secondPass(Ctx& c, const DispOutliersFilterParams& p, bool far) {
    const auto& dubious = far ? c.run.farDubious : c.run.nearDubious;
    auto& isolated = far ? c.run.farIsolated : c.run.nearIsolated;
    const auto& iso = far ? p.iso_far_params : p.iso_near_params;
    for (size_t i = 0; i < dubious.size(); ++i) {
        const OutlierDomain& d = dubious[i];
        if (d.label < 2 || isolated[i].label >= 2) continue;
        const int sx = d.x, sy = d.y;
        // Unlike the first pass, which starts from the anchor, the reference starts at the
        // centroid's value.
        int refX = sx, refY = sy, refV = c.value(sx, sy);
        int c1 = 0, c2 = 0;
        for (int r = 0; r < 8; ++r) {
            int x = sx, y = sy;
            while (true) {
                x += kDx[r];
                y += kDy[r];
                if (!c.inside(x, y)) {
                    ++c1;
                    break;
                }
                const int l = c.label(x, y);
                if (l == d.label) {
                    refX = x;
                    refY = y;
                    refV = c.value(x, y);
                    continue;
                }
                // Unlabelled and speckle pixels do not end the ray.
                if (l < 2) continue;
                const int v = c.value(x, y);
                const float step = far ? static_cast<float>(refV - v) : static_cast<float>(v - refV);
                if (std::abs(x - refX) < iso.isolate_neighbor_dist && std::abs(y - refY) < iso.isolate_neighbor_dist &&
                    !iso.isolate_diff_intervals.empty() && inIntervals(iso.isolate_diff_intervals, step)) {
                    ++c2;
                } else {
                    const OutlierDomain& n = isolated[l - 2];
                    if (n.label >= 2 && std::abs(n.x - sx) < iso.isolate_neighbor_dist_second &&
                        std::abs(n.y - sy) < iso.isolate_neighbor_dist_second &&
                        std::abs(refV - v) < iso.isolate_diff_max) {
                        ++c1;
                        ++c2;
                    }
                }
                break;
            }
        }
        // Edge exits plus isolated-neighbour hits must reach the direction count, with at least
        // one step or neighbour hit. The record keeps the centroid.
        if (c1 >= iso.isolate_direction_num && c2 >= 1) isolated[i] = d;
    }
}

}  // namespace detail

// One engine run on a copy of the image, with every table it leaves behind.
inline OutlierRun dispOutliersRun(const std::vector<uint16_t>& image, int width, int height,
                                  const DispOutliersFilterParams& p) {
    // Far tables are filled before near ones, and each first pass runs before its second; the two
    // sides share only the segmented image and labels. At the end, every pixel of a domain
    // isolated on either side becomes 0, while speckles keep new_val.
    const size_t n = static_cast<size_t>(width) * height;
    OutlierRun run{image,
                   std::vector<int>(n, 0),
                   std::vector<OutlierDomain>(n),
                   std::vector<OutlierDomain>(n),
                   std::vector<OutlierDomain>(n),
                   std::vector<OutlierDomain>(n),
                   std::vector<OutlierDomain>(n)};
    detail::Ctx c{run, width, height};
    detail::segment(c, p);
    detail::firstPass(c, p, true);
    detail::secondPass(c, p, true);
    detail::firstPass(c, p, false);
    detail::secondPass(c, p, false);
    for (size_t i = 0; i < n; ++i) {
        const int l = run.labels[i];
        if (l >= 2 && (run.farIsolated[l - 2].label >= 2 || run.nearIsolated[l - 2].label >= 2)) run.image[i] = 0;
    }
    return run;
}

// Returns only the cleaned image, for tests that need no tables.
inline std::vector<uint16_t> dispOutliers(const std::vector<uint16_t>& image, int width, int height,
                                          const DispOutliersFilterParams& p) {
    return dispOutliersRun(image, width, height, p).image;
}

}  // namespace tqref
