// The false-positive engine: removes spurious regions from a 16-bit depth image in place. One call runs
// edge-bleed run removal, an optional quarter-turn rotation, segmentation into 4-connected domains of
// similar depth (small ones erased at once as speckles), the texture-sparsity, edge-bleed coupling,
// ground-below and box-selected rules, the pattern-ambiguity confirmation, erasure of every domain judged
// noise (set to 0), and the rotation back.
#pragma once

#include <cstdint>
#include <vector>

#include "common/export.h"
#include "refine/engines/fp_filter_params.h"

// Coordinates are packed into 16-bit halves of the flood-fill stack, so no side may exceed this.
constexpr int kFpMaxSide = 32767;

// A pattern-ambiguity candidate: its label and its bounding box, inclusive.
struct DomainCharacter {
    int32_t label;
    int32_t min_x;
    int32_t max_x;
    int32_t min_y;
    int32_t max_y;
};

// A contour point.
struct Point2sFar {
    int16_t x;
    int16_t y;
};

using DomainCandidates = std::vector<DomainCharacter>;

// The engine built for one image size. Allocated with calloc so that a C owner can release the record
// with free after fp_filter_deinit has released its buffers.
struct FpFilterHandle {
    int32_t* labels;         // N: 0 unvisited or invalid, 1 erased speckle, else seed raster index + 2
    int32_t* noise_marks;    // N, by seed raster index: 2 or more marks the domain as noise
    uint8_t* work_area;      // 6 N bytes: int32 flood-fill stack of N, then N speckle flags by seed index
    uint16_t* rotation_buffer;  // N: scratch image of a rotation
    int32_t* domain_sizes;   // N + 2, by label: pixel count of each kept domain
    // The size the buffers were made for; every call must match it.
    uint16_t width;
    uint16_t height;
    // Join threshold of every depth value for the call's record, so no pixel needs a division.
    uint16_t* threshold_by_depth;
    // Pattern-ambiguity candidates, kept between calls so that a frame allocates nothing once the list
    // has grown to the scene's needs.
    DomainCandidates* candidates;
};

// Builds an engine for the record's width x height (each 1 .. 32767). Null, with a message on standard
// error when an allocation fails, for a null record or an unsupported size.
TQ_EXPORT FpFilterHandle* fp_filter_init(const FalsePositiveFilterParams* params);

// Releases the handle's buffers and nulls them; the handle record itself stays with its owner (free it).
// -1 for a null handle, else 0.
TQ_EXPORT int fp_filter_deinit(FpFilterHandle* handle);

// Filters the width x height image in place with the record. -1 with the image untouched for a null
// handle, image or record, a released handle, or a size that differs from the record's or the
// handle's. Otherwise 0, or with rotation enabled the result of the rotation back (-1 for a turn count
// other than 1, 2 or 3; the image is then processed unrotated).
TQ_EXPORT int fp_filter_Impl(FpFilterHandle* handle, uint16_t* depth, int width, int height,
                             const FalsePositiveFilterParams* params);

// The stages, each on its own. Buffers hold width x height elements unless said otherwise.

// Erases runs of at least bleed_num identical depths (1 .. max_depth) inside the record's window. The
// first run of a row starts in the column before the window. Returns 0 (also when nothing is to do).
__attribute__((visibility("default"))) int segmentContinuousPixels(uint16_t* image, const EdgeBleedNoiseParams* params,
                                                                   int width, int height);

// Rotates the image by quarter turns clockwise (1, 2 or 3), using scratch (N values) for odd turns;
// width and height are swapped for odd turns. -1 with nothing changed for any other count, a null
// pointer or a side below 1.
__attribute__((visibility("default"))) int rotateDepthImage(uint16_t* image, uint16_t* scratch, int quarter_turns,
                                                            int* width, int* height);

// Segments the image into domains and classifies them. work_area: 6 N bytes; domain_sizes: N + 2
// entries; join_table and score_table: their lengths (at least 1; 20 in the record). Appends the
// pattern-ambiguity candidates to `candidates`.
__attribute__((visibility("default"))) void SpeckleFilter(uint16_t* image, void* work_area,
                                                          const FalsePositiveFilterParams* params,
                                                          int32_t* noise_marks, int32_t* labels,
                                                          int32_t* domain_sizes, DomainCandidates& candidates,
                                                          int width, int height, const uint16_t* join_table,
                                                          int join_length, const uint16_t* score_table,
                                                          int score_length);

// Marks each candidate as noise unless a large background domain next to it lies at a similar depth.
__attribute__((visibility("default"))) void confirmRepeatDomain(const uint16_t* image, const int32_t* labels,
                                                                int32_t* noise_marks,
                                                                const DomainCandidates& candidates,
                                                                const int32_t* domain_sizes,
                                                                const PatternAmbiguityNoiseParams* params, int width,
                                                                int height);

// Sets every pixel of a domain marked as noise to 0.
__attribute__((visibility("default"))) void genFilteredImage(uint16_t* image, const int32_t* labels,
                                                             const int32_t* noise_marks, int width, int height);
