#include "refine/filters/spatial_moderate_filter.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "common/config_args.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "refine/kernels/spatial_average.h"
#include "tequra/frame.h"

namespace refine {

namespace {

constexpr const char* kSchema =
    "magnitude, integer, 1, 3, 1, 1, number of filtering iterations\n"
    "disp_diff, integer, 1, 10000, 1, 160, threshold for non-edge transitions\n"
    "radius, integer, 3, 7, 2, 5, window size";
constexpr const char* kClassName = "SpatialModerateFilter";
constexpr const char* kKernelError = "spatial moderate filter error";
constexpr size_t kParamCount = 3;
constexpr SpatialModerateFilter::Params kDefaults{5, 1, 160};
// A window wider than 7 pixels is refused: 8 and above, and negative sizes, which an 8-bit store would
// turn into windows of up to 255 pixels.
constexpr int kRadiusLimit = 8;

FrameInfoInner initialStoredInfo() {
    FrameInfoInner info;
    info.fraction_bit_size = kAnchorFractionBitSize;
    return info;
}

bool sameParams(const SpatialModerateFilter::Params& a, const SpatialModerateFilter::Params& b) {
    return a.radius == b.radius && a.magnitude == b.magnitude && a.disp_diff == b.disp_diff;
}

}  // namespace

SpatialModerateFilter::SpatialModerateFilter()
    : changed(false),
      anchor_params(kDefaults),
      frame_info(initialStoredInfo()),
      current_frame_info(),
      current_filter_params(kDefaults),
      depth_diff_lut{},
      depth_shift(0) {}

SpatialModerateFilter::~SpatialModerateFilter() = default;

const char* SpatialModerateFilter::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void SpatialModerateFilter::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    if (argc != kParamCount) {
        reportError(error, kParamCountError, kUpdateConfigFunction, kArgcArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    // Every value is checked before any is stored: a refusal leaves the whole configuration as it was.
    const int magnitude = parseInteger(argAt(argv, 0), -1);
    const int dispDiff = parseInteger(argAt(argv, 1), -1);
    const int radius = parseInteger(argAt(argv, 2), -1);
    const char* refused = nullptr;
    if (magnitude < 1 || magnitude > 3) {
        refused = "magnitude";
    } else if (dispDiff < 1 || dispDiff > 10000) {
        refused = "disp_diff";
    } else if (radius < 0 || radius >= kRadiusLimit) {
        refused = "radius";
    }
    if (refused != nullptr) {
        reportError(error, kParamRangeError, kUpdateConfigFunction, refused, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    const Params wanted{static_cast<uint8_t>(radius), static_cast<uint8_t>(magnitude), static_cast<uint16_t>(dispDiff)};
    if (sameParams(wanted, anchor_params)) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex);
    anchor_params = wanted;
    changed = true;
}

void SpatialModerateFilter::set_filter_config_data(const void* data, size_t size, tq_error**) {
    if (data == nullptr || size != sizeof(Params)) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    const unsigned dispDiff = bytes[2] | (bytes[3] << 8);
    std::printf("pa: %u\n", dispDiff);
}

bool SpatialModerateFilter::check_frame_info_changed(const FrameInfoInner& info) {
    if (!info.sameAs(frame_info)) {
        frame_info = info;
        changed = false;
        return true;
    }
    const bool wasChanged = changed;
    changed = false;
    return wasChanged;
}

bool SpatialModerateFilter::updateConfig(const FrameInfoInner& info, tq_error** error) {
    current_filter_params = anchor_params;
    uint16_t dispDiff = current_filter_params.disp_diff;  // the record is packed: no reference into it
    const bool derived = deriveDepthThresholds(info, dispDiff, depth_diff_lut, depth_shift, error);
    current_filter_params.disp_diff = dispDiff;
    return derived;
}

tq_frame_t* SpatialModerateFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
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
    const bool disparity = current_frame_info.pixel_type == kPixelTypeDisparity;
    const int status = disparity
                           ? depth_api_average_filter(pixels, p.radius, w, h, p.magnitude, nullptr, 0, 0, p.disp_diff)
                           : depth_api_average_filter(pixels, p.radius, w, h, p.magnitude, depth_diff_lut, depth_shift,
                                                      static_cast<uint8_t>(kDepthBands), p.disp_diff);
    if (status != 0) {
        reportError(error, kKernelError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        dropFrame(output);
        return nullptr;
    }
    return finishDepthOutput(frame, in, output, error);
}

void SpatialModerateFilter::reset_filter(tq_error**) {
    anchor_params = kDefaults;
    current_filter_params = kDefaults;
    frame_info = initialStoredInfo();
}

void SpatialModerateFilter::print_key_params() {
    const auto printParams = [](const char* title, const Params& p) {
        std::printf("%s\n", title);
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
