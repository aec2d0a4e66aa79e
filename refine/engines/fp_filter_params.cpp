/*
 * Builds the default parameter record in three steps: it zeroes the whole packed record, sets the
 * global fields and the join-threshold table, then fills each rule group through a reference to
 * it. Every enable flag and the rotation flag are left at 0, so a caller or the INI loader must
 * switch a rule on.
 */
#include "refine/engines/fp_filter_params.h"

#include <cstring>

namespace refine {

namespace {

constexpr uint16_t kReferenceWidth = 848;
constexpr uint16_t kReferenceHeight = 480;
// Join threshold per 500 mm band of depth: far surfaces are noisier, so they join over larger steps.
constexpr uint16_t kJoinThresholds[kFpTableLength] = {30,  30,  30,  35,  40,  45,  65,  80,  100, 110,
                                                      135, 160, 200, 240, 280, 320, 365, 410, 460, 515};
constexpr uint16_t kDefaultScore = 50;

}  // namespace

FalsePositiveFilterParams defaultFpFilterParams() {
    FalsePositiveFilterParams p;
    // Zeroing first gives all 289 bytes a defined value before the fields are assigned one by one.
    std::memset(&p, 0, sizeof p);
    p.width = kReferenceWidth;
    p.height = kReferenceHeight;
    // Invalid pixels and erased speckles both become 0, the same value noise domains are set to.
    p.new_val = 0;
    p.max_size = 80;
    // The table step must match the 500 mm bands that kJoinThresholds is spaced for.
    p.gap = 500;
    for (int i = 0; i < kFpTableLength; ++i) p.array[i] = kJoinThresholds[i];
    p.is_rot_enable = 0;
    p.clock_rot_90_times = 0;

    EdgeBleedNoiseParams& e = p.edgeBleedFilterParams;
    e.is_edgeBleedFilter_enable = 0;
    e.bleed_num = 40;
    e.border_num = 0;
    e.max_depth = 10000;
    e.min_x_ratio = 0.0f;
    e.max_x_ratio = 1.0f;
    e.min_y_ratio = 0.0f;
    // This window (x 0 .. 1.0, y 0 .. 0.6) is repeated in the texture-sparsity and
    // pattern-ambiguity groups.
    e.max_y_ratio = 0.6f;
    e.couple_ratio = 0.98f;

    TextureSparsityNoiseParams& t = p.textureSparsityFilterParams;
    t.is_textureSparsityFilter_enable = 0;
    t.max_size = 1000;
    t.max_depth = 6000;
    t.min_x_ratio = 0.0f;
    t.max_x_ratio = 1.0f;
    t.min_y_ratio = 0.0f;
    t.max_y_ratio = 0.6f;
    t.max_x_ratio_extra = 0.15f;
    t.max_w_ratio = 0.3f;
    t.max_h_ratio = 0.3f;
    const float sizeRatios[4] = {0.12f, 0.24f, 0.48f, 0.72f};
    const float openRatios[4] = {0.1f, 0.3f, 0.5f, 0.75f};
    const float validRatios[4] = {1.0f, 1.0f, 1.0f, 0.92f};
    // The three four-entry tables are filled in one loop, by matching index.
    for (int k = 0; k < 4; ++k) {
        t.size_ratio[k] = sizeRatios[k];
        t.ratio[k] = openRatios[k];
        t.non_ratio[k] = validRatios[k];
    }

    PatternAmbiguityNoiseParams& a = p.patternAmbiguityFilterParams;
    a.is_patternAmbiguityFilter_enable = 0;
    a.max_size = 3000;
    a.max_depth = 4000;
    a.max_bg_depth = 15000;
    a.min_x_ratio = 0.0f;
    a.max_x_ratio = 1.0f;
    a.min_y_ratio = 0.0f;
    a.max_y_ratio = 0.6f;
    a.cont_ratio = 0.15f;
    a.search_ratio = 0.25f;
    // Every entry of the score table gets the same value.
    for (int i = 0; i < kFpTableLength; ++i) a.score_array[i] = kDefaultScore;

    GroundBelowNoiseParams& g = p.groundBelowFilterParams;
    g.is_groundBelowFilter_enable = 0;
    g.max_size = 625;
    g.min_y_ratio = 0.5f;
    g.fx = 415.0f;
    g.fy = 415.0f;
    g.cx = 424.0f;
    g.cy = 240.0f;
    g.coef_a = 0.0f;
    g.coef_b = -0.9962f;
    g.coef_c = -0.0872f;
    g.coef_d = 259.0f;

    BoxSelectedNoiseParams& b = p.boxSelectedFilterParams;
    b.is_boxSelectedFilter_enable = 0;
    b.max_size = 500;
    b.min_x_ratio = 0.0f;
    b.max_x_ratio = 0.1f;
    b.min_y_ratio = 0.4f;
    b.max_y_ratio = 1.0f;
    return p;
}

}  // namespace refine
