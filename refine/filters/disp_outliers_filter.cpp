/*
 * Removes disparity outliers with an engine built for the frame size. Two records are kept:
 * anchor_params, the built-in defaults for 320 x 200 in the chosen search range mode, and
 * current_filter_params, that anchor scaled to the last frame's size and given to the engine.
 * Configuration and reset rewrite the anchor and set config_changed. filter_process, under the
 * recursive mutex, rebuilds the engine through rebuildFor when there is none, the size changed or
 * the configuration did. It then runs the engine in place on the output frame's pixels.
 */
#include "refine/filters/disp_outliers_filter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/config_args.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "refine/filters/scaled_limit.h"

namespace refine {

namespace {

constexpr const char* kSchema =
    "search_range_mode, integer, 0, 1, 1, 0, disparity search range mode: 0=FULL, 1=OFFSET_80";
constexpr const char* kClassName = "DispOutliersFilter";
constexpr const char* kProcessError = "disp outliers filter error";
constexpr const char* kModeArg = "search_range_mode";
constexpr const char* kInvalidParams = "invalid params";
constexpr const char* kRebuildFunction = "update_all_config_and_initial";
constexpr const char* kSizeArg = "width||height";
// update_filter_config refuses any argc other than this: one value for the one schema row.
constexpr size_t kParamCount = 1;

// The size the built-in defaults are written for.
constexpr uint16_t kAnchorWidth = 320;
constexpr uint16_t kAnchorHeight = 200;
// Frames so much narrower than the anchor that their limits would vanish are refused.
constexpr float kSmallestScale = 0.00001f;

// What the search range mode changes.
struct ModeDefaults {
    float min_disp_mean;
    float disp_contrast;  // far and near max_disp_contrast
    uint16_t noise_low;
    uint16_t noise_high;
};
constexpr ModeDefaults kFullRangeDefaults{1400.0f, 1.0f, 1564, 1971};
// The offset mode lowers the far minimum mean and moves both near noise bounds down by 640, with a
// larger contrast on both sides.
constexpr ModeDefaults kOffset80Defaults{760.0f, 1.84f, 924, 1331};

// Only these four fields change and every other field of p stays, so a mode can be laid over a
// record that is already filled.
void applyModeDefaults(DispOutliersFilterParams& p, const ModeDefaults& mode) {
    p.dub_far_params.min_disp_mean = mode.min_disp_mean;
    p.dub_far_params.max_disp_contrast = mode.disp_contrast;
    p.dub_near_params.max_disp_contrast = mode.disp_contrast;
    p.dub_near_params.noise_interval = {mode.noise_low, mode.noise_high};
}

// The isolation defaults, the same for far and near noise but for the intervals.
void setIsolation(DispOutliersFilterParams::IsolateNoiseParams& iso, std::vector<DiffInterval> intervals) {
    // The count is taken before the move, since a moved-from vector's size is no longer the
    // interval count.
    iso.isolate_diff_num = static_cast<uint16_t>(intervals.size());
    iso.isolate_diff_intervals = std::move(intervals);
    iso.isolate_neighbor_dist = 50;
    iso.isolate_direction_num = 2;
    iso.isolate_neighbor_dist_second = 35;
    iso.isolate_diff_max = 30;
}

// Every field of the built-in record for 320 x 200 in the given mode.
DispOutliersFilterParams anchorDefaults(DISP_SEARCH_RANGE_MODE mode) {
    DispOutliersFilterParams p;
    p.spec_params = {kAnchorWidth, kAnchorHeight, /*new_val=*/0, /*max_speckle_size=*/50, /*max_diff=*/8};

    auto& far = p.dub_far_params;
    far.max_pixel_count = 3600;
    far.max_y_ratio = 1.0f;
    far.max_w_ratio = 0.4f;
    far.max_h_ratio = 0.4f;
    far.roi_coords = {{0.5f, 0.5f, 1.0f, 1.0f}};
    // Each count comes from the list it describes, so count and list agree in the defaults.
    far.roi_count = static_cast<uint16_t>(far.roi_coords.size());
    setIsolation(p.iso_far_params, {{440, 1500}, {150, 370}, {390, 400}});

    auto& near = p.dub_near_params;
    near.max_pixel_count = 500;
    near.roi_coords = {{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}};
    near.roi_count = static_cast<uint16_t>(near.roi_coords.size());
    near.max_pixel_count_big_noise = 900;
    near.roi_coords_big_noise = {{0.25f, 0.0f, 0.4f, 0.3f}};
    near.roi_count_big_noise = static_cast<uint16_t>(near.roi_coords_big_noise.size());
    setIsolation(p.iso_near_params, {{320, 720}});

    // Any mode other than OFFSET_80 takes the full-range defaults.
    applyModeDefaults(p, mode == DISP_SEARCH_RANGE_OFFSET_80 ? kOffset80Defaults : kFullRangeDefaults);
    return p;
}

// A frame side in the record's 16-bit field; sides beyond it saturate, and the engine refuses them.
uint16_t sideField(uint32_t side) {
    // Example: a 70000-pixel side is stored as 65535.
    return static_cast<uint16_t>(std::min<uint32_t>(side, UINT16_MAX));
}

void printRois(const char* name, const std::vector<ROICoord>& rois) {
    for (size_t k = 0; k < rois.size(); ++k) {
        const ROICoord& r = rois[k];
        std::printf("  %s %zu: x_b=%g, y_b=%g, x_e=%g, y_e=%g\n", name, k, static_cast<double>(r.x_b),
                    static_cast<double>(r.y_b), static_cast<double>(r.x_e), static_cast<double>(r.y_e));
    }
}

void printIsolation(const DispOutliersFilterParams::IsolateNoiseParams& iso, bool withDistances) {
    std::printf("  isolate_diff_num: %u\n", iso.isolate_diff_num);
    for (size_t k = 0; k < iso.isolate_diff_intervals.size(); ++k) {
        const DiffInterval& iv = iso.isolate_diff_intervals[k];
        std::printf("  isolate_diff_interval %zu: low_diff=%u, high_diff=%u\n", k, iv.low_diff, iv.high_diff);
    }
    if (!withDistances) return;
    std::printf("  isolate_neighbor_dist: %u\n", iso.isolate_neighbor_dist);
    std::printf("  isolate_direction_num: %u\n", iso.isolate_direction_num);
    std::printf("  isolate_neighbor_dist_second: %u\n", iso.isolate_neighbor_dist_second);
    std::printf("  isolate_diff_max: %u\n", iso.isolate_diff_max);
}

void printRecord(const DispOutliersFilterParams& p) {
    std::printf("spec_params: \n");
    std::printf("  width: %u\n", p.spec_params.img_width);
    std::printf("  height: %u\n", p.spec_params.img_height);
    std::printf("  max_size: %u\n", p.spec_params.max_speckle_size);
    std::printf("  max_diff: %u\n", p.spec_params.max_diff);
    std::printf("dub_far_params: \n");
    std::printf("  max_pixel_count: %u\n", p.dub_far_params.max_pixel_count);
    std::printf("  roi_count: %u\n", p.dub_far_params.roi_count);
    printRois("roi", p.dub_far_params.roi_coords);
    std::printf("iso_far_params: \n");
    printIsolation(p.iso_far_params, true);
    std::printf("dub_near_params: \n");
    std::printf("  max_pixel_count: %u\n", p.dub_near_params.max_pixel_count);
    std::printf("  roi_count: %u\n", p.dub_near_params.roi_count);
    printRois("roi", p.dub_near_params.roi_coords);
    std::printf("  max_pixel_count_big_noise: %u\n", p.dub_near_params.max_pixel_count_big_noise);
    std::printf("  roi_count_big_noise: %u\n", p.dub_near_params.roi_count_big_noise);
    printRois("roi_big_noise", p.dub_near_params.roi_coords_big_noise);
    std::printf("iso_near_params: \n");
    printIsolation(p.iso_near_params, false);
}

}  // namespace

DispOutliersFilter::DispOutliersFilter() {
    // Full-range mode until a configuration says otherwise; the current record starts as the
    // unscaled anchor.
    initialize_anchor_params(DISP_SEARCH_RANGE_FULL);
    current_filter_params = anchor_params;
    // An engine for the anchor size is ready from the start; the first frame rebuilds for its own size.
    engine = do_filter_init(anchor_params);
}

DispOutliersFilter::~DispOutliersFilter() {
    // Frees the engine if a frame or the constructor left one.
    releaseEngine();
}

const char* DispOutliersFilter::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void DispOutliersFilter::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    if (!paramCountMatches(argc, kParamCount, error)) {
        return;
    }
    // Read as unsigned, so "-1" is out of range like "2".
    const auto mode = static_cast<unsigned>(parseInteger(argAt(argv, 0), -1));
    if (mode > DISP_SEARCH_RANGE_OFFSET_80) {
        reportParamOutOfRange(error, kModeArg);
        return;
    }
    // The lock keeps the anchor from being rewritten while filter_process copies it for a rebuild.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    initialize_anchor_params(static_cast<DISP_SEARCH_RANGE_MODE>(mode));
    // The engine and current record stay as they are; the next frame sees the flag and rebuilds
    // from the new anchor.
    config_changed = true;
}

