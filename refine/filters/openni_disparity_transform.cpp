/*
 * Converts disparity frames to depth through a lookup table. When both target sides are
 * configured, the result is also resampled, cropped and bordered into a frame of the target size.
 * update_filter_config stores the target geometry under the recursive mutex, and
 * frameSamplingProcess reads it under the same mutex. convertFrame chooses between direct
 * conversion and samplingProcess. samplingProcess builds the sized output frame, marks it as
 * depth, fills it through frameSamplingProcess, attaches a profile with shifted intrinsics, and
 * only then hands the pixels to the frame.
 */
#include "refine/filters/openni_disparity_transform.h"

#include <climits>
#include <cstdint>

#include "common/config_args.h"
#include "common/errors.h"
#include "common/frame.h"
#include "refine/kernels/disparity_sampling.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace refine {

namespace {

constexpr const char* kSchema =
    "max_depth, uint32_t, 1, 65535, 1, 10000, value max depth\n"
    "min_depth, uint32_t, 1, 65535, 1, 100, value min depth\n"
    "depth_uint, float, 0.001, 10.0, 0.001, 1.0, value depth uint\n"
    "dst_width, integer, 0, 65535, 1, 0, target width of depth frame\n"
    "dst_height, integer, 0, 65535, 1, 0, target height of depth frame\n"
    "scale, float, 0.01, 50, 0.01, 1, scaling ratio of the target frame to the original frame\n"
    "x_cut, integer, 0, 65535, 1, 0, the starting coordinate for cropping in the x direction of the frame\n"
    "y_cut, integer, 0, 65535, 1, 0, the starting coordinate for cropping in the y direction of the frame of the "
    "frame\n"
    "x_set, integer, 0, 65535, 1, 0, the length that needs to be set to 0 in the x direction of the frame\n"
    "y_set, integer, 0, 65535, 1, 0, the length that needs to be set to 0 in the y direction of the frame";
constexpr const char* kClassName = "OpenNIDisparityTransform";
constexpr const char* kSamplingError = "Frame sampling process error";
// One argument for each schema line, and update_filter_config refuses any other count.
constexpr size_t kParamCount = 10;
constexpr uint32_t kInitialMaxDepth = 10000;
constexpr uint32_t kInitialMinDepth = 100;
constexpr int kMaxTargetSide = 65535;
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 50.0;
constexpr double kMinSamplingScale = 0.001;
// Depth pixels are uint16_t, so the target byte count is width x height x 2.
constexpr uint64_t kDepthBytesPerPixel = 2;

// The device's target sizes that stand for a crop of the full view, and how far the crop moves the
// principal point.
struct IntrinsicShift {
    int width;
    int height;
    float dcx;
    float dcy;
};
// An entry applies only when both target sides match it exactly. For example, a 540 x 400 target
// moves cx by -50 pixels and leaves cy as it is.
constexpr IntrinsicShift kIntrinsicShifts[] = {
    {270, 200, -25.0f, 0.0f},
    {540, 400, -50.0f, 0.0f},
    {320, 160, 0.0f, -20.0f},
    {640, 320, 0.0f, -40.0f},
};

// A target side from its text; null or out-of-range texts are refused.
bool readTargetSide(const char* text, int32_t& out) {
    // Unreadable text gives -1, which falls below 0 and is refused like any side above 65535.
    const int value = tqplugin::parseInteger(text, -1);
    if (value < 0 || value > kMaxTargetSide) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

// Sampling stays off, and frames convert directly, until a configuration sets both target sides.
OpenNIDisparityTransform::OpenNIDisparityTransform()
    : DisparityConversion(kInitialMaxDepth, kInitialMinDepth),
      samplingEnabled(false),
      scale(0.0f),
      x_cut(0),
      y_cut(0),
      x_set(0),
      y_set(0),
      dst_width(0),
      dst_height(0) {}

OpenNIDisparityTransform::~OpenNIDisparityTransform() = default;

const char* OpenNIDisparityTransform::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void OpenNIDisparityTransform::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    if (!paramCountMatches(argc, kParamCount, error)) {
        return;
    }
    // This runs before the lock and before arguments 3 to 9 are checked, so a later refusal does
    // not undo it.
    updateDepthConfig(argAt(argv, 0), argAt(argv, 1), argAt(argv, 2));
    // Each value is stored as soon as it passes, so a refusal keeps the values before it. The lock keeps a
    // frame from being sampled with half a new geometry.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!readTargetSide(argAt(argv, 3), dst_width)) {
        reportParamOutOfRange(error, "dst_width");
        return;
    }
    if (!readTargetSide(argAt(argv, 4), dst_height)) {
        reportParamOutOfRange(error, "dst_height");
        return;
    }
    const float newScale = static_cast<float>(parseDecimal(argAt(argv, 5)));
    // Written as a negated range test so that a NaN scale is refused as well.
    if (!(static_cast<double>(newScale) >= kMinScale && static_cast<double>(newScale) <= kMaxScale)) {
        reportParamOutOfRange(error, "scale");
        return;
    }
    scale = newScale;
    // Unreadable text gives 0 for each of these four values.
    x_cut = parseInteger(argAt(argv, 6), 0);
    y_cut = parseInteger(argAt(argv, 7), 0);
    x_set = parseInteger(argAt(argv, 8), 0);
    y_set = parseInteger(argAt(argv, 9), 0);
    // Both sides must be nonzero. For example, 640 x 0 leaves sampling off, and frames take the
    // direct path.
    samplingEnabled = dst_width != 0 && dst_height != 0;
}

