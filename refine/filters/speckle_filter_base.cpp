#include "refine/filters/speckle_filter_base.h"

#include <cmath>
#include <new>

#include "common/depth_flow.h"
#include "common/config_args.h"
#include "common/errors.h"
#include "common/stream_profile_owner.h"
#include "refine/filters/scaled_limit.h"
#include "refine/kernels/speckle.h"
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

// The configured minimum step and resolution accept at most these.
constexpr int kMinDiffLimit = 10000;
constexpr int kWidthLimit = 1280;
constexpr int kHeightLimit = 1024;

// Invalid values of disparity frames, by the stream's packing.
constexpr uint8_t kPackModeZeroInvalid = 1;
constexpr uint8_t kPackModeHighInvalid = 4;
constexpr uint32_t kInvalidPackedDisparity = 65532;
constexpr uint32_t kInvalidDisparity = 8192;
constexpr uint32_t kInvalidDepth = 0;

// The stored facts after construction: the configured resolution, with the fraction bits of the
// configured step.
FrameInfoInner initialStoredFacts(uint64_t width, uint64_t height) {
    FrameInfoInner info;
    info.width = width;
    info.height = height;
    info.fraction_bit_size = kAnchorFractionBitSize;
    return info;
}

}  // namespace

uint16_t SpeckleFilterBase::scaleLimit(float s, uint16_t limit) {
    return scaleLimit16(s, limit);
}

SpeckleFilterBase::SpeckleFilterBase(const SpeckleFilterTraits& traits, uint64_t anchorWidth, uint64_t anchorHeight)
    : KernelFilterBase({traits.schema, traits.paramCount, traits.className, traits.kernelError},
                       initialStoredFacts(anchorWidth, anchorHeight)),
      traits_(traits),
      defaultWidth_(anchorWidth),
      defaultHeight_(anchorHeight) {}

SpeckleFilterBase::~SpeckleFilterBase() = default;

void SpeckleFilterBase::update_anchor_fraction_bitsize(uint8_t bits) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Anchor& anchor = anchorOf(false);
    if (bits != anchor.fraction_bit_size) {
        anchor.fraction_bit_size = bits;
        changed = true;
    }
}

bool SpeckleFilterBase::check_frame_info_changed(const FrameInfoInner& info) {
    return factsChanged(info.sameAs(frame_info), info);
}

void SpeckleFilterBase::forgetFrameFacts() {
    frame_info = initialStoredFacts(defaultWidth_, defaultHeight_);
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
        reportKernelFailure(error);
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
    if (!takeDepthInput(frame, error, in)) {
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
    if (!tqplugin::tookHostValue(tq_video_frame_get_pixel_type(in.depth, error), error, pixelType) ||
        !tqplugin::tookHostValue(tq_video_frame_get_width(in.depth, error), error, width) ||
        !tqplugin::tookHostValue(tq_video_frame_get_height(in.depth, error), error, height) ||
        !tqplugin::tookHostValue(tq_depth_frame_get_value_scale(in.depth, error), error, valueScale)) {
        return nullptr;
    }
    info.pixel_type = static_cast<int32_t>(pixelType);
    info.width = width;
    info.height = height;
    info.depth_unit = static_cast<double>(valueScale);
    const tq::StreamProfileOwner profile(tq_frame_get_stream_profile(in.depth, error));
    if (hostFailed(error)) {
        return nullptr;
    }
    if (info.pixel_type != kPixelTypeDepth) {
        TQDisparityParam param{};
        uint8_t availableBits = 0;
        if (!tqplugin::tookHostValue(tq_disparity_based_stream_profile_get_disparity_param(profile.get(), error), error, param) ||
            !tqplugin::tookHostValue(tq_video_frame_get_pixel_available_bit_size(in.depth, error), error, availableBits)) {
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
    // Disparity is searched with the minimum step alone; depth with the band table as well.
    const bool banded = info.pixel_type != kPixelTypeDisparity;
    const SpeckleLimits limits = workingLimits();
    if (depth_api_softfilter(work_.data.get(), pixels, limits.cells, static_cast<int>(width), static_cast<int>(height),
                             banded ? depth_diff_lut : nullptr, banded ? depth_shift : 0,
                             banded ? static_cast<uint8_t>(kDepthBands) : 0, anchorOf(true).min_diff, limits.maxSize,
                             limits.grid, limits.grid, invalid, limits.single ? 1 : 0) != 0) {
        reportKernelFailure(error);
        dropFrame(output);
        return nullptr;
    }
    return finishDepthOutput(frame, in, output, error);
}

const char* SpeckleFilterBase::parseAnchor(const char** argv, size_t first, Anchor& anchor) {
    using namespace tqplugin;
    const int minDiff = parseInteger(argAt(argv, first), -1);
    const int width = parseInteger(argAt(argv, first + 1), -1);
    const int height = parseInteger(argAt(argv, first + 2), -1);
    if (minDiff < 1 || minDiff > kMinDiffLimit) {
        return "min_diff";
    }
    if (width < 1 || width > kWidthLimit) {
        return "width";
    }
    if (height < 1 || height > kHeightLimit) {
        return "height";
    }
    anchor.min_diff = static_cast<uint16_t>(minDiff);
    anchor.width = static_cast<uint64_t>(width);
    anchor.height = static_cast<uint64_t>(height);
    return nullptr;
}

void SpeckleFilterBase::printFrameFacts() const {
    printFacts(/*depthFacts=*/true);
    printDepthBands(depth_diff_lut, depth_shift);
}

}  // namespace refine