void DispOutliersFilter::reset_filter(tq_error**) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    initialize_anchor_params(DISP_SEARCH_RANGE_FULL);
    // Unlike a configuration, reset also puts the unscaled anchor in the current record at once;
    // the engine is replaced with the next frame.
    current_filter_params = anchor_params;
    config_changed = true;
}

void DispOutliersFilter::initialize_anchor_params(DISP_SEARCH_RANGE_MODE mode) {
    anchor_params = anchorDefaults(mode);
    search_range_mode = mode;
}

void DispOutliersFilter::apply_search_range_mode_defaults(DISP_SEARCH_RANGE_MODE mode) {
    if (mode == DISP_SEARCH_RANGE_FULL) {
        applyModeDefaults(anchor_params, kFullRangeDefaults);
    }
}

bool DispOutliersFilter::need_algo_reinitial(uint32_t width, uint32_t height) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // last_width and last_height start at 0, so before the first rebuild any real frame size
    // counts as a change.
    return width != last_width || height != last_height;
}

DispOutliersFilterParams DispOutliersFilter::update_all_config_and_initial(uint32_t width, uint32_t height,
                                                                           tq_error** error) {
    // Writes only the returned copy, not current_filter_params, yet replaces the filter's engine
    // and last size as a frame would.
    DispOutliersFilterParams current;
    rebuildFor(width, height, error, current);
    return current;
}

