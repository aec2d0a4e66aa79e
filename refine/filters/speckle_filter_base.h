// What NoiseRemovalFilter and LutNoiseRemovalFilter share beyond kernel_filter_base.h: the frame flow, the
// frame facts (with the stream's disparity packing), the work buffer kept across frames of one size, the
// scaling of the configured minimum step and size limits to the frame, reset, and the depth band table.
// Each filter keeps its own schema, limits and kernel call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "refine/filters/kernel_filter_base.h"

namespace refine {

// The part of a speckle filter's parameters both filters have: the resolution the size limits are
// written for, and the minimum step between neighbours of one region with its fraction bits.
struct SpeckleAnchor {
    uint64_t width;
    uint64_t height;
    uint16_t min_diff;
    uint8_t fraction_bit_size;

    bool operator==(const SpeckleAnchor& other) const {
        return width == other.width && height == other.height && min_diff == other.min_diff &&
               fraction_bit_size == other.fraction_bit_size;
    }
};

// The size limits a search runs with: one for the whole frame, or one for each cell of a grid.
struct SpeckleLimits {
    const uint16_t* cells;  // grid x grid limits, row by row; null with one limit
    int maxSize;            // the one limit; read by the search only with `single`
    int grid;               // cells along each side
    bool single;
};

// How one speckle filter meets the host, beside its parameter record and kernel call.
struct SpeckleFilterTraits {
    const char* schema;
    size_t paramCount;
    const char* className;    // argument of the filter's kernel error
    const char* kernelError;  // message of a kernel failure
    bool resetClearsChanged;  // whether reset_filter also drops a configuration change not yet applied
};

// The frame flow, frame facts and work buffer of a speckle filter.
class SpeckleFilterBase : public KernelFilterBase {
public:
    ~SpeckleFilterBase() override;

    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) final;

    // Takes a new number of fraction bits for the configured minimum step (a change is applied at the
    // next frame).
    void update_anchor_fraction_bitsize(uint8_t bits);

protected:
    SpeckleFilterBase(const SpeckleFilterTraits& traits, uint64_t anchorWidth, uint64_t anchorHeight);

    using Anchor = SpeckleAnchor;

    // True when the frame facts differ from those the working parameters came from (remembering them), or
    // the configuration changed since; clears the changed flag.
    bool check_frame_info_changed(const FrameInfoInner& info);
    // Derives the working parameters, the band table and the work buffer from the frame facts. False
    // after an error report.
    bool updateConfig(const FrameInfoInner& info, tq_error** error);
    // The stored facts as after construction, so the next frame derives the working parameters anew.
    void forgetFrameFacts();
    // Frees the work buffer.
    void releaseWorkBuffer();
    // reset_filter's common part: configuration, working parameters, stored facts and work buffer as after
    // construction.
    void resetCommon();

    // The configured record becomes the working one; the anchor part of each.
    virtual void takeAnchorParams() = 0;
    virtual Anchor& anchorOf(bool current) = 0;
    // Scales the working size limits by s, the share of the configured resolution's pixels the frame has.
    virtual void scaleLimits(float s) = 0;
    // Restores the configured record to the defaults.
    virtual void restoreDefaults() = 0;
    // The working size limits.
    virtual SpeckleLimits workingLimits() const = 0;

    // Reads the minimum step, width and height (argv[first] on, in that order) into `anchor`, checking
    // each in turn; the name of the first value refused, or null.
    static const char* parseAnchor(const char** argv, size_t first, Anchor& anchor);
    // A size limit for a frame with s times the configured resolution's pixels: trunc(s * limit), held
    // at 0..65535.
    static uint16_t scaleLimit(float s, uint16_t limit);
    // Prints the current frame facts and the band table.
    void printFrameFacts() const;

    uint16_t depth_diff_lut[kDepthBands] = {};
    uint8_t depth_shift = 0;

private:
    // The work buffer and the frame size it was made for.
    struct WorkBuffer {
        uint64_t width = 0;
        uint64_t height = 0;
        uint64_t bytes = 0;
        std::unique_ptr<uint8_t[]> data;

        bool fits(uint64_t w, uint64_t h) const { return data != nullptr && width == w && height == h; }
    };

    const SpeckleFilterTraits traits_;
    const uint64_t defaultWidth_;
    const uint64_t defaultHeight_;
    WorkBuffer work_;
    // Of the last frame read: how its stream packs disparity, which decides the invalid value.
    uint8_t packMode_ = 0;
    bool isDualCamera_ = false;
};

// A speckle filter with its configured parameters (`anchor_params`) and the working ones derived at the
// frame after a change (`current_filter_params`). Params holds an `anchor` part and operator==.
template <class Params>
class SpeckleFilter : public ParamsFilter<SpeckleFilterBase, Params> {
public:
    void reset_filter(tq_error**) final {
        std::lock_guard<std::recursive_mutex> lock(this->mutex);
        this->resetCommon();
    }

protected:
    SpeckleFilter(const SpeckleFilterTraits& traits, const Params& defaults)
        : ParamsFilter<SpeckleFilterBase, Params>(defaults, traits, defaults.anchor.width, defaults.anchor.height) {}

    void takeAnchorParams() final { this->current_filter_params = this->anchor_params; }
    SpeckleAnchor& anchorOf(bool current) final {
        return current ? this->current_filter_params.anchor : this->anchor_params.anchor;
    }
    void restoreDefaults() final { this->anchor_params = this->defaults_; }

    // Prints the size limits of a record, between its resolution and its minimum step.
    virtual void printLimits(const Params& params) const = 0;

private:
    void printParams(const Params& params) const final {
        std::printf("width:    %llu\n", static_cast<unsigned long long>(params.anchor.width));
        std::printf("height:   %llu\n", static_cast<unsigned long long>(params.anchor.height));
        printLimits(params);
        std::printf("min_diff: %d\n", params.anchor.min_diff);
    }
};

}  // namespace refine
