#include "refine/filters/spatial_fast_filter.h"

#include <climits>
#include <cstdio>

#include "common/config_args.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "refine/kernels/spatial_median.h"
#include "tequra/frame.h"

namespace refine {

namespace {

constexpr const char* kSchema = "radius, integer, 3, 5, 2, 3, window size";
constexpr const char* kClassName = "SpatialFastFilter";
constexpr const char* kKernelError = "spatial fast filter error";
constexpr size_t kParamCount = 1;
constexpr uint8_t kDefaultRadius = 3;
// Only the frame size matters to this filter; its stored facts start with 6 fraction bits.
constexpr uint8_t kStoredFractionBits = 6;

FrameInfoInner initialStoredInfo() {
    FrameInfoInner info;
    info.fraction_bit_size = kStoredFractionBits;
    return info;
}

}  // namespace

SpatialFastFilter::SpatialFastFilter()
    : changed(false),
      anchor_params{kDefaultRadius},
      frame_info(initialStoredInfo()),
      current_frame_info(),
      current_filter_params{kDefaultRadius} {}

SpatialFastFilter::~SpatialFastFilter() = default;

const char* SpatialFastFilter::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void SpatialFastFilter::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    if (argc != kParamCount) {
        reportError(error, kParamCountError, kUpdateConfigFunction, kArgcArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    const int radius = parseInteger(argAt(argv, 0), -1);
    if (radius != 3 && radius != 5) {
        reportError(error, kParamRangeError, kUpdateConfigFunction, "radius", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    if (radius == anchor_params.radius) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex);
    anchor_params.radius = static_cast<uint8_t>(radius);
    changed = true;
}

void SpatialFastFilter::set_filter_config_data(const void*, size_t, tq_error**) {}

bool SpatialFastFilter::check_frame_info_changed(const FrameInfoInner& info) {
    if (info.width != frame_info.width || info.height != frame_info.height) {
        frame_info = info;
        changed = false;
        return true;
    }
    const bool wasChanged = changed;
    changed = false;
    return wasChanged;
}

bool SpatialFastFilter::updateConfig(const FrameInfoInner& info, tq_error** error) {
    current_filter_params = anchor_params;
    if (info.width == 0 || info.height == 0) {
        tqplugin::reportError(error, "invalid params", "updateConfig", "frame_info.width||frame_info.height",
                              TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    return true;
}

tq_frame_t* SpatialFastFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    tq_frame_get_format(in.depth, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readDepthSize(in, error, width, height)) {
        return nullptr;
    }
    current_frame_info.width = width;
    current_frame_info.height = height;

    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (check_frame_info_changed(current_frame_info) && !updateConfig(current_frame_info, error)) {
        // Forget the size, so the next frame of this size is checked again instead of running with
        // parameters that were never derived.
        frame_info = initialStoredInfo();
        return nullptr;
    }
    if (width > INT_MAX || height > INT_MAX) {
        reportError(error, kKernelError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    uint16_t* output = nullptr;
    tq_frame_t* result = copyDepthForKernel(in, width, height, kClassName, error, output);
    if (result == nullptr) {
        return nullptr;
    }
    const auto* input = reinterpret_cast<const uint16_t*>(tq_frame_get_data(in.depth, error));
    if (hostFailed(error)) {
        dropFrame(result);
        return nullptr;
    }
    int status = -1;
    if (current_filter_params.radius == 3) {
        status = depth_api_medianSmooth3x3(input, output, static_cast<int>(width), static_cast<int>(height));
    } else if (current_filter_params.radius == 5) {
        status = depth_api_medianSmooth5x5(input, output, static_cast<int>(width), static_cast<int>(height));
    }
    if (status != 0) {
        reportError(error, kKernelError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        dropFrame(result);
        return nullptr;
    }
    return finishDepthOutput(frame, in, result, error);
}

void SpatialFastFilter::reset_filter(tq_error**) {
    anchor_params.radius = kDefaultRadius;
    current_filter_params.radius = kDefaultRadius;
    frame_info = initialStoredInfo();
}

void SpatialFastFilter::print_key_params() {
    std::printf("anchor_params: \n");
    std::printf("radius:    %d\n", anchor_params.radius);
    std::printf("current_filter_params: \n");
    std::printf("radius:    %d\n", current_filter_params.radius);
    std::printf("current_frame_info: \n");
    std::printf("width:      %llu\n", static_cast<unsigned long long>(current_frame_info.width));
    std::printf("height:     %llu\n", static_cast<unsigned long long>(current_frame_info.height));
}

}  // namespace refine
