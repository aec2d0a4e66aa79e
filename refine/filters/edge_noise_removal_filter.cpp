/*
 * Edge noise removal filter. It parses seven integer parameters against their ranges into the
 * configured thresholds and scales the margin and limit thresholds to each frame's size: x by the
 * width factor, y by the height factor. It runs the margin kernel in both directions, or only
 * horizontally when enable_vertical_direction is 0.
 */
#include "refine/filters/edge_noise_removal_filter.h"

#include <cstdio>

#include "refine/kernels/margin.h"

namespace refine {

namespace {

// Seven schema rows, matching the count that follows and kRanges.
constexpr KernelFilterTexts kTexts{
    "margin_x_th, integer, 0, 640, 1, 6, Horizontal threshold settings \n"
    "margin_y_th, integer, 0, 400, 1, 6, Vertical threshold settings\n"
    "limit_x_th, integer, 1, 640, 1, 70, Maximum horizontal threshold\n"
    "limit_y_th, integer, 1, 400, 1, 30, Maximum vertical threshold\n"
    "enable_vertical_direction, bool, 0, 1, 1, 0, whether vertical threshold is enable or not\n"
    "width, integer, 1, 1280, 1, 1280, depth map width of the above parameters corresponded\n"
    "height, integer, 1, 800, 1, 800, depth map height of the above parameters corresponded",
    7,
    "EdgeNoiseRemovalFilter",
    "edge noise removal filter error",
};

// The filter starts with the vertical strips on, although its schema offers 0 as the default.
constexpr EdgeNoiseRemovalParams kDefaults{6, 6, 70, 30, 1280, 800, 1};

// In schema order; the height accepts up to 1024 rows, beyond the 800 its schema row shows.
constexpr EdgeFilterBase::ParamRange kRanges[] = {
    {"margin_x_th", 0, 640}, {"margin_y_th", 0, 400},  {"limit_x_th", 1, 640}, {"limit_y_th", 1, 400},
    {"enable_vertical_direction", 0, 1}, {"width", 1, 1280}, {"height", 1, 1024},
};
// Seven, one per schema row.
constexpr size_t kParamCount = sizeof(kRanges) / sizeof(kRanges[0]);

}  // namespace

// Every field takes part, so any change of the configured record is seen as a change.
bool EdgeNoiseRemovalParams::operator==(const EdgeNoiseRemovalParams& other) const {
    return margin_x_th == other.margin_x_th && margin_y_th == other.margin_y_th && limit_x_th == other.limit_x_th &&
           limit_y_th == other.limit_y_th && width == other.width && height == other.height &&
           enable_vertical_direction == other.enable_vertical_direction;
}

EdgeNoiseRemovalFilter::EdgeNoiseRemovalFilter() : EdgeFilter(kTexts, kDefaults) {}

EdgeNoiseRemovalFilter::~EdgeNoiseRemovalFilter() = default;

const char* EdgeNoiseRemovalFilter::parseParams(const char** argv, Params& wanted) const {
    // Filled in schema order: v[4] is the direction flag, and v[5] and v[6] are width and height.
    uint32_t v[kParamCount] = {};
    const char* refused = readParams(argv, kRanges, kParamCount, v);
    if (refused != nullptr) {
        return refused;
    }
    // Reordered into the record's field order, with width and height before the flag. The flag is
    // 0 or 1 after the range check, so the uint8_t cast keeps it.
    wanted = {v[0], v[1], v[2], v[3], v[5], v[6], static_cast<uint8_t>(v[4])};
    return nullptr;
}

// Example at 640 x 400 from 1280 x 800: margins 6 become 3, limit_x 70 becomes 35 and limit_y 30
// becomes 15.
void EdgeNoiseRemovalFilter::scaleThresholds(float sx, float sy) {
    Params& p = current_filter_params;
    p.margin_x_th = scaled(p.margin_x_th, sx);
    p.limit_x_th = scaled(p.limit_x_th, sx);
    p.margin_y_th = scaled(p.margin_y_th, sy);
    p.limit_y_th = scaled(p.limit_y_th, sy);
}

int EdgeNoiseRemovalFilter::runKernel(uint16_t* pixels, int width, int height) {
    const Params& p = current_filter_params;
    // With the flag off, the horizontal kernel runs and the y thresholds go unused.
    if (p.enable_vertical_direction != 0) {
        return depth_api_margin_filter(pixels, width, height, static_cast<int>(p.margin_x_th),
                                       static_cast<int>(p.margin_y_th), static_cast<int>(p.limit_x_th),
                                       static_cast<int>(p.limit_y_th));
    }
    return depth_api_horizontal_margin_filter(pixels, width, height, static_cast<int>(p.margin_x_th),
                                              static_cast<int>(p.limit_x_th));
}

// Printed in its own order, not the schema's.
void EdgeNoiseRemovalFilter::printParams(const Params& p) const {
    std::printf("width:            %u\n", p.width);
    std::printf("height:           %u\n", p.height);
    std::printf("enable_direction: %u\n", static_cast<unsigned>(p.enable_vertical_direction));
    std::printf("limit_x_th:       %u\n", p.limit_x_th);
    std::printf("limit_y_th:       %u\n", p.limit_y_th);
    std::printf("margin_x_th:      %u\n", p.margin_x_th);
    std::printf("margin_y_th:      %u\n", p.margin_y_th);
}

}  // namespace refine
