#include "refine/filters/mgc_noise_removal_filter.h"

#include <cstdio>
#include <utility>

#include "refine/kernels/margin.h"

namespace refine {

namespace {

constexpr KernelFilterTexts kTexts{
    "max_width_left, integer, 0, 640, 1, 80, Left chamfer threshold settings \n"
    "max_width_right, integer, 0, 640, 1, 80, Rigth chamfer threshold settings \n"
    "max_radius, integer, 0, 640, 1, 640, Chamfer radius threshold settings \n"
    "margin_x_th, integer, 0, 640, 1, 6, Horizontal threshold settings \n"
    "margin_y_th, integer, 0, 400, 1, 0, Vertical threshold settings\n"
    "limit_x_th, integer, 1, 640, 1, 120, Maximum horizontal threshold\n"
    "limit_y_th, integer, 1, 400, 1, 120, Maximum vertical threshold\n"
    "width, integer, 1, 1280, 1, 1280, depth map width of the above parameters corresponded\n"
    "height, integer, 1, 800, 1, 800, depth map height of the above parameters corresponded\n",
    9,
    "MgcNoiseRemovalFilter",
    "mgc noise removal filter error",
};

constexpr MgcNoiseRemovalParams kDefaults{1280, 800, 80, 80, 640, 6, 0, 120, 120};

// In schema order; the height accepts up to 1024 rows, beyond the 800 its schema row shows.
constexpr EdgeFilterBase::ParamRange kRanges[] = {
    {"max_width_left", 0, 640}, {"max_width_right", 0, 640}, {"max_radius", 0, 640},
    {"margin_x_th", 0, 640},    {"margin_y_th", 0, 400},     {"limit_x_th", 1, 640},
    {"limit_y_th", 1, 400},     {"width", 1, 1280},          {"height", 1, 1024},
};
constexpr size_t kParamCount = sizeof(kRanges) / sizeof(kRanges[0]);

// The table holds a left and a right width per row.
constexpr size_t kEntriesPerRow = 2;

}  // namespace

bool MgcNoiseRemovalParams::operator==(const MgcNoiseRemovalParams& other) const {
    return width == other.width && height == other.height && max_width_left == other.max_width_left &&
           max_width_right == other.max_width_right && max_radius == other.max_radius &&
           margin_x_th == other.margin_x_th && margin_y_th == other.margin_y_th && limit_x_th == other.limit_x_th &&
           limit_y_th == other.limit_y_th;
}

bool MgcNoiseRemovalFilter::ChamferTable::sameInputs(const ChamferTable& other) const {
    return width == other.width && height == other.height && left == other.left && margin == other.margin &&
           right == other.right && radius == other.radius;
}

MgcNoiseRemovalFilter::MgcNoiseRemovalFilter() : EdgeFilter(kTexts, kDefaults) {}

MgcNoiseRemovalFilter::~MgcNoiseRemovalFilter() = default;

const char* MgcNoiseRemovalFilter::parseParams(const char** argv, Params& wanted) const {
    uint32_t v[kParamCount] = {};
    const char* refused = readParams(argv, kRanges, kParamCount, v);
    if (refused != nullptr) {
        return refused;
    }
    wanted = {v[7], v[8], v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    return nullptr;
}

void MgcNoiseRemovalFilter::scaleThresholds(float sx, float sy) {
    Params& p = current_filter_params;
    p.max_width_left = scaled(p.max_width_left, sx);
    p.max_width_right = scaled(p.max_width_right, sx);
    p.max_radius = scaled(p.max_radius, sx);
    p.margin_x_th = scaled(p.margin_x_th, sx);
    p.limit_x_th = scaled(p.limit_x_th, sx);
    p.margin_y_th = scaled(p.margin_y_th, sy);
    p.limit_y_th = scaled(p.limit_y_th, sy);
}

// The table is checked against every frame, not only when the configuration changes: after a reset or a
// frame of another size, the next frame gets a table of its own rows (never one built for fewer rows),
// and a change of the corner thresholds at an unchanged size takes effect.
void MgcNoiseRemovalFilter::prepareFrame(int width, int height) {
    const Params& p = current_filter_params;
    ChamferTable wanted;
    wanted.width = width;
    wanted.height = height;
    wanted.left = static_cast<int>(p.max_width_left);
    wanted.margin = static_cast<int>(p.margin_x_th);
    wanted.right = static_cast<int>(p.max_width_right);
    wanted.radius = static_cast<int>(p.max_radius);
    if (wanted.sameInputs(chamfer_) && !chamfer_.entries.empty()) {
        return;
    }
    // Built aside and swapped in, so a failed allocation leaves the old table and its record together.
    wanted.entries.assign(kEntriesPerRow * static_cast<size_t>(height), 0);
    depth_api_init_margin_chamfer(wanted.entries.data(), width, height, wanted.left, wanted.margin, wanted.right,
                                  wanted.radius);
    chamfer_ = std::move(wanted);
}

int MgcNoiseRemovalFilter::runKernel(uint16_t* pixels, int width, int height) {
    const Params& p = current_filter_params;
    return depth_api_margin_filter_with_chamfer(pixels, width, height, static_cast<int>(p.margin_y_th),
                                                static_cast<int>(p.limit_x_th), static_cast<int>(p.limit_y_th),
                                                chamfer_.entries.data());
}

void MgcNoiseRemovalFilter::printParams(const Params& p) const {
    std::printf("width:            %u\n", p.width);
    std::printf("height:           %u\n", p.height);
    std::printf("max_width_left:   %u\n", p.max_width_left);
    std::printf("max_width_right:  %u\n", p.max_width_right);
    std::printf("max_radius:       %u\n", p.max_radius);
    std::printf("limit_x_th:       %u\n", p.limit_x_th);
    std::printf("limit_y_th:       %u\n", p.limit_y_th);
    std::printf("margin_x_th:      %u\n", p.margin_x_th);
    std::printf("margin_y_th:      %u\n", p.margin_y_th);
}

}  // namespace refine
