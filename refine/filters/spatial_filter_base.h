// What the three spatial filters share: the way a frame travels from the host to a kernel and back, the
// frame facts and when they call for new working parameters, the configuration record with its all-or-
// nothing update, and (for the two edge-preserving filters) the depth band table. Each filter keeps its
// own schema, value checks, messages and kernel choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "common/priv_filter.h"
#include "refine/filters/frame_info.h"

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
class SpatialFilterBase : public tqplugin::IPrivFilter {
public:
    ~SpatialFilterBase() override;

    const char* get_filter_config_schema(tq_error** error) final;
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

    // False after reporting an argument count other than the schema's.
    bool paramCountIs(size_t argc, tq_error** error) const;
    // Reports the refusal of the named value.
    static void refuseParam(tq_error** error, const char* name);
    // Prints the current frame facts this filter reads.
    void printFrameFacts() const;

    std::recursive_mutex mutex;
    bool changed = false;
    FrameInfoInner frame_info;  // the facts the working parameters came from
    FrameInfoInner current_frame_info;

private:
    const SpatialFilterTraits traits_;
};

// A spatial filter with its configured parameters (`anchor_params`) and the working ones taken from them
// at the frame after a change (`current_filter_params`). Params needs operator==.
template <class Params>
class SpatialFilter : public SpatialFilterBase {
public:
    // Every value is checked before any is stored: a refusal leaves the whole configuration as it was, and
    // the stored values again change nothing (the changed flag stays as it was).
    void update_filter_config(size_t argc, const char** argv, tq_error** error) final {
        if (!paramCountIs(argc, error)) {
            return;
        }
        Params wanted = defaults_;
        const char* refused = parseParams(argv, wanted);
        if (refused != nullptr) {
            refuseParam(error, refused);
            return;
        }
        // Compared under the lock too, so two updates at the same time never read a half-written record.
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (wanted == anchor_params) {
            return;
        }
        anchor_params = wanted;
        changed = true;
    }

    // Takes no lock: the host does not reset a filter while it processes a frame.
    void reset_filter(tq_error**) final {
        anchor_params = defaults_;
        current_filter_params = defaults_;
        forgetFrameFacts();
    }

    void print_key_params() override {
        std::printf("anchor_params: \n");
        printParams(anchor_params);
        std::printf("current_filter_params: \n");
        printParams(current_filter_params);
        printFrameFacts();
    }

protected:
    SpatialFilter(const SpatialFilterTraits& traits, const Params& defaults)
        : SpatialFilterBase(traits), anchor_params(defaults), current_filter_params(defaults), defaults_(defaults) {}

    // Reads the decimal texts of argv (in schema order, argc already checked) into every field of `wanted`,
    // checking each value in turn; the name of the first value refused, or null.
    virtual const char* parseParams(const char** argv, Params& wanted) const = 0;
    // What the frame facts decide beside the configured values, which are already in
    // current_filter_params. False after an error report.
    virtual bool deriveWorkingParams(const FrameInfoInner& info, tq_error** error) = 0;
    virtual void printParams(const Params& params) const = 0;

    bool updateConfig(const FrameInfoInner& info, tq_error** error) final {
        current_filter_params = anchor_params;
        return deriveWorkingParams(info, error);
    }

    Params anchor_params;
    Params current_filter_params;

private:
    const Params defaults_;
};

// Prints the band table and its shift.
void printDepthBands(const uint16_t (&lut)[kDepthBands], uint8_t shift);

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
