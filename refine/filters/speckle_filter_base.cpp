#include "refine/filters/speckle_filter_base.h"

#include <cmath>
#include <new>

#include "common/depth_flow.h"
#include "common/errors.h"
#include "refine/filters/spatial_filter_base.h"
#include "refine/filters/stream_profile_owner.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace refine {

namespace {

constexpr const char* kDeriveFunction = "updateConfig";
constexpr const char* kInvalidFacts = "invalid params";

// The work a search needs per pixel: labels, region stack and one flag per region.
constexpr uint64_t kWorkBytesPerPixel = 9;
// The search keeps coordinates in 16 bits: a frame with a longer side is refused like a failing search.
constexpr uint64_t kMaxSide = 32767;
// Scale factors below this leave no usable limit.
constexpr float kMinScale = 1e-5f;

// Invalid values of disparity frames, by the stream's packing.
constexpr uint8_t kPackModeZeroInvalid = 1;
constexpr uint8_t kPackModeHighInvalid = 4;
constexpr uint32_t kInvalidPackedDisparity = 65532;
constexpr uint32_t kInvalidDisparity = 8192;
constexpr uint32_t kInvalidDepth = 0;

// Keeps the result of a host call; false (after the host-error report) when the call failed.
template <class T>
bool took(T result, tq_error** error, T& out) {
    if (tqplugin::hostFailed(error)) {
        return false;
    }
    out = result;
    return true;
}

}  // namespace

uint16_t SpeckleFilterBase::scaleLimit(float s, uint16_t limit) {
    const float scaled = s * static_cast<float>(limit);
    if (!(scaled > 0.0f)) {
        return 0;  // also NaN
    }
    return scaled >= 65535.0f ? 65535 : static_cast<uint16_t>(scaled);
}

SpeckleFilterBase::SpeckleFilterBase(const SpeckleFilterTraits& traits, uint64_t anchorWidth, uint64_t anchorHeight)
    : traits_(traits), defaultWidth_(anchorWidth), defaultHeight_(anchorHeight) {
    forgetFrameFacts();
}

SpeckleFilterBase::~SpeckleFilterBase() = default;

const char* SpeckleFilterBase::get_filter_config_schema(tq_error**) {
    return traits_.schema;
}

void SpeckleFilterBase::update_anchor_fraction_bitsize(uint8_t bits) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Anchor& anchor = anchorOf(false);
    if (bits != anchor.fraction_bit_size) {
        anchor.fraction_bit_size = bits;
        changed = true;
    }
}

bool SpeckleFilterBase::check_frame_info_changed(const FrameInfoInner& info) {
    if (!info.sameAs(frame_info)) {
        frame_info = info;
        changed = false;
        return true;
    }
    const bool wasChanged = changed;
    changed = false;
    return wasChanged;
}

void SpeckleFilterBase::forgetFrameFacts() {
    frame_info = FrameInfoInner{};
    frame_info.width = defaultWidth_;
    frame_info.height = defaultHeight_;
    frame_info.fraction_bit_size = kAnchorFractionBitSize;
}

void SpeckleFilterBase::releaseWorkBuffer() {
    work_ = WorkBuffer{};
}

void SpeckleFilterBase::resetCommon() {
    releaseWorkBuffer();
    restoreDefaults();
    forgetFrameFacts();
    takeAnchorParams();
    if (traits_.resetClearsChanged) {
        changed = false;
    }
}

