// A plain reference of the false-positive pipeline: the same rules written the obvious way (a division
// per threshold, a std::vector stack, recomputed windows), for the engine to be compared with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "refine/engines/fp_filter_params.h"

namespace tqref {

// Clamps v to lo..hi and truncates toward zero in between; NaN, and anything at or below lo, gives
// lo. For example 2.7 with lo 0 and hi 10 gives 2.
inline int fpIndex(double v, int lo, int hi) {
    if (std::isnan(v) || v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

// Runs of identical depth along rows inside the window; the first run of a row starts one column left of
// the window; border stretches stop at the run's ends.
inline void fpEdgeBleed(std::vector<uint16_t>& img, int W, int H, const EdgeBleedNoiseParams& e) {
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    // x0 is at least 1, so the first run's start, x0 - 1, is always a column of the image. For
    // example W 640 with min_x_ratio 0.5 gives x0 321, and the first run starts at column 320.
    const int y0 = fpIndex(fh * e.min_y_ratio, 0, H);
    const int x0 = fpIndex(fw * e.min_x_ratio + 1.0f, 1, W);
    for (int y = y0; y < H && static_cast<float>(y) < fh * e.max_y_ratio; ++y) {
        int start = x0 - 1;
        int value = img[y * W + start];
        for (int x = x0; x < W && static_cast<float>(x) < fw * e.max_x_ratio; ++x) {
            const int v = img[y * W + x];
            // The pixel at x is not part of the run that ends here; it starts the next one.
            const bool ends = x == W - 1 || v != value || v == 0;
            if (!ends) continue;
            // A run qualifies when its depth is 1..max_depth and it spans at least bleed_num
            // pixels. For example a run of 10 with border_num 2 clears its positions 0, 1, 8 and
            // 9.
            if (value >= 1 && value <= e.max_depth && x - start >= e.bleed_num) {
                for (int i = start; i < x; ++i) {
                    const bool head = i - start < e.border_num;
                    const bool tail = x - 1 - i < e.border_num;
                    if (e.border_num == 0 || head || tail) img[y * W + i] = 0;
                }
            }
            // A zero also starts a run, but that run's value 0 never qualifies.
            start = x;
            value = v;
        }
    }
}

// A count of 2 reverses the pixel order and keeps W and H. A count of 1 or 3 rotates a quarter
// turn and swaps W and H. Any other count returns false and leaves img and the sizes untouched.
inline bool fpRotate(std::vector<uint16_t>& img, int& W, int& H, int turns) {
    std::vector<uint16_t> out(img.size());
    if (turns == 2) {
        for (size_t i = 0; i < img.size(); ++i) out[img.size() - 1 - i] = img[i];
        img = out;
        return true;
    }
    if (turns != 1 && turns != 3) return false;
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            // Clockwise: the left column becomes the top row, read bottom to top.
            const int nr = turns == 1 ? c : W - 1 - c;
            const int nc = turns == 1 ? H - 1 - r : r;
            // The rotated image is H pixels wide, so H is its row stride.
            out[nr * H + nc] = img[r * W + c];
        }
    }
    img = out;
    // fpReference relies on the swapped sizes for its later steps and for the rotation back.
    std::swap(W, H);
    return true;
}

// One pattern-ambiguity candidate: its label, pixel count, bounding box, integer mean depth and
// score.
struct FpDomain {
    int label, n, minX, maxX, minY, maxY, mean;
    float score;
};

// The whole pipeline on a copy; returns the engine's result code.
inline int fpReference(std::vector<uint16_t>& img, int W, int H, const FalsePositiveFilterParams& prm) {
    const FalsePositiveFilterParams p = prm;
    // Edge-bleed clearing runs before any rotation, so its ratios refer to the frame as given.
    if (p.edgeBleedFilterParams.is_edgeBleedFilter_enable == 1) fpEdgeBleed(img, W, H, p.edgeBleedFilterParams);
    const bool rot = p.is_rot_enable == 1;
    if (rot) fpRotate(img, W, H, p.clock_rot_90_times);

    const int N = W * H;
    const int inv = p.new_val;
    // label holds 0 for unvisited pixels and 1 for cleared speckle pixels. Otherwise it holds L,
    // the seed index + 2. noise and speckle are indexed by the seed index, L - 2. size is indexed
    // by L, hence N + 2 entries.
    std::vector<int> label(N, 0), noise(N, 0), size(N + 2, 0);
    std::vector<char> speckle(N, 0);
    std::vector<FpDomain> candidates;
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    const TextureSparsityNoiseParams t = p.textureSparsityFilterParams;
    const EdgeBleedNoiseParams eb = p.edgeBleedFilterParams;
    const GroundBelowNoiseParams g = p.groundBelowFilterParams;
    const BoxSelectedNoiseParams b = p.boxSelectedFilterParams;
    const PatternAmbiguityNoiseParams pa = p.patternAmbiguityFilterParams;
    // The join threshold of a depth comes from the 20 entries p.array[0..19], at bucket d / gap
    // capped at 19; a gap of 0 counts as 1. For example gap 500 and depth 1200 read p.array[2].
    auto thr = [&](int d) {
        const int gap = p.gap == 0 ? 1 : p.gap;
        return static_cast<int>(p.array[std::min(d / gap, 19)]);
    };

    for (int idx = 0; idx < N; ++idx) {
        if (img[idx] == inv) continue;
        // A seed is the first unvisited valid pixel in raster order, so it is the lowest index of
        // its component. The rest of a speckle is reached later in this scan and cleared here.
        if (label[idx] != 0) {
            if (label[idx] >= 2 && speckle[label[idx] - 2]) {
                img[idx] = static_cast<uint16_t>(inv);
                label[idx] = 1;
            }
            continue;
        }
        const int L = idx + 2;
        label[idx] = L;
        std::vector<int> stack{idx};
        long long sum = 0, join = 0;
        int n = 0, dmin = 65535, dmax = 0, minX = W - 1, minY = H - 1, maxX = 0, maxY = 0;
        int boundary = 0, invalid = 0, lower = 0, lowerOpen = 0, upperInv = 0, hJoin = 0, hEq = 0;
        while (!stack.empty()) {
            const int pi = stack.back();
            stack.pop_back();
            // The threshold comes from the popped pixel's depth, so a neighbour may join under a
            // threshold it would not pass from its own side.
            const int x = pi % W, y = pi / W, dp = img[pi], th = thr(dp);
            // Neighbour k is 0 below, 1 above, 2 right and 3 left; the counters below depend on
            // this order.
            const int nx[4] = {x, x, x + 1, x - 1};
            const int ny[4] = {y + 1, y - 1, y, y};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || nx[k] >= W || ny[k] < 0 || ny[k] >= H) continue;
                const int qi = ny[k] * W + nx[k];
                const int dq = img[qi];
                const int diff = std::abs(dp - dq);
                // Invalid neighbours count as boundary. One below also counts as an open lower
                // edge, and one above is tallied apart so A and B can leave it out.
                if (dq == inv) {
                    ++boundary;
                    ++invalid;
                    if (k == 0) ++lower, ++lowerOpen;
                    if (k == 1) ++upperInv;
                } else if (label[qi] == 0 && diff <= th) {
                    label[qi] = L;
                    stack.push_back(qi);
                    join += diff;
                    if (k >= 2) hJoin++, hEq += dq == dp;
                } else if (diff > th || label[qi] != L) {
                    ++boundary;
                    if (k == 0) {
                        ++lower;
                        if (dq - dp > th || dp - dq > 3 * th) ++lowerOpen;
                    }
                }
            }
            sum += dp;
            dmin = std::min(dmin, dp);
            dmax = std::max(dmax, dp);
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            ++n;
        }
        // Only the seed is cleared now; speckle[idx] makes the scan clear the component's other
        // pixels as it reaches them.
        if (n <= p.max_size) {
            speckle[idx] = 1;
            img[idx] = static_cast<uint16_t>(inv);
            label[idx] = 1;
            continue;
        }
        size[L] = n;
        const int M = static_cast<int>(sum / n);
        const int range = dmax - dmin;
        float S;
        // S is 100 over the mean join step, divided by the depth range relative to M. For example
        // n 100, join 200, range 50 and M 1000 give (100 / 2) / 0.05 = 1000. No joins, or a flat
        // component, gives 100000.
        if (join == 0 || range == 0) S = 100000.0f;
        else if (M == 0) S = 0.0f;
        else S = static_cast<float>((100.0 / (static_cast<float>(join) / n)) / (static_cast<float>(range) / M));
        float A = 0, B = 0;
        // A is the open share of the lower edge. B is 1 minus the invalid share of the boundary,
        // with above-invalid pixels left out of both counts. Both stay 0 when a divisor would be
        // 0.
        if (lower != 0 && boundary != upperInv) {
            A = static_cast<float>(lowerOpen) / lower;
            B = 1.0f - static_cast<float>(invalid - upperInv) / static_cast<float>(boundary - upperInv);
        }
        const float bw = static_cast<float>(maxX - minX), bh = static_cast<float>(maxY - minY);
        bool hit = false;
        // The filters are tried in the order texture, edge bleed, ground, box; the first hit skips
        // the rest.
        if (t.is_textureSparsityFilter_enable == 1) {
            const bool placed = (minX >= fw * t.min_x_ratio && minY >= fh * t.min_y_ratio &&
                                 maxX <= fw * t.max_x_ratio && maxY <= fh * t.max_y_ratio) ||
                                maxX < fw * t.max_x_ratio_extra;
            if (placed && bw < fw * t.max_w_ratio && bh < fh * t.max_h_ratio && n < t.max_size && M < t.max_depth) {
                // There are four tiers; any one with n below its size limit, A above its ratio and
                // B below its limit is a hit.
                for (int k = 0; k < 4 && !hit; ++k) {
                    hit = t.max_size * t.size_ratio[k] > n && A > t.ratio[k] && t.non_ratio[k] > B;
                }
            }
        }
        if (!hit && eb.is_edgeBleedFilter_enable == 1) {
            hit = hJoin != 0 && static_cast<float>(hEq) / hJoin > eb.couple_ratio;
        }
        if (!hit && g.is_groundBelowFilter_enable == 1 && n < g.max_size && minY > fh * g.min_y_ratio && g.fx != 0 &&
            g.fy != 0) {
            // The box centre is back-projected at depth M through cx, cy, fx and fy; a hit is a
            // point on the negative side of the plane a X + b Y + c Z + d.
            const float u = (minX + maxX) * 0.5f, v = (minY + maxY) * 0.5f, fm = static_cast<float>(M);
            const float X = (u - g.cx) * fm / g.fx, Y = (v - g.cy) * fm / g.fy;
            hit = X * g.coef_a + Y * g.coef_b + fm * g.coef_c + g.coef_d < 0;
        }
        if (!hit && b.is_boxSelectedFilter_enable == 1) {
            hit = n < b.max_size && minX > fw * b.min_x_ratio && maxX < fw * b.max_x_ratio && minY > fh * b.min_y_ratio &&
                  maxY < fh * b.max_y_ratio;
        }
        if (hit) {
            noise[idx] = L;
        } else if (pa.is_patternAmbiguityFilter_enable == 1 && minX >= fw * pa.min_x_ratio &&
                   minY >= fh * pa.min_y_ratio && maxX <= fw * pa.max_x_ratio && maxY <= fh * pa.max_y_ratio &&
                   M < pa.max_depth && n < pa.max_size && bw < fw * t.max_w_ratio && bh < fh * t.max_h_ratio) {
            // maxY picks one of 20 row bands of height H / 20, at least 1. For example H 480 and
            // maxY 300 give band 12.
            const int band = std::min(maxY / std::max(H / 20, 1), 19);
            if (S > pa.score_array[band]) candidates.push_back({L, n, minX, maxX, minY, maxY, M, S});
        }
    }

    // This runs after the scan, so label and size are final for every component.
    if (pa.is_patternAmbiguityFilter_enable == 1) {
        const int sx = fpIndex(pa.search_ratio * fw, 0, W), sy = fpIndex(pa.search_ratio * fh, 0, H);
        for (const FpDomain& c : candidates) {
            // Background is a pixel of another component larger than pa.max_size with depth
            // 1..max_bg_depth. Speckle pixels carry label 1 and never count.
            auto bg = [&](int q) {
                return label[q] >= 2 && label[q] != c.label && img[q] >= 1 && img[q] <= pa.max_bg_depth &&
                       size[label[q]] > pa.max_size;
            };
            // Walks from (x, y) by (dx, dy) while the limit test holds; true when the first background pixel
            // met lies at a similar depth.
            auto walk = [&](int x, int y, int dx, int dy, int last) {
                const int from = y * W + x;
                // last is an inclusive bound already clamped to the image; passing it with no
                // background met returns false.
                for (int s = 1;; ++s) {
                    const int qx = x + dx * s, qy = y + dy * s;
                    const int coord = dx != 0 ? qx : qy;
                    if ((dx + dy > 0 && coord > last) || (dx + dy < 0 && coord < last)) return false;
                    const int q = qy * W + qx;
                    if (!bg(q)) continue;
                    // bg requires img[q] >= 1, so the division is defined. For example 1000
                    // against 1050 gives 0.952, which is accepted with cont_ratio 0.1.
                    const float r = static_cast<float>(img[from]) / static_cast<float>(img[q]);
                    return 1.0 - pa.cont_ratio < r && r < 1.0 + pa.cont_ratio;
                }
            };
            auto of = [&](int x, int y) { return label[y * W + x] == c.label; };
            bool ok = false;
            // Each direction is searched only if the ones before it found nothing. Here, in each
            // column, the candidate's lowest pixel walks down up to sy pixels; the break limits
            // each column to one walk.
            for (int x = c.minX; x <= c.maxX && !ok; ++x)
                for (int y = c.maxY; y >= c.minY; --y)
                    if (of(x, y)) { ok = walk(x, y, 0, 1, std::min(H, y + sy) - 1); break; }
            // From each row's leftmost candidate pixel, walk left up to sx pixels.
            for (int y = c.minY; y <= c.maxY && !ok; ++y)
                for (int x = c.minX; x <= c.maxX; ++x)
                    if (of(x, y)) { ok = walk(x, y, -1, 0, std::max(x - sx + 1, 0)); break; }
            for (int y = c.minY; y <= c.maxY && !ok; ++y)
                for (int x = c.maxX; x >= c.minX; --x)
                    if (of(x, y)) { ok = walk(x, y, 1, 0, std::min(W, x + sx) - 1); break; }
            for (int x = c.minX; x <= c.maxX && !ok; ++x)
                for (int y = c.minY; y <= c.maxY; ++y)
                    if (of(x, y)) { ok = walk(x, y, 0, -1, std::max(y - sy + 1, 0)); break; }
            // A candidate with no background of similar depth in any of the four directions
            // becomes noise.
            if (!ok) noise[c.label - 2] = c.label;
        }
    }
    for (int i = 0; i < N; ++i) {
        // Noise pixels become 0, whatever new_val is.
        if (label[i] >= 2 && noise[label[i] - 2] >= 2) img[i] = 0;
    }
    // Turning by 4 - count undoes the first rotation. A count fpRotate rejects returns -1, with
    // the image left unrotated.
    if (rot) return fpRotate(img, W, H, 4 - p.clock_rot_90_times) ? 0 : -1;
    return 0;
}

}  // namespace tqref
