// What the three spatial filters share beyond kernel_filter_base.h: the way a frame travels from the host
// to a kernel and back, which frame facts call for new working parameters, reset, and (for the two
// edge-preserving filters) the depth band table. Each filter keeps its own schema, value checks, messages
// and kernel choice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "refine/filters/kernel_filter_base.h"

namespace refine {

// How one spatial filter meets the host, beyond its parameter record and kernel.
struct SpatialFilterTraits {
    const char* schema;
    size_t paramCount;
    const char* className;    // argument of the filter's kernel-error and frame-size reports
    const char* kernelError;  // message of a kernel failure
    // True: the filter reads all frame facts and re-derives when any of them changes. False: it reads and
    // compares only the size.
    bool readsDepthFacts;
    // True: the kernel reads the input's pixels and writes the copy; false: it works on the copy in place.
    bool kernelReadsSource;
};

// The frame flow and frame facts of a spatial filter.
class SpatialFilterBase : public KernelFilterBase {
public:
    ~SpatialFilterBase() override;

    // Ignored but by filters that define a binary record.
    void set_filter_config_data(const void* data, size_t size, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) final;

protected:
    explicit SpatialFilterBase(const SpatialFilterTraits& traits);

    // True when the frame facts differ from those the working parameters came from (remembering them), or
    // the configuration changed since; clears the changed flag. A filter that reads no depth facts
    // compares the size only.
    bool check_frame_info_changed(const FrameInfoInner& info);
    // The stored facts as before the first frame, so the next frame derives the working parameters anew.
    void forgetFrameFacts();
    // Takes up the configuration as the working parameters and derives what the frame facts decide. False
    // after an error report.
    virtual bool updateConfig(const FrameInfoInner& info, tq_error** error) = 0;
    // Runs the kernel with the working parameters on `pixels`, a copy of the input it may change in place.
    // `source` holds the input's pixels for a kernel that reads them, and is null otherwise.
    // Returns the kernel's status.
    virtual int runKernel(const uint16_t* source, uint16_t* pixels, int width, int height) = 0;

    // Prints the current frame facts this filter reads.
    void printFrameFacts() const;

private:
    const SpatialFilterTraits traits_;
};

// A spatial filter with its configured parameters (`anchor_params`) and the working ones taken from them
// at the frame after a change (`current_filter_params`). Params needs operator==.
template <class Params>
class SpatialFilter : public ParamsFilter<SpatialFilterBase, Params> {
public:
    // Takes no lock: the host does not reset a filter while it processes a frame.
    void reset_filter(tq_error**) final {
        this->anchor_params = this->defaults_;
        this->current_filter_params = this->defaults_;
        this->forgetFrameFacts();
    }

protected:
    SpatialFilter(const SpatialFilterTraits& traits, const Params& defaults)
        : ParamsFilter<SpatialFilterBase, Params>(defaults, traits) {}

    // What the frame facts decide beside the configured values, which are already in
    // current_filter_params. False after an error report.
    virtual bool deriveWorkingParams(const FrameInfoInner& info, tq_error** error) = 0;

    bool updateConfig(const FrameInfoInner& info, tq_error** error) final {
        this->current_filter_params = this->anchor_params;
        return deriveWorkingParams(info, error);
    }
};

// A spatial filter whose neighbours count only within the depth step a surface may make at their depth:
// the configured disparity step `disp_diff` becomes the frame's fixed-point step and the band table.
template <class Params>
class BandedSpatialFilter : public SpatialFilter<Params> {
public:
    void print_key_params() override {
        SpatialFilter<Params>::print_key_params();
        printDepthBands(depth_diff_lut, depth_shift);
    }

protected:
    using SpatialFilter<Params>::SpatialFilter;

    bool deriveWorkingParams(const FrameInfoInner& info, tq_error** error) final {
        uint16_t dispDiff = this->current_filter_params.disp_diff;  // records may be packed: no reference
        const bool derived = deriveDepthThresholds(info, dispDiff, depth_diff_lut, depth_shift, error);
        this->current_filter_params.disp_diff = dispDiff;
        return derived;
    }

    uint16_t depth_diff_lut[kDepthBands] = {};
    uint8_t depth_shift = 0;
};

}  // namespace refine