bool SpeckleFilterBase::updateConfig(const FrameInfoInner& info, tq_error** error) {
    using tqplugin::reportError;
    takeAnchorParams();
    if (!checkFrameSize(info, error)) {
        return false;
    }
    const Anchor configured = anchorOf(false);
    const bool resized = info.width != configured.width || info.height != configured.height;
    if (resized && info.pixel_type == kPixelTypeDisparityDepth && !(info.bxf > 0.0f)) {
        reportError(error, kInvalidFacts, kDeriveFunction, "frame_info.bxf", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    if (info.pixel_type != kPixelTypeDisparity && !(info.depth_unit > 0.0)) {
        reportError(error, kInvalidFacts, kDeriveFunction, "frame_info.depth_unit", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    if (info.width > kMaxSide || info.height > kMaxSide) {
        // Refused before a work buffer of that size is asked for; the search would refuse it too.
        reportError(error, traits_.kernelError, tqplugin::kProcessFunction, traits_.className,
                    TQ_EXCEPTION_TYPE_UNKNOWN);
        return false;
    }
    if (!work_.fits(info.width, info.height)) {
        releaseWorkBuffer();
        const uint64_t bytes = kWorkBytesPerPixel * info.width * info.height;
        work_.data.reset(new uint8_t[bytes]());  // std::bad_alloc leaves the record empty
        work_.width = info.width;
        work_.height = info.height;
        work_.bytes = bytes;
    }
    const float sx = static_cast<float>(info.width) / static_cast<float>(configured.width);
    const float sy = static_cast<float>(info.height) / static_cast<float>(configured.height);
    const float s = sx * sy;
    if (sx < kMinScale || sy < kMinScale || s < kMinScale) {
        reportError(error, kInvalidFacts, kDeriveFunction, "frame_info.width||frame_info.height",
                    TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    Anchor& current = anchorOf(true);
    if (info.pixel_type != kPixelTypeDepth && info.fraction_bit_size != configured.fraction_bit_size) {
        current.min_diff = scaleDisparityStep(configured.min_diff, info.fraction_bit_size);
    }
    current.width = info.width;
    current.height = info.height;
    scaleLimits(s);
    current.fraction_bit_size = info.fraction_bit_size;
    if (updateDepthDiffLut(info.pixel_type, info, current.min_diff, depth_diff_lut, depth_shift) != 0) {
        reportError(error, "update depth diff lut error", kDeriveFunction, "updateDepthDiffLut()",
                    TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    return true;
}

tq_frame_t* SpeckleFilterBase::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    tq_frame_get_format(in.depth, error);  // only a host failure counts
    if (hostFailed(error)) {
        return nullptr;
    }
    // The facts are read under the lock as well: the frame's own facts, never those of a frame another
    // thread is reading at the same time, decide the working parameters and the invalid value.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    FrameInfoInner& info = current_frame_info;
    TQPixelType pixelType{};
    uint32_t width = 0;
    uint32_t height = 0;
    float valueScale = 0.0f;
    if (!took(tq_video_frame_get_pixel_type(in.depth, error), error, pixelType) ||
        !took(tq_video_frame_get_width(in.depth, error), error, width) ||
        !took(tq_video_frame_get_height(in.depth, error), error, height) ||
        !took(tq_depth_frame_get_value_scale(in.depth, error), error, valueScale)) {
        return nullptr;
    }
    info.pixel_type = static_cast<int32_t>(pixelType);
    info.width = width;
    info.height = height;
    info.depth_unit = static_cast<double>(valueScale);
    const StreamProfileOwner profile(tq_frame_get_stream_profile(in.depth, error));
    if (hostFailed(error)) {
        return nullptr;
    }
    if (info.pixel_type != kPixelTypeDepth) {
        TQDisparityParam param{};
        uint8_t availableBits = 0;
        if (!took(tq_disparity_based_stream_profile_get_disparity_param(profile.get(), error), error, param) ||
            !took(tq_video_frame_get_pixel_available_bit_size(in.depth, error), error, availableBits)) {
            return nullptr;
        }
        info.bxf = static_cast<float>(static_cast<double>(param.baseline) * param.fx);
        info.fraction_bit_size = static_cast<uint8_t>(availableBits - static_cast<uint8_t>(param.dispIntPlace & 0xff));
        packMode_ = param.packMode;
        isDualCamera_ = param.isDualCamera != 0;
        update_anchor_fraction_bitsize(kAnchorFractionBitSize);
    }
    // A frame whose working parameters were never derived (a failed derivation, a reset) derives them
    // now, whatever the stored facts say, so the search never runs on a work buffer of another size.
    if ((check_frame_info_changed(info) || !work_.fits(info.width, info.height)) && !updateConfig(info, error)) {
        // Forget the facts, so the next frame like this one is refused again instead of running with
        // working parameters that were never derived for it.
        forgetFrameFacts();
        return nullptr;
    }
    uint16_t* pixels = nullptr;
    tq_frame_t* output = copyDepthForKernel(in, width, height, traits_.className, error, pixels);
    if (output == nullptr) {
        return nullptr;
    }
    uint32_t invalid = kInvalidDepth;
    if (info.pixel_type == kPixelTypeDisparity && !isDualCamera_ && packMode_ != kPackModeZeroInvalid) {
        invalid = packMode_ == kPackModeHighInvalid ? kInvalidPackedDisparity : kInvalidDisparity;
    }
    if (runKernel(work_.data.get(), pixels, static_cast<int>(width), static_cast<int>(height), invalid) != 0) {
        reportError(error, traits_.kernelError, kProcessFunction, traits_.className, TQ_EXCEPTION_TYPE_UNKNOWN);
        dropFrame(output);
        return nullptr;
    }
    return finishDepthOutput(frame, in, output, error);
}

bool SpeckleFilterBase::paramCountIs(size_t argc, tq_error** error) const {
    if (argc == traits_.paramCount) {
        return true;
    }
    tqplugin::reportError(error, tqplugin::kParamCountError, tqplugin::kUpdateConfigFunction, tqplugin::kArgcArg,
                          TQ_EXCEPTION_TYPE_INVALID_VALUE);
    return false;
}

void SpeckleFilterBase::refuseParam(tq_error** error, const char* name) {
    tqplugin::reportError(error, tqplugin::kParamRangeError, tqplugin::kUpdateConfigFunction, name,
                          TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

void SpeckleFilterBase::printFrameFacts() const {
    const FrameInfoInner& info = current_frame_info;
    std::printf("current_frame_info: \n");
    std::printf("width:      %llu\n", static_cast<unsigned long long>(info.width));
    std::printf("height:     %llu\n", static_cast<unsigned long long>(info.height));
    std::printf("bxf:        %f\n", static_cast<double>(info.bxf));
    std::printf("depth_flag: %d\n", info.pixel_type);
    std::printf("depth_unit: %f\n", info.depth_unit);
    std::printf("fraction_bit_size: %d\n", info.fraction_bit_size);
    printDepthBands(depth_diff_lut, depth_shift);
}

}  // namespace refine
