// The false-positive engine's handle and its per-frame pipeline.
#include "refine/engines/fp_filter.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include "refine/engines/fp_engine_internal.h"

namespace {

constexpr size_t kWorkBytesPerPixel = 6;  // an int32 stack entry and a speckle flag per pixel

// Frees every buffer and the candidate list, then nulls each pointer, so a second call frees
// nothing twice and released() reports the handle as unusable afterwards.
void releaseBuffers(FpFilterHandle* h) {
    std::free(h->labels);
    std::free(h->noise_marks);
    std::free(h->work_area);
    std::free(h->rotation_buffer);
    std::free(h->domain_sizes);
    std::free(h->threshold_by_depth);
    delete h->candidates;
    h->labels = nullptr;
    h->noise_marks = nullptr;
    h->work_area = nullptr;
    h->rotation_buffer = nullptr;
    h->domain_sizes = nullptr;
    h->threshold_by_depth = nullptr;
    h->candidates = nullptr;
}

// A handle counts as released when any single buffer is missing, so a half-built or deinitialised
// handle is rejected before a frame touches it.
bool released(const FpFilterHandle* h) {
    return h->labels == nullptr || h->noise_marks == nullptr || h->work_area == nullptr ||
           h->rotation_buffer == nullptr || h->domain_sizes == nullptr || h->threshold_by_depth == nullptr ||
           h->candidates == nullptr;
}

FpFilterHandle* build(const FalsePositiveFilterParams& params) {
    const int width = params.width;
    const int height = params.height;
    // The same side limit bounds the allocations below and the 16-bit width and height stored in
    // the handle.
    if (width < 1 || height < 1 || width > kFpMaxSide || height > kFpMaxSide) {
        std::cerr << "Error: unsupported image size (" << width << "," << height
                  << "); each side must be 1 .. " << kFpMaxSide << "." << std::endl;
        return nullptr;
    }
    // calloc zeroes every pointer in the handle, so releaseBuffers in the catch below can free a
    // partly built handle: freeing or deleting a null pointer does nothing.
    auto* h = static_cast<FpFilterHandle*>(std::calloc(1, sizeof(FpFilterHandle)));
    if (h == nullptr) {
        std::cerr << "Memory allocation failed: " << std::bad_alloc().what() << std::endl;
        return nullptr;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    h->width = static_cast<uint16_t>(width);
    h->height = static_cast<uint16_t>(height);
    try {
        h->labels = static_cast<int32_t*>(std::calloc(pixels, sizeof(int32_t)));
        h->noise_marks = static_cast<int32_t*>(std::calloc(pixels, sizeof(int32_t)));
        h->work_area = static_cast<uint8_t*>(std::calloc(pixels, kWorkBytesPerPixel));
        h->rotation_buffer = static_cast<uint16_t*>(std::calloc(pixels, sizeof(uint16_t)));
        // Two entries more than the pixel count are allocated for the domain sizes.
        h->domain_sizes = static_cast<int32_t*>(std::calloc(pixels + 2, sizeof(int32_t)));
        h->threshold_by_depth = static_cast<uint16_t*>(std::calloc(refine::fp::kDepthValues, sizeof(uint16_t)));
        // new throws std::bad_alloc on failure, while the calloc calls return null; the check on
        // the next line turns a null into the same exception so both failures take one cleanup
        // path.
        h->candidates = new DomainCandidates();
        if (released(h)) throw std::bad_alloc();
    } catch (const std::exception& e) {
        std::cerr << "Memory allocation failed: " << e.what() << std::endl;
        releaseBuffers(h);
        std::free(h);
        return nullptr;
    }
    return h;
}

int run(FpFilterHandle* h, uint16_t* depth, int width, int height, const FalsePositiveFilterParams& params) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Only the labels need clearing: every other buffer is written for a domain before anything reads it
    // (a domain's speckle flag, noise mark and size when its fill ends), so no state from the previous
    // frame can be seen.
    std::memset(h->labels, 0, pixels * sizeof(int32_t));
    h->candidates->clear();

    // Tables of the packed record are copied into aligned arrays before use.
    uint16_t joinTable[refine::kFpTableLength];
    uint16_t scoreTable[refine::kFpTableLength];
    // The join table is read at its byte offset in the record, so the copy works whatever the
    // record's packing and alignment.
    std::memcpy(joinTable, reinterpret_cast<const uint8_t*>(&params) + offsetof(FalsePositiveFilterParams, array),
                sizeof joinTable);
    std::memcpy(scoreTable,
                reinterpret_cast<const uint8_t*>(&params.patternAmbiguityFilterParams) +
                    offsetof(PatternAmbiguityNoiseParams, score_array),
                sizeof scoreTable);
    // The threshold table is rebuilt every frame from this frame's record, so a changed join table
    // or gap takes effect at once.
    refine::fp::buildThresholdTable(h->threshold_by_depth, joinTable, refine::kFpTableLength, params.gap);

    if (params.edgeBleedFilterParams.is_edgeBleedFilter_enable == 1) {
        segmentContinuousPixels(depth, &params.edgeBleedFilterParams, width, height);
    }
    const bool rotate = params.is_rot_enable == 1;
    const int turns = params.clock_rot_90_times;
    int w = width;
    int h2 = height;
    // rotateDepthImage receives w and h2 by address, and the later stages use w and h2 instead of
    // width and height.
    if (rotate) {
        rotateDepthImage(depth, h->rotation_buffer, turns, &w, &h2);
    }
    refine::fp::NoiseRows noise = refine::fp::segmentAndClassify(
        depth, h->work_area, params, h->noise_marks, h->labels, h->domain_sizes, *h->candidates, w, h2,
        h->threshold_by_depth, scoreTable, refine::kFpTableLength);
    if (params.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable == 1) {
        confirmRepeatDomain(depth, h->labels, h->noise_marks, *h->candidates, h->domain_sizes,
                            &params.patternAmbiguityFilterParams, w, h2);
        // The candidates' rows join the noise rows, so erasure also covers rows where
        // confirmRepeatDomain may have marked domains.
        for (const DomainCharacter& c : *h->candidates) noise.add(c.min_y, c.max_y);
    }
    // Only rows that hold a domain judged noise, or a candidate that may be, have anything to erase.
    if (noise.first <= noise.last) {
        // pixels is width x height; it stays the same under rotation, so it still bounds the
        // labels.
        refine::fp::eraseNoise(depth, h->labels, h->noise_marks, pixels, w, noise.first, noise.last);
    }
    if (rotate) {
        // Turning by 4 - turns completes a full turn, so the image is returned in its input
        // orientation; for example, turns = 1 is undone by 3 more quarter turns.
        return rotateDepthImage(depth, h->rotation_buffer, 4 - turns, &w, &h2);
    }
    return 0;
}

}  // namespace