bool OpenNIDisparityTransform::calculate_d2d_lookup_table(tq_error**) {
    // The table is always filled and reported as built; no error is raised here.
    fillOpenNIDisparityTable(d2dTable.get(), tableInput());
    return true;
}

tq_frame_t* OpenNIDisparityTransform::convertFrame(const tq_frame_t* frame, const tqplugin::DepthInput& in,
                                                   TQFormat format, tq_error** error) {
    // Without a target size, the frame goes through the shared direct conversion.
    if (!samplingEnabled) {
        return convertDirect(frame, in, false, kClassName, error);
    }
    return samplingProcess(frame, in, format, error);
}

bool OpenNIDisparityTransform::frameSamplingProcess(const uint16_t* src, int width, int height, uint16_t* dst) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The same checks are made again under the lock because the configuration may have changed
    // since convertFrame chose this path. The negated scale test also refuses NaN.
    if (width == 0 || height == 0 || dst_width == 0 || dst_height == 0 ||
        !(static_cast<double>(scale) >= kMinSamplingScale) || !d2dTable) {
        return false;
    }
    // Code 0 is no measurement on the sampled stream, whatever the rule would make of it.
    d2dTable[0] = 0;
    SamplingWindow window;
    window.dstWidth = dst_width;
    window.dstHeight = dst_height;
    window.scale = scale;
    window.xCut = x_cut;
    window.yCut = y_cut;
    window.xSet = x_set;
    window.ySet = y_set;
    // The window carries the whole geometry read under the lock, so the sampler sees one
    // consistent configuration.
    return sampleDisparityToDepth(src, width, height, dst, window, d2dTable.get());
}

bool OpenNIDisparityTransform::attachTargetProfile(const tq_frame_t* depth, tq_frame_t* output, tq_error** error) {
    // Reads the input profile's intrinsics and shifts the principal point for a matching target
    // size. It then sets the target size and writes the intrinsics back. It returns false as soon
    // as the host reports an error in slot.
    const auto moveIntrinsics = [this](tq_stream_profile_t* profile, tq_error** slot) {
        using tqplugin::hostFailed;
        TQCameraIntrinsic intrinsic = tq_video_stream_profile_get_intrinsic(profile, slot);
        if (hostFailed(slot)) {
            return false;
        }
        for (const IntrinsicShift& shift : kIntrinsicShifts) {
            if (dst_width == shift.width && dst_height == shift.height) {
                intrinsic.cx += shift.dcx;
                intrinsic.cy += shift.dcy;
            }
        }
        intrinsic.width = static_cast<int16_t>(dst_width);
        intrinsic.height = static_cast<int16_t>(dst_height);
        tq_video_stream_profile_set_intrinsic(profile, intrinsic, slot);
        return !hostFailed(slot);
    };
    // The output profile is sized to the target rather than to the input frame.
    return tqplugin::attachSizedProfile(depth, output, static_cast<uint32_t>(dst_width),
                                        static_cast<uint32_t>(dst_height), error, moveIntrinsics);
}

tq_frame_t* OpenNIDisparityTransform::samplingProcess(const tq_frame_t* frame, const tqplugin::DepthInput& in,
                                                      TQFormat format, tq_error** error) {
    using namespace tqplugin;
    // The product is computed in 64 bits so that it can be checked. A 65535 x 65535 target needs
    // 8,589,672,450 bytes, which is above UINT32_MAX and so refused below.
    const uint64_t targetBytes =
        uint64_t(static_cast<uint32_t>(dst_width)) * static_cast<uint32_t>(dst_height) * kDepthBytesPerPixel;
    if (targetBytes == 0 || targetBytes > UINT32_MAX) {
        // No frame can hold this target.
        reportError(error, kSamplingError, kProcessFunction, kFrameTypeArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readDepthSize(in, error, width, height)) {
        return nullptr;
    }
    const uint16_t* src = nullptr;
    if (!readDepthPixels(in, width, height, kClassName, error, src)) {
        return nullptr;
    }
    uint8_t* data = nullptr;
    // The new frame stays in the tq::Frame wrapper until the last line hands it on with release().
    tq::Frame output(createResizedDepthOutput(in, format, static_cast<uint32_t>(targetBytes), error, data));
    if (output.handle() == nullptr) {
        return nullptr;
    }
    tq_frame_t* out = const_cast<tq_frame_t*>(output.handle());
    // The copied information still calls the pixels disparity; they are depth now.
    tq_video_frame_set_pixel_type(out, TQ_PIXEL_TYPE_D2D_DEPTH, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (!followFrameBitSize(in.depth, error)) {
        return nullptr;
    }
    // Sides beyond INT_MAX skip sampling by short-circuit and fall into the same sampling error as
    // a refused sample.
    const bool sampled =
        width <= INT_MAX && height <= INT_MAX &&
        frameSamplingProcess(src, static_cast<int>(width), static_cast<int>(height), reinterpret_cast<uint16_t*>(data));
    if (!sampled) {
        reportError(error, kSamplingError, kProcessFunction, kFrameTypeArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    if (!attachTargetProfile(in.depth, out, error)) {
        return nullptr;
    }
    // The pixels go into the frame only after sampling and the profile have both succeeded.
    tq_frame_update_data(out, data, static_cast<uint32_t>(targetBytes), error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (!setDepthFacts(out, error)) {
        return nullptr;
    }
    // release() passes the frame on, so the wrapper no longer holds it.
    return finishDepthOutput(frame, in, const_cast<tq_frame_t*>(output.release()), error);
}

}  // namespace refine
