// DispOutliersFilter: removes isolated far and near outlier regions from disparity frames with the
// disparity-outlier engine. Its one setting is the disparity search range mode; every other value comes
// from built-in defaults for 320 x 200 (the anchor record), scaled to the size of the incoming frames.
#pragma once

#include <cstdint>
#include <mutex>

#include "common/priv_filter.h"
#include "refine/engines/disp_outliers_engine.h"

namespace refine {

enum DISP_SEARCH_RANGE_MODE : uint8_t {
    DISP_SEARCH_RANGE_FULL = 0,       // the full disparity search range
    DISP_SEARCH_RANGE_OFFSET_80 = 1,  // the search range offset by 80
};

class DispOutliersFilter : public tqplugin::IPrivFilter {
public:
    DispOutliersFilter();
    ~DispOutliersFilter() override;

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

    // Rewrites every field and list of the anchor record with the defaults of the mode.
    void initialize_anchor_params(DISP_SEARCH_RANGE_MODE mode);
    // Applies to the anchor record only what the full range changes; nothing for the offset range.
    void apply_search_range_mode_defaults(DISP_SEARCH_RANGE_MODE mode);
    // True when the frame size differs from the last rebuild's.
    bool need_algo_reinitial(uint32_t width, uint32_t height);
    // The anchor record scaled to the frame, with a new engine for it; the unscaled anchor after an error.
    DispOutliersFilterParams update_all_config_and_initial(uint32_t width, uint32_t height, tq_error** error);

private:
    // The current record and engine for the frame size; false after reporting a size that cannot be
    // scaled to.
    bool rebuildFor(uint32_t width, uint32_t height, tq_error** error, DispOutliersFilterParams& current);
    // The one place the engine is released: its buffers, then its record.
    void releaseEngine();

    DoFilterHandle* engine = nullptr;
    std::recursive_mutex mutex;
    uint32_t last_width = 0;
    uint32_t last_height = 0;
    bool config_changed = false;
    DISP_SEARCH_RANGE_MODE search_range_mode = DISP_SEARCH_RANGE_FULL;
    DispOutliersFilterParams anchor_params;
    DispOutliersFilterParams current_filter_params;
};

}  // namespace refine
