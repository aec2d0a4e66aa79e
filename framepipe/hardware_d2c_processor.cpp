#include "framepipe/hardware_d2c_processor.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "framepipe/errors.h"
#include "framepipe/host_refs.h"
#include "refine/kernels/resize_geometry.h"
#include "tequra/filter.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace framepipe {

namespace {

constexpr const char* kWrappedFilter = "DepthResize";
constexpr const char* kName = "HardwareD2CProcessor";
constexpr const char* kProcess = "filter_process";
constexpr const char* kNoDepthFrame = "frameset has no depth frame";
constexpr const char* kParamsOutOfRange = "hardware d2c params out of range";
// The resize takes its target and placement as these seven texts, in this order.
constexpr uint8_t kResizeArgumentCount = 7;
// Digits after the point of the scale text: enough that the resize reads back the very float it is given.
constexpr int kScaleDigits = 9;
// The aligned depth lines up with the colour sensor.
constexpr TQSensorType kAlignedSensor = TQ_SENSOR_COLOR;

// value truncated toward zero when it lies in [low, high]; false for anything else, NaN included.
template <class T>
bool truncateInRange(float value, T* out) {
    const double v = static_cast<double>(value);
    if (!(v > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
          v < static_cast<double>(std::numeric_limits<T>::max()) + 1.0)) {
        return false;
    }
    *out = static_cast<T>(v);
    return true;
}

int16_t saturate16(double value) {
    if (!(value > std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(value);
}

bool finiteIntrinsic(const TQCameraIntrinsic& in) {
    return std::isfinite(in.fx) && std::isfinite(in.fy) && std::isfinite(in.cx) && std::isfinite(in.cy);
}

// An intrinsic that describes a camera: without a size it was never given, and stamping it would tell
// every later consumer the frame came from an image of no pixels.
bool usableIntrinsic(const TQCameraIntrinsic& in) {
    return in.width > 0 && in.height > 0 && finiteIntrinsic(in);
}

// The scale as the resize reads it: fixed point, '.' as the decimal mark whatever the process locale.
std::string scaleText(float scale) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", kScaleDigits, static_cast<double>(scale));
    for (char* c = text; *c != '\0'; ++c) {
        if (*c == ',') *c = '.';
    }
    return text;
}

// Width and height of the frame the resize will measure: the frame itself, or a frameset's depth frame.
bool measure(const tq_frame_t* frame, uint32_t* width, uint32_t* height, tq_error** error) {
    LocalError hostError;
    const TQFrameType type = tq_frame_get_type(frame, hostError.out());
    if (hostError.failed()) {
        hostError.handTo(error);
        return false;
    }
    FrameRef depth;
    const tq_frame_t* measured = frame;
    if (type == TQ_FRAME_SET) {
        depth.reset(tq_frameset_get_depth_frame(frame, hostError.out()));
        if (hostError.failed()) {
            hostError.handTo(error);
            return false;
        }
        if (!depth) {
            reportError(error, kNoDepthFrame, kProcess);
            return false;
        }
        measured = depth.get();
    }
    *width = tq_video_frame_get_width(measured, hostError.out());
    *height = tq_video_frame_get_height(measured, hostError.out());
    if (hostError.failed()) {
        hostError.handTo(error);
        return false;
    }
    return true;
}

}  // namespace

HardwareD2CProcessor::HardwareD2CProcessor() : WrappedHostFilter(kWrappedFilter) {}

const char* HardwareD2CProcessor::get_name() {
    return kName;
}

const char* HardwareD2CProcessor::get_filter_config_schema(tq_error** error) {
    reportError(error, "the function does not support parameter retrieval", "get_filter_config_schema",
                TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    return nullptr;
}

void HardwareD2CProcessor::update_filter_config(size_t, const char**, tq_error** error) {
    reportError(error, "the number of params error", "update_filter_config", TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
}

double HardwareD2CProcessor::get_config_value(const char*, tq_error**) {
    return 0.0;
}

void HardwareD2CProcessor::set_config_value(const char*, double, tq_error**) {}

uint32_t HardwareD2CProcessor::get_config_schema_list_count(const tq_filter_config_schema_list_t*, tq_error**) {
    return 0;
}

tq_filter_config_schema_item HardwareD2CProcessor::get_config_schema_list_item(const tq_filter_config_schema_list_t*,
                                                                               uint32_t, tq_error**) {
    return tq_filter_config_schema_item{};
}

void HardwareD2CProcessor::set_hardware_d2c_params(TQCameraIntrinsic intrinsic, uint8_t mode, float scale,
                                                   int16_t left, int16_t top, int16_t right, int16_t bottom,
                                                   bool first, bool second, tq_error**) {
    intrinsic_ = intrinsic;
    mode_ = mode;
    scale_ = scale;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    first_ = first;
    second_ = second;
    prepared_.store(false);
}

void HardwareD2CProcessor::reset_filter(tq_error**) {
    prepared_.store(false);
    intrinsic_ = TQCameraIntrinsic{};
    mode_ = 0;
    outputWidth_ = 0;
    outputHeight_ = 0;
    scale_ = 0.0f;
    left_ = top_ = right_ = bottom_ = 0;
    first_ = false;
    second_ = false;
}

tq_frame_t* HardwareD2CProcessor::filter_process(const tq_frame_t* frame, tq_error** error) {
    if (frame == nullptr) {
        return nullptr;
    }
    if (inner() == nullptr) {
        reportError(error, "device or filter is nullptr", kProcess);
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!measure(frame, &width, &height, error)) {
        return nullptr;
    }
    // Marked before configuring, so settings that arrive meanwhile clear the mark and the next frame
    // configures again; taken back when configuring fails, so no frame runs on a half-made setup.
    if (!prepared_.exchange(true) && !preProcessParams(width, height, error)) {
        prepared_.store(false);
        return nullptr;
    }
    LocalError processError;
    tq_frame_t* out = tq_filter_process(inner(), frame, processError.out());
    if (processError.failed() || out == nullptr) {
        FrameRef drop(out);
        if (processError.failed()) processError.handTo(error);
        return nullptr;
    }
    FrameRef owned(out);
    // A resize that hands back the input itself made nothing new: the caller's frame keeps its profile.
    if (out != frame) {
        LocalError stampError;
        modifyFrameIntrinsicParams(out, stampError.out());
        if (stampError.failed()) {
            stampError.handTo(error);
            return nullptr;
        }
    }
    return owned.release();
}

bool HardwareD2CProcessor::preProcessParams(uint32_t width, uint32_t height, tq_error** error) {
    int64_t targetWidth = 0;
    int64_t targetHeight = 0;
    if (!(std::isfinite(scale_) && scale_ > 0.0f) ||
        !resize_geometry::resizedSize(width, height, scale_, left_, top_, right_, bottom_, &targetWidth,
                                      &targetHeight)) {
        reportError(error, kParamsOutOfRange, kProcess);
        return false;
    }
    if (!first_ && scale_ != 1.0f) {
        normalise(width, height, &targetWidth, &targetHeight);
    }
    if (targetWidth < 1 || targetHeight < 1 || targetWidth > std::numeric_limits<uint32_t>::max() ||
        targetHeight > std::numeric_limits<uint32_t>::max()) {
        reportError(error, kParamsOutOfRange, kProcess);
        return false;
    }
    outputWidth_ = static_cast<uint32_t>(targetWidth);
    outputHeight_ = static_cast<uint32_t>(targetHeight);

    const std::string texts[kResizeArgumentCount] = {
        std::to_string(outputWidth_), std::to_string(outputHeight_), scaleText(scale_), std::to_string(left_),
        std::to_string(right_),       std::to_string(top_),          std::to_string(bottom_)};
    const char* argv[kResizeArgumentCount];
    for (uint8_t i = 0; i < kResizeArgumentCount; ++i) argv[i] = texts[i].c_str();
    // A refused configuration would leave the resize on its previous target, and frames would come out
    // at the old size under the new intrinsics: the refusal ends the frame instead.
    LocalError configError;
    tq_filter_update_config(inner(), kResizeArgumentCount, argv, configError.out());
    if (configError.failed()) {
        configError.handTo(error);
        return false;
    }
    return true;
}

void HardwareD2CProcessor::normalise(uint32_t width, uint32_t height, int64_t* targetWidth, int64_t* targetHeight) {
    const float s = scale_;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t sourceWidth = 0, sourceHeight = 0;
    if (!truncateInRange(static_cast<float>(left_) / s, &left) || !truncateInRange(static_cast<float>(top_) / s, &top) ||
        !truncateInRange(static_cast<float>(right_) / s, &right) ||
        !truncateInRange(static_cast<float>(bottom_) / s, &bottom) ||
        !truncateInRange(static_cast<float>(*targetWidth) / s, &sourceWidth) ||
        !truncateInRange(static_cast<float>(*targetHeight) / s, &sourceHeight)) {
        return;
    }
    // Only when the unscaled borders around the source give exactly that size, measured by the same rule
    // the resize checks its target with.
    int64_t unscaledWidth = 0;
    int64_t unscaledHeight = 0;
    if (!resize_geometry::resizedSize(width, height, 1.0f, left, top, right, bottom, &unscaledWidth, &unscaledHeight) ||
        unscaledWidth != sourceWidth || unscaledHeight != sourceHeight) {
        return;
    }
    TQCameraIntrinsic unscaled = intrinsic_;
    unscaled.fx /= s;
    unscaled.fy /= s;
    unscaled.cx /= s;
    unscaled.cy /= s;
    if (!finiteIntrinsic(unscaled)) {
        return;
    }
    unscaled.width = saturate16(static_cast<double>(static_cast<float>(intrinsic_.width) / s));
    unscaled.height = saturate16(static_cast<double>(static_cast<float>(intrinsic_.height) / s));
    intrinsic_ = unscaled;
    *targetWidth = sourceWidth;
    *targetHeight = sourceHeight;
    scale_ = 1.0f;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

void HardwareD2CProcessor::modifyFrameIntrinsicParams(tq_frame_t* frame, tq_error** error) {
    if (!usableIntrinsic(intrinsic_)) {
        return;
    }
    LocalError hostError;
    FrameRef depth;
    tq_frame_t* described = frame;
    if (tq_frame_get_type(frame, hostError.out()) == TQ_FRAME_SET && !hostError.failed()) {
        depth.reset(tq_frameset_get_depth_frame(frame, hostError.out()));
        described = depth.get();
    }
    if (hostError.failed()) {
        hostError.handTo(error);
        return;
    }
    if (described == nullptr) {
        reportError(error, kNoDepthFrame, kProcess);
        return;
    }
    ProfileRef shared(tq_frame_get_stream_profile(described, hostError.out()));
    if (hostError.failed()) {
        hostError.handTo(error);
        return;
    }
    ProfileRef own(tq_create_stream_profile_from_other_stream_profile(shared.get(), hostError.out()));
    if (hostError.failed()) {
        hostError.handTo(error);
        return;
    }
    tq_video_stream_profile_set_intrinsic(own.get(), intrinsic_, hostError.out());
    if (!hostError.failed()) {
        TQCameraDistortion distortion = tq_video_stream_profile_get_distortion(own.get(), hostError.out());
        distortion.k1 = distortion.k2 = distortion.k3 = distortion.k4 = distortion.k5 = distortion.k6 = 0.0f;
        distortion.p1 = distortion.p2 = 0.0f;
        if (!hostError.failed()) tq_video_stream_profile_set_distortion(own.get(), distortion, hostError.out());
    }
    if (!hostError.failed()) {
        TQExtrinsic identity{};
        identity.rot[0] = identity.rot[4] = identity.rot[8] = 1.0f;
        tq_stream_profile_set_extrinsic_to_type(own.get(), kAlignedSensor, identity, hostError.out());
    }
    if (!hostError.failed()) tq_frame_set_stream_profile(described, own.get(), hostError.out());
    if (hostError.failed()) hostError.handTo(error);
}

}  // namespace framepipe
