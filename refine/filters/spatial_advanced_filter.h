// SpatialAdvancedFilter: recursive, edge-preserving smoothing of a depth or disparity frame with small
// holes filled from their valid neighbours. Neighbours blend only where they are within the depth step a
// surface may make at that depth, so edges stay sharp.
#pragma once

#include <cstdint>
#include <mutex>

#include "common/priv_filter.h"
#include "refine/filters/frame_info.h"

namespace refine {

class SpatialAdvancedFilter : public tqplugin::IPrivFilter {
public:
    SpatialAdvancedFilter();
    ~SpatialAdvancedFilter() override;

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    void set_filter_config_data(const void* data, size_t size, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

#pragma pack(push, 1)
    struct Params {
        uint8_t magnitude;
        float alpha;         // checked, never weighs: the blend is the plain mean
        uint16_t disp_diff;  // disparity step with 8 fractional bits
        uint16_t radius;     // holes of up to radius - 1 pixels are filled
    };
#pragma pack(pop)

private:
    // True when the frame facts differ from those the working parameters came from (remembering them), or
    // the configuration changed since; clears the changed flag.
    bool check_frame_info_changed(const FrameInfoInner& info);
    bool updateConfig(const FrameInfoInner& info, tq_error** error);

    std::recursive_mutex mutex;
    bool changed;
    Params anchor_params;
    FrameInfoInner frame_info;
    FrameInfoInner current_frame_info;
    Params current_filter_params;
    uint16_t depth_diff_lut[kDepthBands];
    uint8_t depth_shift;
};

}  // namespace refine
