#include "refine/filters/hardware_d2d_correction_filter.h"

#include <cmath>
#include <cstdio>

#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "refine/filters/disparity_stream.h"
#include "refine/kernels/depth_band.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace refine {

namespace {

constexpr const char* kClassName = "HardwareD2DCorrectionFilter";
constexpr const char* kSchema = "";
constexpr uint8_t kPacked12Bits = 12;
constexpr uint8_t kPacked14Bits = 14;
constexpr float kSameScale = 1e-6f;
// 2^63 and -2^63: the doubles a conversion to a 64-bit integer is defined between.
constexpr double kInt64End = 9223372036854775808.0;
constexpr double kInt64Low = -9223372036854775808.0;
constexpr double kInt32End = 2147483648.0;
constexpr double kInt32Low = -2147483648.0;

// One rung of the quantisation ladder: scales up to `upTo` have steps of `lsb`.
struct LsbRung {
    float upTo;
    float lsb;
};
// 14-bit data resolves finer steps at small scales; from 1.6 up both widths share the ladder.
constexpr LsbRung k14BitFineRungs[] = {{0.4f, 0.4f}, {0.8f, 0.8f}};
constexpr LsbRung kSharedRungs[] = {{1.6f, 1.6f}, {3.2f, 3.2f}, {6.4f, 6.4f}};
constexpr float kCoarsestLsb = 12.8f;

// The stored offset as the integer it was read as; offsets at the ends of the 64-bit range saturate.
int64_t offsetAsInteger(double offset) {
    if (offset >= kInt64End) {
        return INT64_MAX;
    }
    if (offset < kInt64Low) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(offset);
}

}  // namespace

HardwareD2DCorrectionFilter::HardwareD2DCorrectionFilter()
    : disp_offset(0.0), invalid_depth(0.0), fb(0.0), dirty(false), lsb(0.0f), lsbScale(0.0f) {}

const char* HardwareD2DCorrectionFilter::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void HardwareD2DCorrectionFilter::update_filter_config(size_t, const char**, tq_error**) {}

void HardwareD2DCorrectionFilter::calculate_y12_y14_lsb(uint8_t bits, float scale) {
    if (std::fabs(scale - lsbScale) < kSameScale) {
        return;
    }
    lsbScale = scale;
    lsb = 0.0f;
    if (bits != kPacked12Bits && bits != kPacked14Bits) {
        return;
    }
    if (bits == kPacked14Bits) {
        for (const LsbRung& rung : k14BitFineRungs) {
            if (scale <= rung.upTo) {
                lsb = rung.lsb;
                return;
            }
        }
    }
    for (const LsbRung& rung : kSharedRungs) {
        if (scale <= rung.upTo) {
            lsb = rung.lsb;
            return;
        }
    }
    lsb = kCoarsestLsb;
}

bool HardwareD2DCorrectionFilter::followStreamProfile(const tq_frame_t* depth, tq_error** error) {
    using tqplugin::hostFailed;
    if (profile) {
        const TQFormat format = tq_frame_get_format(depth, error);
        if (hostFailed(error)) {
            return false;
        }
        bool describes = false;
        if (!profileDescribesFrame(profile.get(), depth, format, error, describes)) {
            return false;
        }
        if (describes) {
            return true;
        }
        profile.reset();
    }
    tq::StreamProfileOwner fresh(tq_frame_get_stream_profile(depth, error));
    if (hostFailed(error)) {
        return false;
    }
    const TQDisparityParam param = tq_disparity_based_stream_profile_get_disparity_param(fresh.get(), error);
    if (hostFailed(error)) {
        return false;
    }
    profile = std::move(fresh);
    fb = static_cast<double>(param.baseline) * param.fx;
    // The artefact depth follows the new stream too, not only a new offset: a depth left over from the
    // previous stream would clear valid pixels and keep the artefact.
    dirty = true;
    return true;
}

tq_frame_t* HardwareD2DCorrectionFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
    using tqplugin::hostFailed;
    tqplugin::DepthInput in;
    if (!tqplugin::takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    const TQPixelType pixelType = tq_video_frame_get_pixel_type(in.depth, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (pixelType != TQ_PIXEL_TYPE_D2D_DEPTH) {
        // Only depth the device converted from disparity carries the artefact.
        return tqplugin::passOnCopy(frame, error);
    }
    if (!followStreamProfile(in.depth, error)) {
        return nullptr;
    }
    bool hasOffset = false;
    int64_t offset = 0;
    if (!readDisparitySearchOffset(in.depth, error, hasOffset, offset)) {
        return nullptr;
    }
    if (!hasOffset) {
        disp_offset = 0.0;
    } else if (offset != offsetAsInteger(disp_offset)) {
        disp_offset = static_cast<double>(offset);
        dirty = true;
    }
    if (disp_offset == 0.0) {
        // Without a search offset the device leaves no artefact depth.
        return tqplugin::passOnCopy(frame, error);
    }

    uint32_t width = 0;
    uint32_t height = 0;
    if (!tqplugin::readDepthSize(in, error, width, height)) {
        return nullptr;
    }
    uint16_t* pixels = nullptr;
    tq::Frame output(tqplugin::copyDepthForKernel(in, width, height, kClassName, error, pixels));
    if (output.handle() == nullptr) {
        return nullptr;
    }
    const float scale = tq_depth_frame_get_value_scale(output.handle(), error);
    if (hostFailed(error)) {
        return nullptr;
    }
    const uint8_t bits = tq_video_frame_get_pixel_available_bit_size(in.depth, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (dirty) {
        invalid_depth = std::round(fb / disp_offset);
        dirty = false;
    }

    const size_t count = static_cast<size_t>(width) * height;
    if (bits == kPacked12Bits || bits == kPacked14Bits) {
        calculate_y12_y14_lsb(bits, scale);
        clearDepthBand(pixels, count, scale, invalid_depth - lsb, invalid_depth + lsb);
    } else if (invalid_depth >= kInt32Low && invalid_depth < kInt32End) {
        // The artefact depth is compared in full: no depth value of 32768 or more can alias a smaller
        // one. A depth no 32-bit integer holds (or not a number) matches no pixel.
        clearTruncatedDepth(pixels, count, scale, static_cast<int32_t>(invalid_depth));
    }
    return tqplugin::finishDepthOutput(frame, in, const_cast<tq_frame_t*>(output.release()), error);
}

void HardwareD2DCorrectionFilter::reset_filter(tq_error**) {
    profile.reset();
    disp_offset = 0.0;
    invalid_depth = 0.0;
    fb = 0.0;
    dirty = false;
}

void HardwareD2DCorrectionFilter::print_key_params() {
    std::printf("disp_offset: %f\n", disp_offset);
    std::printf("invalid_depth: %f\n", invalid_depth);
    std::printf("fb: %f\n", fb);
}

}  // namespace refine
