// What NoiseRemovalFilter and LutNoiseRemovalFilter share: the frame flow, the frame facts (with the
// stream's disparity packing) and when they call for new working parameters, the work buffer kept across
// frames of one size, the all-or-nothing configuration update, the scaling of the configured minimum step
// and size limits to the frame, and the depth band table. Each filter keeps its own schema, limits and
// kernel call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "common/priv_filter.h"
#include "refine/filters/frame_info.h"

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

// How one speckle filter meets the host, beside its parameter record and kernel call.
struct SpeckleFilterTraits {
    const char* schema;
    size_t paramCount;
    const char* className;    // argument of the filter's kernel error
    const char* kernelError;  // message of a kernel failure
    bool resetClearsChanged;  // whether reset_filter also drops a configuration change not yet applied
};

// The frame flow, frame facts and work buffer of a speckle filter.
class SpeckleFilterBase : public tqplugin::IPrivFilter {
public:
    ~SpeckleFilterBase() override;

    const char* get_filter_config_schema(tq_error** error) final;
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
    // Runs depth_api_softfilter with the working parameters on the frame's pixels; returns its result.
    virtual int runKernel(void* work, uint16_t* pixels, int width, int height, uint32_t invalid) = 0;

    // False after reporting an argument count other than the schema's.
    bool paramCountIs(size_t argc, tq_error** error) const;
    static void refuseParam(tq_error** error, const char* name);
    // A size limit for a frame with s times the configured resolution's pixels: trunc(s * limit), held
    // at 0..65535.
    static uint16_t scaleLimit(float s, uint16_t limit);
    void printFrameFacts() const;

    std::recursive_mutex mutex;
    bool changed = false;
    FrameInfoInner frame_info;  // the facts the working parameters came from
    FrameInfoInner current_frame_info;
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
class SpeckleFilter : public SpeckleFilterBase {
public:
    // Every value is checked before any is stored: a refusal leaves the whole configuration as it was, and
    // the stored values again change nothing.
    void update_filter_config(size_t argc, const char** argv, tq_error** error) final {
        if (!paramCountIs(argc, error)) {
            return;
        }
        std::lock_guard<std::recursive_mutex> lock(mutex);
        Params wanted = anchor_params;
        const char* refused = parseParams(argv, wanted);
        if (refused != nullptr) {
            refuseParam(error, refused);
            return;
        }
        if (wanted == anchor_params) {
            return;
        }
        anchor_params = wanted;
        changed = true;
    }

    void reset_filter(tq_error**) final {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        resetCommon();
    }

    void print_key_params() override {
        std::printf("anchor_params: \n");
        printParams(anchor_params);
        std::printf("current_filter_params: \n");
        printParams(current_filter_params);
        printFrameFacts();
    }

protected:
    SpeckleFilter(const SpeckleFilterTraits& traits, const Params& defaults)
        : SpeckleFilterBase(traits, defaults.anchor.width, defaults.anchor.height),
          anchor_params(defaults),
          current_filter_params(defaults),
          defaults_(defaults) {}

    // Reads the decimal texts of argv (schema order, argc already checked) into `wanted`, checking each
    // value; the name of the first value refused, or null.
    virtual const char* parseParams(const char** argv, Params& wanted) const = 0;
    virtual void printParams(const Params& params) const = 0;

    void takeAnchorParams() final { current_filter_params = anchor_params; }
    Anchor& anchorOf(bool current) final { return current ? current_filter_params.anchor : anchor_params.anchor; }
    void restoreDefaults() final { anchor_params = defaults_; }

    Params anchor_params;
    Params current_filter_params;

private:
    const Params defaults_;
};

}  // namespace refine
