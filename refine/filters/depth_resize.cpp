#include "refine/filters/depth_resize.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "common/config_args.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "refine/kernels/resize_geometry.h"
#include "tequra/frame.h"

namespace refine {

namespace {

constexpr const char* kSchema =
    "dst_width, integer, 1, 65535, 1, 1280, target width of depth frame\n"
    "dst_height, integer, 1, 65535, 1, 720, target height of depth frame\n"
    "scale, float, 0.01, 50, 0.01, 1, scaling ratio of the target frame to the original frame\n"
    "ex_left, integer, -640, 640, 1, 0, extension on the left of the frame\n"
    "ex_right, integer,-640, 640, 1, 0, extension on the right of the frame\n"
    "ex_top, integer, -400, 400, 1, 0, extension on the top of the frame\n"
    "ex_bottom, integer, -400, 400, 1, 0, extension on the bottom of the frame";
constexpr const char* kClassName = "DepthResize";
constexpr const char* kResizeError = "depth resize error";
constexpr const char* kSizeMismatchError = "incorrect config schema";
constexpr size_t kParamCount = 7;
constexpr float kMinTargetSide = 1.0f;
constexpr float kMaxTargetSide = 65535.0f;
// The configured scale; the resampling itself still accepts down to kMinResizeScale.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 50.0;
constexpr float kMarginLimit = 2147483648.0f;
constexpr uint64_t kDepthBytesPerPixel = 2;
constexpr uint64_t kMaxFrameBytes = UINT32_MAX;  // a frame's data size is a 32-bit count

constexpr uint64_t kDefaultWidth = 1280;
constexpr uint64_t kDefaultHeight = 720;
constexpr ResizeParam kDefaultParam = {1.0f, 0, 0, 0, 0};

// A target side, truncated; values outside 1..65535 (NaN and null texts included) are refused.
bool readTargetSide(const char* text, uint64_t& out) {
    const float value = static_cast<float>(tqplugin::parseDecimal(text));
    if (!(value >= kMinTargetSide && value <= kMaxTargetSide)) {
        return false;
    }
    out = static_cast<uint64_t>(value);
    return true;
}

// A margin, truncated. Any int margin is taken as the user gives it; only a value that is no number or
// no 32-bit integer is refused, since it has no pixel count at all.
bool readMargin(const char* text, int32_t& out) {
    const float value = static_cast<float>(tqplugin::parseDecimal(text));
    if (!std::isfinite(value) || value >= kMarginLimit || value < -kMarginLimit) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

void refuse(tq_error** error, const char* message, TQExceptionType type) {
    tqplugin::reportError(error, message, tqplugin::kProcessFunction, kClassName, type);
}

}  // namespace

DepthResize::DepthResize() : dst_width(0), dst_height(0), process_param{0.0f, 0, 0, 0, 0} {}

const char* DepthResize::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void DepthResize::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    if (!paramCountMatches(argc, kParamCount, error)) {
        return;
    }
    // Each value is stored as soon as it passes, so a refusal keeps the values before it.
    if (!readTargetSide(argAt(argv, 0), dst_width)) {
        reportParamOutOfRange(error, "dst_width");
        return;
    }
    if (!readTargetSide(argAt(argv, 1), dst_height)) {
        reportParamOutOfRange(error, "dst_height");
        return;
    }
    const float scale = static_cast<float>(parseDecimal(argAt(argv, 2)));
    if (!(static_cast<double>(scale) >= kMinScale && static_cast<double>(scale) <= kMaxScale)) {
        reportParamOutOfRange(error, "scale");
        return;
    }
    process_param.scale = scale;
    struct Margin {
        const char* name;
        int32_t* value;
    };
    const Margin margins[] = {{"ex_left", &process_param.ex_left},
                              {"ex_right", &process_param.ex_right},
                              {"ex_top", &process_param.ex_top},
                              {"ex_bottom", &process_param.ex_bottom}};
    for (size_t i = 0; i < sizeof(margins) / sizeof(margins[0]); ++i) {
        if (!readMargin(argAt(argv, 3 + i), *margins[i].value)) {
            reportParamOutOfRange(error, margins[i].name);
            return;
        }
    }
}

int DepthResize::depthProcess(const uint16_t* src, int width, int height, ProcessParam param, uint16_t* dst,
                              int dstWidth, int dstHeight) {
    if (dstWidth > 0 && columns.size() < static_cast<size_t>(dstWidth)) {
        columns.resize(static_cast<size_t>(dstWidth));
    }
    return resizeDepthNearest(src, width, height, param, dst, dstWidth, dstHeight, columns.data());
}

tq_frame_t* DepthResize::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readDepthSize(in, error, width, height)) {
        return nullptr;
    }
    // The configured target must be exactly what scale and margins make of this resolution; the same rule
    // sizes the target of every caller that drives this filter.
    int64_t outWidth = 0;
    int64_t outHeight = 0;
    if (!resize_geometry::resizedSize(width, height, process_param.scale, process_param.ex_left, process_param.ex_top,
                                      process_param.ex_right, process_param.ex_bottom, &outWidth, &outHeight) ||
        outWidth < 0 || outHeight < 0 || static_cast<uint64_t>(outWidth) != dst_width ||
        static_cast<uint64_t>(outHeight) != dst_height) {
        refuse(error, kSizeMismatchError, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    // Counted in 64 bits: a target no frame can hold is refused before anything is made for it.
    const uint64_t targetBytes = static_cast<uint64_t>(outWidth) * static_cast<uint64_t>(outHeight) * kDepthBytesPerPixel;
    if (targetBytes > kMaxFrameBytes || width > INT_MAX || height > INT_MAX) {
        refuse(error, kResizeError, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    if (targetBytes == 0) {
        // Only an unconfigured filter gets here: there is no target to resize into.
        refuse(error, kResizeError, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    const TQFormat format = tq_frame_get_format(in.depth, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    const uint16_t* src = nullptr;
    if (!readDepthPixels(in, width, height, kClassName, error, src)) {
        return nullptr;
    }
    uint8_t* data = nullptr;
    tq::Frame output(createResizedDepthOutput(in, format, static_cast<uint32_t>(targetBytes), error, data));
    if (output.handle() == nullptr) {
        return nullptr;
    }
    tq_frame_t* out = const_cast<tq_frame_t*>(output.handle());
    if (depthProcess(src, static_cast<int>(width), static_cast<int>(height), process_param,
                     reinterpret_cast<uint16_t*>(data), static_cast<int>(outWidth),
                     static_cast<int>(outHeight)) != kResizeDone) {
        refuse(error, kResizeError, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    // The output gets a profile of its own size; the input's stays as it was.
    if (!attachSizedProfile(in.depth, out, static_cast<uint32_t>(outWidth), static_cast<uint32_t>(outHeight),
                            error)) {
        return nullptr;
    }
    tq_frame_update_data(out, data, static_cast<uint32_t>(targetBytes), error);
    if (hostFailed(error)) {
        return nullptr;
    }
    return finishDepthOutput(frame, in, const_cast<tq_frame_t*>(output.release()), error);
}

void DepthResize::reset_filter(tq_error**) {
    dst_width = kDefaultWidth;
    dst_height = kDefaultHeight;
    process_param = kDefaultParam;
}

void DepthResize::print_key_params() {
    std::printf("dst_width:     %llu\n", static_cast<unsigned long long>(dst_width));
    std::printf("dst_height:    %llu\n", static_cast<unsigned long long>(dst_height));
    std::printf("process_param: \n");
    std::printf("scale:         %f\n", static_cast<double>(process_param.scale));
    std::printf("ex_top:        %d\n", process_param.ex_top);
    std::printf("ex_bottom:     %d\n", process_param.ex_bottom);
    std::printf("ex_left:       %d\n", process_param.ex_left);
    std::printf("ex_right:      %d\n", process_param.ex_right);
}

}  // namespace refine
