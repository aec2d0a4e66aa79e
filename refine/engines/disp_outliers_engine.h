// The disparity-outlier engine: removes isolated outlier regions from a 16-bit disparity image in place.
// Far noise is a small region standing above the disparity around it by a step within configured
// intervals, near noise one lying below it. One run segments the image into domains (4-connected regions
// whose neighbours differ by at most max_diff), erases speckles, picks far candidates and tests each for
// isolation by rays in eight directions, isolates in a second pass the candidates that border isolated
// neighbours, does the same for near noise, and sets every isolated domain to 0.
//
// The stages are exported on their own for callers that drive them step by step; do_filter_impl runs
// them in order on the buffers of a handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/export.h"
#include "refine/engines/disp_outliers_params.h"

// The facts of one domain, kept at the domain's seed (its first pixel in raster order). An entry is
// present when its label is 2 or more.
struct DomainCharacter_farnoise {
    int16_t x;  // centre: mean of the pixel coordinates, rounded (the anchor in first-pass isolated tables)
    int16_t y;
    int32_t label;  // seed raster index + 2
    int16_t min_x;  // bounding box, inclusive
    int16_t max_x;
    int16_t min_y;
    int16_t max_y;
    int32_t pixel_count;
    uint16_t mean;   // integer mean of the values
    float contrast;  // (maximum - minimum) / mean; 0 for a flat domain, infinite for a zero mean
};

// An engine for one image size (N pixels). Allocated by do_filter_init with calloc, so its owner releases
// the buffers with do_filter_deinit and then the record itself with free().
struct DoFilterHandle {
    int32_t* labels;  // N: 0 unvisited or invalid, 1 erased speckle, else seed raster index + 2
    void* work_area;  // 6 N bytes: the flood-fill stack (N int32), then N speckle flags by seed index
    DomainCharacter_farnoise* domains;
    DomainCharacter_farnoise* far_dubious;
    DomainCharacter_farnoise* far_isolated;
    DomainCharacter_farnoise* near_dubious;
    DomainCharacter_farnoise* near_isolated;
    uint16_t img_width;  // the size the buffers were made for
    uint16_t img_height;
    // Domains the last run found; their seed indices lie at the end of the work area's stack, so the next
    // run clears only the table entries that run wrote. The buffers belong to the engine between runs: a
    // caller that drives the stages on them itself clears all of them before the next do_filter_impl.
    size_t domain_count;
};

// Images of more than this many pixels along a side do not fit the engine's packed 16-bit coordinates.
constexpr int kDispOutliersMaxSide = 32767;
// Bytes of work area per pixel: the stack's int32 coordinate and a speckle flag, with room to spare.
constexpr size_t kDispOutliersWorkBytesPerPixel = 6;

// An engine for params' img_width x img_height. Null when a side exceeds kDispOutliersMaxSide or memory
// runs out (both reported on standard error).
TQ_EXPORT DoFilterHandle* do_filter_init(const DispOutliersFilterParams& params) noexcept;

// Releases the handle's buffers and clears their pointers; the record stays with its owner. -1 for a null
// handle, else 0.
TQ_EXPORT int do_filter_deinit(DoFilterHandle* handle) noexcept;

// Filters the row-major width x height image in place with params (whose img_width and img_height are not
// read: the handle's size decides). 0 on success; -1 for a null or released handle, -2 for an image of
// another size than the handle's, -3 for a null image, each reported on standard error with the image
// untouched. Allocates nothing.
TQ_EXPORT int do_filter_impl(DoFilterHandle* handle, uint16_t* image, int width, int height,
                             const DispOutliersFilterParams& params) noexcept;

// The stages. Each does nothing for a null buffer or a side outside 1 .. kDispOutliersMaxSide. The
// tables hold width x height entries and start cleared; the later stages take the labels and domains as
// segmentation left them.

// Segmentation: labels every domain, erases speckles (pixels set to new_val, label 1) and fills the
// domains entry at each remaining domain's seed. work: 5 width x height bytes at least, 4-byte aligned.
TQ_EXPORT void SpeckleFilter_farnoise(uint16_t* image, void* work, const DispOutliersFilterParams& params,
                                      DomainCharacter_farnoise* domains, int32_t* labels, int width,
                                      int height) noexcept;

// First far pass: copies far candidates into dubious and those isolated by their rays into isolated (with
// the anchor pixel as x, y).
TQ_EXPORT void findDubiousAndIsolatedDomain(const int32_t* labels, const uint16_t* image,
                                            const DomainCharacter_farnoise* domains, DomainCharacter_farnoise* dubious,
                                            DomainCharacter_farnoise* isolated, const DispOutliersFilterParams& params,
                                            int width, int height) noexcept;
// First near pass, likewise on the near tables.
TQ_EXPORT void findNearDubiousAndIsolatedDomain(const int32_t* labels, const uint16_t* image,
                                                const DomainCharacter_farnoise* domains,
                                                DomainCharacter_farnoise* dubious, DomainCharacter_farnoise* isolated,
                                                const DispOutliersFilterParams& params, int width, int height) noexcept;

// Second far pass: isolates dubious domains whose rays end at isolated neighbours of a similar value.
TQ_EXPORT void replenishIsolatedDomain(const int32_t* labels, const uint16_t* image,
                                       const DomainCharacter_farnoise* domains, const DomainCharacter_farnoise* dubious,
                                       DomainCharacter_farnoise* isolated, const DispOutliersFilterParams& params,
                                       int width, int height) noexcept;
// Second near pass.
TQ_EXPORT void replenishNearIsolatedDomain(const int32_t* labels, const uint16_t* image,
                                           const DomainCharacter_farnoise* domains,
                                           const DomainCharacter_farnoise* dubious, DomainCharacter_farnoise* isolated,
                                           const DispOutliersFilterParams& params, int width, int height) noexcept;

// Erasure: every pixel of a domain present in either isolated table becomes 0.
TQ_EXPORT void genFilteredImage_farnoise(uint16_t* image, const int32_t* labels,
                                         const DomainCharacter_farnoise* far_isolated,
                                         const DomainCharacter_farnoise* near_isolated, int width, int height) noexcept;
