// Segmentation of the depth image into domains and their classification by the rules of the record.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "refine/engines/fp_engine_internal.h"

namespace refine {
namespace fp {

namespace {

// What the flood fill learns about one domain.
struct DomainStats {
    int64_t depthSum = 0;
    int64_t joinSum = 0;
    int count = 0;
    int minDepth = 65535;
    int maxDepth = 0;
    int minX, maxX, minY, maxY;
    int boundary = 0;      // neighbours that are invalid, too far in depth or of another domain
    int invalid = 0;       // invalid neighbours
    int lower = 0;         // boundary neighbours below
    int lowerOpen = 0;     // of those, invalid or stepping clearly away
    int upperInvalid = 0;  // invalid neighbours above
    int hJoin = 0;         // joins to the right or left
    int hEqual = 0;        // of those, to an equal depth
};

enum class Side { Below, Above, Right, Left };

// Grows the domain of the seed at raster index `seed` with a depth-first fill over the preallocated
// stack, labelling every pixel it joins, and gathers the domain's statistics. The counters live in
// locals rather than in the result, so stores to the label and stack buffers cannot force them through
// memory on every neighbour.
DomainStats fillDomain(const uint16_t* image, int32_t* labels, int32_t* stack, size_t seed, int32_t label, int width,
                       int height, int invalidValue, const uint16_t* thresholdByDepth) {
    int64_t depthSum = 0, joinSum = 0;
    int count = 0, minDepth = 65535, maxDepth = 0;
    int minX = width - 1, maxX = 0, minY = height - 1, maxY = 0;
    int boundary = 0, invalid = 0, lower = 0, lowerOpen = 0, upperInvalid = 0, hJoin = 0, hEqual = 0;
    const int seedY = static_cast<int>(seed / static_cast<size_t>(width));
    const int seedX = static_cast<int>(seed - static_cast<size_t>(seedY) * width);
    stack[0] = seedX | (seedY << 16);
    size_t top = 1;
    while (top > 0) {
        const int32_t packed = stack[--top];
        const int px = packed & 0xffff;
        const int py = packed >> 16;
        const size_t pi = static_cast<size_t>(py) * width + px;
        const int dp = image[pi];
        const int thr = thresholdByDepth[dp];
        // Neighbours below, above, right, left: the fill order, which the statistics depend on.
        auto visit = [&](size_t qi, int qx, int qy, Side side) {
            const int dq = image[qi];
            if (dq == invalidValue) {
                ++boundary;
                ++invalid;
                if (side == Side::Below) {
                    ++lower;
                    ++lowerOpen;
                } else if (side == Side::Above) {
                    ++upperInvalid;
                }
                return;
            }
            const int diff = std::abs(dp - dq);
            const int32_t ql = labels[qi];
            if (ql == 0 && diff <= thr) {
                labels[qi] = label;
                stack[top++] = qx | (qy << 16);
                joinSum += diff;
                if (side == Side::Right || side == Side::Left) {
                    ++hJoin;
                    hEqual += dq == dp;
                }
            } else if (diff > thr || ql != label) {
                ++boundary;
                if (side == Side::Below) {
                    ++lower;
                    lowerOpen += (dq - dp > thr) | (dp - dq > 3 * thr);
                }
            }
        };
        if (py + 1 < height) visit(pi + width, px, py + 1, Side::Below);
        if (py > 0) visit(pi - width, px, py - 1, Side::Above);
        if (px + 1 < width) visit(pi + 1, px + 1, py, Side::Right);
        if (px > 0) visit(pi - 1, px - 1, py, Side::Left);
        depthSum += dp;
        minDepth = std::min(minDepth, dp);
        maxDepth = std::max(maxDepth, dp);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
        ++count;
    }
    DomainStats s;
    s.depthSum = depthSum;
    s.joinSum = joinSum;
    s.count = count;
    s.minDepth = minDepth;
    s.maxDepth = maxDepth;
    s.minX = minX;
    s.maxX = maxX;
    s.minY = minY;
    s.maxY = maxY;
    s.boundary = boundary;
    s.invalid = invalid;
    s.lower = lower;
    s.lowerOpen = lowerOpen;
    s.upperInvalid = upperInvalid;
    s.hJoin = hJoin;
    s.hEqual = hEqual;
    return s;
}

// The rule inputs derived from the statistics.
struct DomainShape {
    int mean;
    float score;      // smoothness: high for even surfaces of little depth spread
    float openRatio;  // share of the lower boundary that is open
    float validRatio;  // share of the boundary (the top aside) that is valid
};

DomainShape shapeOf(const DomainStats& s) {
    DomainShape shape;
    shape.mean = static_cast<int>(s.depthSum / s.count);
    const int range = s.maxDepth - s.minDepth;
    if (s.joinSum == 0 || range == 0) {
        shape.score = 100000.0f;
    } else if (shape.mean == 0) {
        // A zero mean makes the spread unbounded against it: the least smooth score, not a division by 0.
        shape.score = 0.0f;
    } else {
        const float joinPerPixel = static_cast<float>(s.joinSum) / static_cast<float>(s.count);
        const float spread = static_cast<float>(range) / static_cast<float>(shape.mean);
        shape.score = static_cast<float>((100.0 / joinPerPixel) / spread);
    }
    if (s.lower == 0 || s.boundary == s.upperInvalid) {
        shape.openRatio = 0.0f;
        shape.validRatio = 0.0f;
    } else {
        shape.openRatio = static_cast<float>(s.lowerOpen) / static_cast<float>(s.lower);
        shape.validRatio = 1.0f - static_cast<float>(s.invalid - s.upperInvalid) /
                                      static_cast<float>(s.boundary - s.upperInvalid);
    }
    return shape;
}

bool inWindow(const DomainStats& s, float w, float h, float minX, float maxX, float minY, float maxY) {
    return s.minX >= w * minX && s.minY >= h * minY && s.maxX <= w * maxX && s.maxY <= h * maxY;
}

bool smallBox(const DomainStats& s, float w, float h, const TextureSparsityNoiseParams& t) {
    return static_cast<float>(s.maxX - s.minX) < w * t.max_w_ratio &&
           static_cast<float>(s.maxY - s.minY) < h * t.max_h_ratio;
}

bool textureSparse(const DomainStats& s, const DomainShape& shape, float w, float h,
                   const TextureSparsityNoiseParams& t) {
    const bool placed = inWindow(s, w, h, t.min_x_ratio, t.max_x_ratio, t.min_y_ratio, t.max_y_ratio) ||
                        s.maxX < w * t.max_x_ratio_extra;
    if (!placed || !smallBox(s, w, h, t) || s.count >= t.max_size || shape.mean >= t.max_depth) return false;
    for (int k = 0; k < 4; ++k) {
        const float tierSize = static_cast<float>(t.max_size) * t.size_ratio[k];
        if (tierSize > static_cast<float>(s.count) && shape.openRatio > t.ratio[k] &&
            t.non_ratio[k] > shape.validRatio) {
            return true;
        }
    }
    return false;
}

bool edgeCoupled(const DomainStats& s, const EdgeBleedNoiseParams& e) {
    return s.hJoin != 0 && static_cast<float>(s.hEqual) / static_cast<float>(s.hJoin) > e.couple_ratio;
}

bool belowGround(const DomainStats& s, const DomainShape& shape, float h, const GroundBelowNoiseParams& g) {
    if (s.count >= g.max_size || !(s.minY > h * g.min_y_ratio)) return false;
    const float fx = g.fx;
    const float fy = g.fy;
    // Without focal lengths no point back-projects; the rule cannot judge the domain.
    if (fx == 0.0f || fy == 0.0f) return false;
    const float mean = static_cast<float>(shape.mean);
    const float u = static_cast<float>(s.minX + s.maxX) * 0.5f;
    const float v = static_cast<float>(s.minY + s.maxY) * 0.5f;
    const float x = (u - g.cx) * mean / fx;
    const float y = (v - g.cy) * mean / fy;
    return x * g.coef_a + y * g.coef_b + mean * g.coef_c + g.coef_d < 0.0f;
}

bool boxSelected(const DomainStats& s, float w, float h, const BoxSelectedNoiseParams& b) {
    return s.count < b.max_size && s.minX > w * b.min_x_ratio && s.maxX < w * b.max_x_ratio &&
           s.minY > h * b.min_y_ratio && s.maxY < h * b.max_y_ratio;
}

bool patternCandidate(const DomainStats& s, const DomainShape& shape, float w, float h, int height,
                      const FalsePositiveFilterParams& p, const uint16_t* scoreTable, int scoreLength) {
    const PatternAmbiguityNoiseParams& a = p.patternAmbiguityFilterParams;
    if (!inWindow(s, w, h, a.min_x_ratio, a.max_x_ratio, a.min_y_ratio, a.max_y_ratio)) return false;
    if (shape.mean >= a.max_depth || s.count >= a.max_size || !smallBox(s, w, h, p.textureSparsityFilterParams)) {
        return false;
    }
    // Twenty horizontal bands; an image of fewer rows gives each row a band of its own instead of
    // dividing by a band height of 0.
    const int bandHeight = std::max(height / kFpTableLength, 1);
    const int band = std::min(s.maxY / bandHeight, scoreLength - 1);
    return shape.score > static_cast<float>(scoreTable[band]);
}

}  // namespace

NoiseRows segmentAndClassify(uint16_t* image, uint8_t* workArea, const FalsePositiveFilterParams& params,
                        int32_t* noiseMarks, int32_t* labels, int32_t* domainSizes, DomainCandidates& candidates,
                        int width, int height, const uint16_t* thresholdByDepth, const uint16_t* scoreTable,
                        int scoreLength) {
    NoiseRows noiseRows{height, -1};
    if (width < 1 || height < 1) return noiseRows;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    int32_t* stack = reinterpret_cast<int32_t*>(workArea);
    uint8_t* speckle = workArea + pixels * sizeof(int32_t);
    const int invalidValue = params.new_val;
    const int maxSpeckle = params.max_size;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const bool texture = params.textureSparsityFilterParams.is_textureSparsityFilter_enable == 1;
    const bool coupling = params.edgeBleedFilterParams.is_edgeBleedFilter_enable == 1;
    const bool ground = params.groundBelowFilterParams.is_groundBelowFilter_enable == 1;
    const bool box = params.boxSelectedFilterParams.is_boxSelectedFilter_enable == 1;
    const bool pattern = params.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable == 1;
    // Packed records are copied out once; the rules then read aligned values.
    const TextureSparsityNoiseParams textureRule = params.textureSparsityFilterParams;
    const EdgeBleedNoiseParams edgeRule = params.edgeBleedFilterParams;
    const GroundBelowNoiseParams groundRule = params.groundBelowFilterParams;
    const BoxSelectedNoiseParams boxRule = params.boxSelectedFilterParams;

    for (size_t idx = 0; idx < pixels; ++idx) {
        if (image[idx] == invalidValue) continue;
        const int32_t seen = labels[idx];
        if (seen != 0) {
            // Speckles are erased lazily: pixels after their seed are cleared as the scan reaches them.
            if (seen >= 2 && speckle[seen - 2] != 0) {
                image[idx] = static_cast<uint16_t>(invalidValue);
                labels[idx] = 1;
            }
            continue;
        }
        const int32_t label = static_cast<int32_t>(idx) + 2;
        labels[idx] = label;
        const DomainStats s = fillDomain(image, labels, stack, idx, label, width, height, invalidValue,
                                         thresholdByDepth);
        if (s.count <= maxSpeckle) {
            speckle[idx] = 1;
            image[idx] = static_cast<uint16_t>(invalidValue);
            labels[idx] = 1;
            continue;
        }
        speckle[idx] = 0;
        domainSizes[label] = s.count;
        const DomainShape shape = shapeOf(s);
        const bool noise = (texture && textureSparse(s, shape, w, h, textureRule)) ||
                           (coupling && edgeCoupled(s, edgeRule)) ||
                           (ground && belowGround(s, shape, h, groundRule)) ||
                           (box && boxSelected(s, w, h, boxRule));
        noiseMarks[idx] = noise ? label : 0;
        if (noise) noiseRows.add(s.minY, s.maxY);
        if (!noise && pattern && patternCandidate(s, shape, w, h, height, params, scoreTable, scoreLength)) {
            candidates.push_back({label, s.minX, s.maxX, s.minY, s.maxY});
        }
    }
    return noiseRows;
}

}  // namespace fp
}  // namespace refine

