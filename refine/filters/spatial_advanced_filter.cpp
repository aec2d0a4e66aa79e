#include "refine/filters/spatial_advanced_filter.h"

#include <climits>
#include <cstdio>

#include "common/config_args.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "refine/kernels/spatial_recursive.h"
#include "tequra/frame.h"

namespace refine {

namespace {

constexpr const char* kSchema =
    "magnitude, integer, 1, 5, 1, 1, number of filtering iterations\n"
    "alpha, float, 0.1, 1, 0.01, 0.5, weight for the current pixel value\n"
    "disp_diff, integer, 1, 10000, 1, 160, threshold for non-edge transitions\n"
    "radius, integer, 0, 8, 1, 1, radius of holes in depth image to be filled";
constexpr const char* kClassName = "SpatialaDvancedFilter";
constexpr const char* kKernelError = "spatial advanced filter error";
constexpr size_t kParamCount = 4;
constexpr SpatialAdvancedFilter::Params kDefaults{1, 0.5f, 160, 1};
constexpr float kMinAlpha = 0.1f;
constexpr float kMaxAlpha = 1.0f;

FrameInfoInner initialStoredInfo() {
    FrameInfoInner info;
    info.fraction_bit_size = kAnchorFractionBitSize;
    return info;
}

bool sameParams(const SpatialAdvancedFilter::Params& a, const SpatialAdvancedFilter::Params& b) {
    return a.magnitude == b.magnitude && a.alpha == b.alpha && a.disp_diff == b.disp_diff && a.radius == b.radius;
}

}  // namespace

SpatialAdvancedFilter::SpatialAdvancedFilter()
    : changed(false),
      anchor_params(kDefaults),
      frame_info(initialStoredInfo()),
      current_frame_info(),
      current_filter_params(kDefaults),
      depth_diff_lut{},
      depth_shift(0) {}

SpatialAdvancedFilter::~SpatialAdvancedFilter() = default;

const char* SpatialAdvancedFilter::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void SpatialAdvancedFilter::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    if (argc != kParamCount) {
        reportError(error, kParamCountError, kUpdateConfigFunction, kArgcArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    // Every value is checked before any is stored: a refusal leaves the whole configuration as it was.
    const int magnitude = parseInteger(argAt(argv, 0), -1);
    const float alpha = static_cast<float>(parseDecimal(argAt(argv, 1)));
    const int dispDiff = parseInteger(argAt(argv, 2), -1);
    const int radius = parseInteger(argAt(argv, 3), -1);
    const char* refused = nullptr;
    if (magnitude < 1 || magnitude > 5) {
        refused = "magnitude";
    } else if (!(alpha >= kMinAlpha && alpha <= kMaxAlpha)) {
        refused = "alpha";
    } else if (dispDiff < 1 || dispDiff > 10000) {
        refused = "disp_diff";
    } else if (radius < 0 || radius > 8) {
        refused = "radius";
    }
    if (refused != nullptr) {
        reportError(error, kParamRangeError, kUpdateConfigFunction, refused, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    const Params wanted{static_cast<uint8_t>(magnitude), alpha, static_cast<uint16_t>(dispDiff),
                        static_cast<uint16_t>(radius)};
    if (sameParams(wanted, anchor_params)) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex);
    anchor_params = wanted;
    changed = true;
}

void SpatialAdvancedFilter::set_filter_config_data(const void*, size_t, tq_error**) {}

bool SpatialAdvancedFilter::check_frame_info_changed(const FrameInfoInner& info) {
    if (!info.sameAs(frame_info)) {
        frame_info = info;
        changed = false;
        return true;
    }
    const bool wasChanged = changed;
    changed = false;
    return wasChanged;
}

bool SpatialAdvancedFilter::updateConfig(const FrameInfoInner& info, tq_error** error) {
    current_filter_params = anchor_params;
    uint16_t dispDiff = current_filter_params.disp_diff;  // the record is packed: no reference into it
    const bool derived = deriveDepthThresholds(info, dispDiff, depth_diff_lut, depth_shift, error);
    current_filter_params.disp_diff = dispDiff;
    return derived;
}

tq_frame_t* SpatialAdvancedFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    tq_frame_get_format(in.depth, error);
    if (hostFailed(error) || !readFrameInfo(in.depth, error, current_frame_info)) {
        return nullptr;
    }

    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (check_frame_info_changed(current_frame_info) && !updateConfig(current_frame_info, error)) {
        // Forget the facts, so the next frame like this one is refused again instead of running with a
        // table that was never built for it.
        frame_info = initialStoredInfo();
        return nullptr;
    }
    const uint64_t width = current_frame_info.width;
    const uint64_t height = current_frame_info.height;
    uint16_t* pixels = nullptr;
    tq_frame_t* output =
        copyDepthForKernel(in, static_cast<uint32_t>(width), static_cast<uint32_t>(height), kClassName, error, pixels);
    if (output == nullptr) {
        return nullptr;
    }
    const Params& p = current_filter_params;
    const int w = width > INT_MAX ? 0 : static_cast<int>(width);  // 0 is refused by the kernel
    const int h = height > INT_MAX ? 0 : static_cast<int>(height);
    const uint8_t radius = static_cast<uint8_t>(p.radius & 0xff);
    // Disparity is smoothed with its own step in one round; depth with the band table, magnitude rounds.
    const int status = current_frame_info.pixel_type == kPixelTypeDisparity
                           ? depth_api_spatial_filter_origin(pixels, w, h, p.magnitude, radius, 1, 1, p.alpha,
                                                             static_cast<float>(p.disp_diff))
                           : depth_api_spatial_filter_origin_lut(pixels, w, h, depth_diff_lut, depth_shift,
                                                                 static_cast<uint8_t>(kDepthBands), p.magnitude, radius,
                                                                 1, 1, p.alpha);
    if (status != 0) {
        reportError(error, kKernelError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        dropFrame(output);
        return nullptr;
    }
    return finishDepthOutput(frame, in, output, error);
}

void SpatialAdvancedFilter::reset_filter(tq_error**) {
    anchor_params = kDefaults;
    current_filter_params = kDefaults;
    frame_info = initialStoredInfo();
}

void SpatialAdvancedFilter::print_key_params() {
    const auto printParams = [](const char* title, const Params& p) {
        std::printf("%s\n", title);
        std::printf("alpha:     %f\n", static_cast<double>(p.alpha));
        std::printf("disp_diff: %d\n", p.disp_diff);
        std::printf("magnitude: %d\n", p.magnitude);
        std::printf("radius:    %d\n", p.radius);
    };
    printParams("anchor_params: ", anchor_params);
    printParams("current_filter_params: ", current_filter_params);
    std::printf("current_frame_info: \n");
    std::printf("width:      %llu\n", static_cast<unsigned long long>(current_frame_info.width));
    std::printf("height:     %llu\n", static_cast<unsigned long long>(current_frame_info.height));
    std::printf("bxf:        %f\n", static_cast<double>(current_frame_info.bxf));
    std::printf("depth_flag: %d\n", current_frame_info.pixel_type);
    std::printf("depth_unit: %f\n", current_frame_info.depth_unit);
    std::printf("fraction_bit_size: %d\n", current_frame_info.fraction_bit_size);
    std::printf("depth_diff_lut: \n");
    for (uint16_t entry : depth_diff_lut) std::printf("%d ", entry);
    std::printf("\n");
    std::printf("depth_shift: %d\n", depth_shift);
}

}  // namespace refine
