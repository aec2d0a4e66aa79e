/*
 * Reads a depth or disparity frame's facts from the host and turns a disparity step into
 * depth-difference thresholds. readFrameInfo fills a FrameInfoInner with the size and pixel type,
 * and for frames that are not plain depth also bxf, the depth unit and the fraction bits.
 * deriveDepthThresholds checks those facts and rescales the step to the frame's fraction bits. It
 * then fills a band table and shift through updateDepthDiffLut. The step, table and shift
 * arguments are rewritten in place.
 */
#include "refine/filters/frame_info.h"

#include <cmath>

#include "common/errors.h"
#include "common/stream_profile_owner.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace refine {

namespace {

constexpr const char* kDeriveFunction = "updateConfig";
constexpr const char* kInvalidFacts = "invalid params";

// Depth units below this get the finest band shift.
constexpr double kFinestUnit = 0.1;
constexpr uint8_t kFinestShift = 13;
constexpr uint8_t kDepthShiftBase = 12;
constexpr uint8_t kPlainDepthShift = 9;
constexpr float kDisparityScale = 500.0f;

// For example, 70000.9 gives 65535, 12.7 gives 12 and -3 gives 0.
uint16_t saturate16(double value) {
    if (!(value > 0.0)) {
        return 0;  // also NaN
    }
    return value >= 65535.0 ? 65535 : static_cast<uint16_t>(value);
}

}  // namespace

// The float and double fields compare exactly, so any change in bxf or unit counts as a different
// frame.
bool FrameInfoInner::sameAs(const FrameInfoInner& other) const {
    return width == other.width && height == other.height && depth_unit == other.depth_unit &&
           pixel_type == other.pixel_type && bxf == other.bxf && fraction_bit_size == other.fraction_bit_size;
}

bool readFrameInfo(const tq_frame_t* depth, tq_error** error, FrameInfoInner& info) {
    TQPixelType pixelType{};
    uint32_t width = 0;
    uint32_t height = 0;
    if (!tqplugin::tookHostValue(tq_video_frame_get_pixel_type(depth, error), error, pixelType) ||
        !tqplugin::tookHostValue(tq_video_frame_get_width(depth, error), error, width) ||
        !tqplugin::tookHostValue(tq_video_frame_get_height(depth, error), error, height)) {
        return false;
    }
    info.pixel_type = static_cast<int32_t>(pixelType);
    info.width = width;
    info.height = height;
    // The profile is read for every pixel type, so a host error here fails plain depth frames too.
    const tq::StreamProfileOwner profile(tq_frame_get_stream_profile(depth, error));
    if (tqplugin::hostFailed(error)) {
        return false;
    }
    if (info.pixel_type == kPixelTypeDepth) {
        return true;  // no disparity behind the depth: bxf, unit and fraction bits are not read
    }
    TQDisparityParam param{};
    float valueScale = 0.0f;
    uint8_t availableBits = 0;
    if (!tqplugin::tookHostValue(tq_disparity_based_stream_profile_get_disparity_param(profile.get(), error), error, param) ||
        !tqplugin::tookHostValue(tq_depth_frame_get_value_scale(depth, error), error, valueScale) ||
        !tqplugin::tookHostValue(tq_video_frame_get_pixel_available_bit_size(depth, error), error, availableBits)) {
        return false;
    }
    // bxf is the baseline times the focal length, computed in double and stored as float.
    info.bxf = static_cast<float>(static_cast<double>(param.baseline) * param.fx);
    info.depth_unit = static_cast<double>(valueScale);
    // The fraction bits are the available pixel bits less the integer places. For example, 16
    // available bits and 12 integer places leave 4.
    info.fraction_bit_size = static_cast<uint8_t>(availableBits - static_cast<uint8_t>(param.dispIntPlace & 0xff));
    return true;
}

uint16_t scaleDisparityStep(uint16_t dispDiff, uint8_t fractionBitSize) {
    // The step is written for kAnchorFractionBitSize fraction bits, and this multiplies it by 2 to
    // the power of the difference. One more fraction bit doubles 3 to 6; one fewer halves it to
    // 1.5, which truncates to 1.
    return saturate16(
        std::trunc(std::ldexp(1.0, fractionBitSize) * dispDiff / std::ldexp(1.0, kAnchorFractionBitSize)));
}