void SpeckleFilter(uint16_t* image, void* work_area, const FalsePositiveFilterParams* params, int32_t* noise_marks,
                   int32_t* labels, int32_t* domain_sizes, DomainCandidates& candidates, int width, int height,
                   const uint16_t* join_table, int join_length, const uint16_t* score_table, int score_length) {
    if (image == nullptr || work_area == nullptr || params == nullptr || noise_marks == nullptr || labels == nullptr ||
        domain_sizes == nullptr || join_table == nullptr || score_table == nullptr || join_length < 1 ||
        score_length < 1 || width < 1 || height < 1 || width > kFpMaxSide || height > kFpMaxSide ||
        reinterpret_cast<uintptr_t>(work_area) % alignof(int32_t) != 0) {
        return;
    }
    try {
        std::vector<uint16_t> thresholds(refine::fp::kDepthValues);
        refine::fp::buildThresholdTable(thresholds.data(), join_table, join_length, params->gap);
        refine::fp::segmentAndClassify(image, static_cast<uint8_t*>(work_area), *params, noise_marks, labels,
                                       domain_sizes, candidates, width, height, thresholds.data(), score_table,
                                       score_length);
    } catch (const std::exception&) {
        // Out of memory for the table or the candidate list: the image keeps what was done so far.
    }
}
