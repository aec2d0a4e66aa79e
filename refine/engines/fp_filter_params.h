// The false-positive engine's parameter record: 289 packed little-endian bytes, also the payload of
// FalsePositiveFilter's configuration blob and what the INI loader fills, so every offset is part of a
// stored format. Flags are bytes: only the value 1 enables a rule, so a blob byte of 2 never lands in a
// C++ bool. Multi-byte fields may lie at odd addresses; read them by value (or copy tables out) rather
// than through pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct EdgeBleedNoiseParams {
    uint8_t is_edgeBleedFilter_enable;
    uint16_t bleed_num;   // minimum run of identical depth
    uint16_t border_num;  // pixels erased at each end of a run; 0 erases the whole run
    uint16_t max_depth;
    float min_x_ratio;
    float max_x_ratio;
    float min_y_ratio;
    float max_y_ratio;
    float couple_ratio;
};

struct TextureSparsityNoiseParams {
    uint8_t is_textureSparsityFilter_enable;
    uint16_t max_size;
    uint16_t max_depth;
    float min_x_ratio;
    float max_x_ratio;
    float min_y_ratio;
    float max_y_ratio;
    float max_x_ratio_extra;
    float max_w_ratio;  // also bounds pattern-ambiguity candidates
    float max_h_ratio;
    float size_ratio[4];
    float ratio[4];
    float non_ratio[4];
};

struct PatternAmbiguityNoiseParams {
    uint8_t is_patternAmbiguityFilter_enable;
    uint16_t max_size;
    uint16_t max_depth;
    uint16_t max_bg_depth;
    float min_x_ratio;
    float max_x_ratio;
    float min_y_ratio;
    float max_y_ratio;
    float cont_ratio;
    float search_ratio;
    uint16_t score_array[20];
};

struct GroundBelowNoiseParams {
    uint8_t is_groundBelowFilter_enable;
    uint16_t max_size;
    float min_y_ratio;
    float fx;
    float fy;
    float cx;
    float cy;
    float coef_a;
    float coef_b;
    float coef_c;
    float coef_d;
};

struct BoxSelectedNoiseParams {
    uint8_t is_boxSelectedFilter_enable;
    uint16_t max_size;
    float min_x_ratio;
    float max_x_ratio;
    float min_y_ratio;
    float max_y_ratio;
};

struct FalsePositiveFilterParams {
    uint16_t width;
    uint16_t height;
    uint16_t new_val;   // invalid pixels; also what speckles become
    uint16_t max_size;  // a domain of at most this many pixels is a speckle
    uint16_t gap;       // depth step of the join-threshold table
    uint16_t array[20];
    uint8_t is_rot_enable;
    uint8_t clock_rot_90_times;
    EdgeBleedNoiseParams edgeBleedFilterParams;
    TextureSparsityNoiseParams textureSparsityFilterParams;
    PatternAmbiguityNoiseParams patternAmbiguityFilterParams;
    GroundBelowNoiseParams groundBelowFilterParams;
    BoxSelectedNoiseParams boxSelectedFilterParams;
};

#pragma pack(pop)

static_assert(sizeof(EdgeBleedNoiseParams) == 27, "edge-bleed group layout");
static_assert(sizeof(TextureSparsityNoiseParams) == 81, "texture-sparsity group layout");
static_assert(sizeof(PatternAmbiguityNoiseParams) == 71, "pattern-ambiguity group layout");
static_assert(sizeof(GroundBelowNoiseParams) == 39, "ground-below group layout");
static_assert(sizeof(BoxSelectedNoiseParams) == 19, "box-selected group layout");
static_assert(sizeof(FalsePositiveFilterParams) == 289, "parameter record layout");
static_assert(offsetof(FalsePositiveFilterParams, is_rot_enable) == 50, "rotation group offset");
static_assert(offsetof(FalsePositiveFilterParams, edgeBleedFilterParams) == 52, "edge-bleed group offset");
static_assert(offsetof(FalsePositiveFilterParams, textureSparsityFilterParams) == 79, "texture group offset");
static_assert(offsetof(FalsePositiveFilterParams, patternAmbiguityFilterParams) == 160, "pattern group offset");
static_assert(offsetof(FalsePositiveFilterParams, groundBelowFilterParams) == 231, "ground group offset");
static_assert(offsetof(FalsePositiveFilterParams, boxSelectedFilterParams) == 270, "box group offset");

namespace refine {

// Entries of the join-threshold and score tables.
constexpr int kFpTableLength = 20;
// The record built for the reference 848 x 480 stream, with every rule off.
FalsePositiveFilterParams defaultFpFilterParams();

}  // namespace refine