FpFilterHandle* fp_filter_init(const FalsePositiveFilterParams* params) {
    if (params == nullptr) return nullptr;
    // build catches std::exception itself; this catch-all also stops any other exception, so a
    // caller sees nullptr instead of unwinding.
    try {
        return build(*params);
    } catch (...) {
        return nullptr;
    }
}

int fp_filter_deinit(FpFilterHandle* handle) {
    if (handle == nullptr) return -1;
    // Only the buffers are freed here; the handle's own memory from build is not passed to free.
    releaseBuffers(handle);
    return 0;
}

int fp_filter_Impl(FpFilterHandle* handle, uint16_t* depth, int width, int height,
                   const FalsePositiveFilterParams* params) {
    try {
        if (handle == nullptr) {
            std::cerr << "Handle is not exist! Exiting function." << std::endl;
            return -1;
        }
        if (depth == nullptr || params == nullptr || released(handle)) return -1;
        // The record is copied once, so the size checks and the run all read the same values.
        const FalsePositiveFilterParams record = *params;
        if (record.width != width || record.height != height) {
            std::cerr << "Error: Input size (" << width << "," << height << ") does not match config width ("
                      << record.width << "," << record.height << "). Exiting function." << std::endl;
            return -1;
        }
        // The buffers hold the size the engine was built for; a larger record would overrun them.
        if (handle->width != width || handle->height != height) {
            std::cerr << "Error: Input size (" << width << "," << height << ") does not match engine size ("
                      << handle->width << "," << handle->height << "). Exiting function." << std::endl;
            return -1;
        }
        return run(handle, depth, width, height, record);
    } catch (...) {
        // Only the candidate list allocates; without memory for it the frame fails instead of unwinding.
        return -1;
    }
}