bool DispOutliersFilter::rebuildFor(uint32_t width, uint32_t height, tq_error** error,
                                    DispOutliersFilterParams& current) {
    using namespace tqplugin;
    // The copy comes first, so both refusals below leave current as the unscaled anchor.
    current = anchor_params;
    // A zero height would pass the width-ratio check below, so both zero sides are refused here.
    if (width == 0 || height == 0) {
        reportError(error, kInvalidParams, kRebuildFunction, kSizeArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    // Frames of the anchor's size take the defaults as they are. Any other size is scaled, also when the
    // current record already names that size: after a failed engine the current record may say one size
    // while holding another's limits.
    const auto& anchor = anchor_params.spec_params;
    if (width != anchor.img_width || height != anchor.img_height) {
        // The width ratio scales both axes; the height ratio is not used.
        const float s = static_cast<float>(width) / static_cast<float>(anchor.img_width);
        // Pixel-count limits scale by area and distances by the side ratio. Example: 640 x 400
        // gives s = 2 and area = 4, and 640 x 200 gives the same, since the height is ignored.
        const float area = s * s;
        // Example: width 1 gives s = 1/320 = 0.003125 and an area of about 0.0000098, below the
        // limit, so it is refused; width 2 gives an area of about 0.000039 and passes.
        if (!(s >= kSmallestScale) || !(area >= kSmallestScale)) {
            reportError(error, kInvalidParams, kRebuildFunction, kSizeArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
            return false;
        }
        auto& speckle = current.spec_params;
        speckle.img_width = sideField(width);
        speckle.img_height = sideField(height);
        speckle.max_speckle_size = scaleLimit16(area, speckle.max_speckle_size);
        current.dub_far_params.max_pixel_count = scaleLimit16(area, current.dub_far_params.max_pixel_count);
        auto& near = current.dub_near_params;
        near.max_pixel_count = scaleLimit16(area, near.max_pixel_count);
        near.max_pixel_count_big_noise = scaleLimit16(area, near.max_pixel_count_big_noise);
        // Both isolation records scale the same way; their diff intervals, direction count and
        // diff max stay unscaled.
        for (auto* iso : {&current.iso_far_params, &current.iso_near_params}) {
            iso->isolate_neighbor_dist = scaleLimit16(s, iso->isolate_neighbor_dist);
            iso->isolate_neighbor_dist_second = scaleLimit16(s, iso->isolate_neighbor_dist_second);
        }
    }
    // Cleared only once the size passed, so after a refused size a pending configuration is still
    // marked.
    config_changed = false;
    releaseEngine();
    engine = do_filter_init(current);
    // Recorded after the engine is built, so need_algo_reinitial compares the next frame against
    // this size.
    last_width = width;
    last_height = height;
    return true;
}

void DispOutliersFilter::releaseEngine() {
    if (engine != nullptr) {
        do_filter_deinit(engine);
        std::free(engine);
        // Nulling the pointer makes a second call, such as the destructor's after a rebuild, do
        // nothing.
        engine = nullptr;
    }
}

tq_frame_t* DispOutliersFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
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
    // The lock is recursive because need_algo_reinitial takes it again while it is held here.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Without an engine (a size that could not be scaled to, or an engine that could not be made) every
    // frame tries again, so one bad frame never stalls the frames after it.
    if (engine == nullptr || need_algo_reinitial(width, height) || config_changed) {
        // Released first, so a refused size leaves the engine null rather than one built for
        // another size.
        releaseEngine();
        if (!rebuildFor(width, height, error, current_filter_params)) {
            hostFailed(error);  // the report lines of the refusal
            return nullptr;
        }
    }
    uint16_t* pixels = nullptr;
    // The engine works in place on the pixels of this output frame; output drops the frame if a
    // later step fails.
    tq::Frame output(copyDepthForKernel(in, width, height, kClassName, error, pixels));
    if (output.handle() == nullptr) {
        return nullptr;
    }
    // The engine takes int sides; sides above INT_MAX are clamped for the call.
    const int w = static_cast<int>(std::min<uint32_t>(width, INT_MAX));
    const int h = static_cast<int>(std::min<uint32_t>(height, INT_MAX));
    // A nonzero engine result refuses the frame, and the output frame is dropped with it.
    if (do_filter_impl(engine, pixels, w, h, current_filter_params) != 0) {
        reportError(error, kProcessError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    return finishDepthOutput(frame, in, const_cast<tq_frame_t*>(output.release()), error);
}

void DispOutliersFilter::print_key_params() {
    // Under the lock, so a configuration call on another thread never prints a record half rewritten.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    std::printf("anchor_params: \n");
    // The mode prints as its number: 0 for the full range, 1 for the range offset by 80.
    std::printf("search_range_mode: %d\n", static_cast<int>(search_range_mode));
    printRecord(anchor_params);
    std::printf("current_filter_params: \n");
    printRecord(current_filter_params);
}

}  // namespace refine
