// What EdgeNoiseRemovalFilter and MgcNoiseRemovalFilter share beyond kernel_filter_base.h: the frame flow
// (size only, no format or pixel-type facts), thresholds written for a configured resolution and scaled to
// each frame's, and reset under the lock. Each filter keeps its own schema, parameter record, scaling and
// kernel call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "refine/filters/kernel_filter_base.h"

namespace refine {

// The frame flow of an edge filter.
class EdgeFilterBase : public KernelFilterBase {
public:
    ~EdgeFilterBase() override;

    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) final;

    // One integer parameter of update_filter_config and the values it accepts.
    struct ParamRange {
        const char* name;  // as the schema names it
        int min;
        int max;
    };

protected:
    explicit EdgeFilterBase(const KernelFilterTexts& texts);

    // True when the frame's size differs from the one the working thresholds were scaled to, or the
    // configuration changed since; clears the changed flag.
    bool check_frame_info_changed(uint64_t width, uint64_t height);
    // Scales the configured thresholds to the frame as the working ones. False after an error report; the
    // working thresholds are then the configured ones, unscaled, so the next frame of this size tries
    // again.
    virtual bool updateConfig(uint64_t width, uint64_t height, tq_error** error) = 0;
    // The size the working thresholds were scaled to.
    virtual void workingSize(uint64_t& width, uint64_t& height) const = 0;
    // Makes ready what the kernel reads beside the working thresholds, for every frame (a table must fit
    // the very frame it is used on). May throw std::bad_alloc, leaving the filter as it was.
    virtual void prepareFrame(int width, int height);
    // Runs the kernel on `pixels` in place with the working thresholds; its status.
    virtual int runKernel(uint16_t* pixels, int width, int height) = 0;

    // The factors from the configured resolution to the frame's, as 32-bit floats. False after "invalid
    // params" (function "updateConfig", args "width||height") for an empty frame or one so much smaller
    // than the configured resolution that a factor falls below 1e-5.
    static bool scaleFactors(uint64_t width, uint64_t height, uint64_t configuredWidth, uint64_t configuredHeight,
                             float& sx, float& sy, tq_error** error);
    // Reads argv[i] as an integer for each of the `count` ranges in turn into values[i]; the name of the
    // first value outside its range, or null.
    static const char* readParams(const char** argv, const ParamRange* ranges, size_t count, uint32_t* values);
    // trunc(value x s), held to the int range the kernels take.
    static uint32_t scaled(uint32_t value, float s);

    // Edge filters read no frame facts beyond the size.
    void printFrameFacts() const {}

private:
    const char* const className_;  // names the filter in a frame-size refusal
};

// An edge filter with its configured thresholds (`anchor_params`) and the working ones scaled to the frame
// (`current_filter_params`). Params has `width`, `height` and operator==.
template <class Params>
class EdgeFilter : public ParamsFilter<EdgeFilterBase, Params> {
public:
    // Under the lock: a reset never lands in the middle of a frame.
    void reset_filter(tq_error**) final {
        std::lock_guard<std::recursive_mutex> lock(this->mutex);
        this->anchor_params = this->defaults_;
        this->current_filter_params = this->defaults_;
        this->changed = false;
    }

    // Under the lock, so the two records printed belong together.
    void print_key_params() final {
        std::lock_guard<std::recursive_mutex> lock(this->mutex);
        ParamsFilter<EdgeFilterBase, Params>::print_key_params();
    }

protected:
    EdgeFilter(const KernelFilterTexts& texts, const Params& defaults)
        : ParamsFilter<EdgeFilterBase, Params>(defaults, texts) {}

    void workingSize(uint64_t& width, uint64_t& height) const final {
        width = this->current_filter_params.width;
        height = this->current_filter_params.height;
    }

    // Scales the working thresholds, which start as a copy of the configured ones, by sx and sy.
    virtual void scaleThresholds(float sx, float sy) = 0;

    bool updateConfig(uint64_t width, uint64_t height, tq_error** error) final {
        Params& current = this->current_filter_params;
        current = this->anchor_params;
        if (width == current.width && height == current.height) {
            return true;
        }
        float sx = 0.0f;
        float sy = 0.0f;
        if (!EdgeFilterBase::scaleFactors(width, height, current.width, current.height, sx, sy, error)) {
            return false;
        }
        scaleThresholds(sx, sy);
        current.width = static_cast<uint32_t>(width);
        current.height = static_cast<uint32_t>(height);
        return true;
    }
};

}  // namespace refine
