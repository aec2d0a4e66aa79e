// SpatialFastFilter: median smoothing of a depth or disparity frame over a 3 x 3 or 5 x 5 window, which
// removes isolated outliers and fills single-pixel holes without blurring edges.
#pragma once

#include <cstdint>
#include <mutex>

#include "common/priv_filter.h"
#include "refine/filters/frame_info.h"

namespace refine {

class SpatialFastFilter : public tqplugin::IPrivFilter {
public:
    SpatialFastFilter();
    ~SpatialFastFilter() override;

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    void set_filter_config_data(const void* data, size_t size, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

    struct Params {
        uint8_t radius;
    };

private:
    // True when the frame size differs from the one the working parameters came from, or the
    // configuration changed since; remembers the size and clears the changed flag.
    bool check_frame_info_changed(const FrameInfoInner& info);
    bool updateConfig(const FrameInfoInner& info, tq_error** error);

    std::recursive_mutex mutex;
    bool changed;
    Params anchor_params;
    FrameInfoInner frame_info;
    FrameInfoInner current_frame_info;
    Params current_filter_params;
};

}  // namespace refine