int updateDepthDiffLut(int32_t pixelType, const FrameInfoInner& info, uint16_t dispDiff, uint16_t (&lut)[kDepthBands],
                       uint8_t& shift) {
    // Plain depth: band k gets (k + 1) times the step, with shift 9. For example, a step of 10
    // gives 10, 20, 30.
    if (pixelType == kPixelTypeDepth) {
        shift = kPlainDepthShift;
        for (size_t k = 0; k < kDepthBands; ++k) lut[k] = saturate16(static_cast<double>(dispDiff) * (k + 1));
        return 0;
    }
    // Other types, such as pure disparity, get an all-zero table and keep the caller's shift.
    if (pixelType != kPixelTypeDisparityDepth) {
        for (uint16_t& entry : lut) entry = 0;
        return 0;
    }
    if (!(info.depth_unit > 0.0) || !(info.bxf > 0.0f)) {
        return 1;
    }
    // For example, unit 1.0 gives a ratio of 10 and floor(log2 10) = 3, so the shift is 12 - 3 =
    // 9. Unit 0.1 gives 12, and any unit below 0.1 gives 13.
    if (info.depth_unit < kFinestUnit) {
        shift = kFinestShift;
    } else {
        // The shift is kept in 8 bits; units so coarse that it wraps leave every depth in the first band,
        // as the kernels treat shifts of 16 and more. A ratio beyond the float range counts as 2^128.
        const float ratio = static_cast<float>(info.depth_unit / kFinestUnit);
        const float octaves = std::isfinite(ratio) ? std::floor(std::log2(ratio)) : 128.0f;
        shift = static_cast<uint8_t>(kDepthShiftBase - static_cast<int>(octaves));
    }
    // The disparity step in pixels, and the depth step it makes at unit depth scaled to the bands: band k
    // covers depths around (k + 1) times the first, and a fixed disparity step grows with depth squared.
    const float d = static_cast<float>(dispDiff / std::ldexp(1.0, info.fraction_bit_size));
    // Worked example: a step of 16 with 4 fraction bits gives d = 1. With bxf 50000, s = 250000 /
    // 50000 = 5, and at unit 1.0 the bands read 5, 20, 45.
    const float s = ((d * kDisparityScale) * kDisparityScale) / info.bxf;
    for (size_t k = 0; k < kDepthBands; ++k) {
        const float band = static_cast<float>((k + 1) * (k + 1));
        const float step = band * s;
        lut[k] = saturate16(std::trunc(static_cast<double>(step) / info.depth_unit));
    }
    return 0;
}

bool checkFrameSize(const FrameInfoInner& info, tq_error** error) {
    if (info.width == 0 || info.height == 0) {
        tqplugin::reportError(error, kInvalidFacts, kDeriveFunction, "frame_info.width||frame_info.height",
                              TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    return true;
}

bool deriveDepthThresholds(const FrameInfoInner& info, uint16_t& dispDiff, uint16_t (&lut)[kDepthBands], uint8_t& shift,
                           tq_error** error) {
    using tqplugin::reportError;
    if (!checkFrameSize(info, error)) {
        return false;
    }
    if (info.pixel_type == kPixelTypeUnknown) {
        reportError(error, kInvalidFacts, kDeriveFunction, "frame_info.pixel_type", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    // Pure disparity frames need no unit; depth and disparity-based depth frames do.
    if (info.pixel_type != kPixelTypeDisparity && !(info.depth_unit > 0.0)) {
        reportError(error, kInvalidFacts, kDeriveFunction, "frame_info.depth_unit", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    // Plain depth skips the rescale because readFrameInfo leaves its fraction bits unread.
    // dispDiff is rewritten, so the caller's variable holds the rescaled step afterwards.
    if (info.pixel_type != kPixelTypeDepth && info.fraction_bit_size != kAnchorFractionBitSize) {
        dispDiff = scaleDisparityStep(dispDiff, info.fraction_bit_size);
    }
    // Fails only for disparity-based depth without a positive unit or bxf.
    if (updateDepthDiffLut(info.pixel_type, info, dispDiff, lut, shift) != 0) {
        reportError(error, "update depth diff lut error", kDeriveFunction, "updateDepthDiffLut()",
                    TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    return true;
}

}  // namespace refine
