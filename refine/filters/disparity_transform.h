// DisparityTransform: turns the raw disparity codes of a disparity-based stream into depth in the
// configured depth unit, through a table built from the stream's disparity parameters (stereo or mono).
#pragma once

#include "refine/filters/disparity_conversion.h"

namespace refine {

class DisparityTransform : public DisparityConversion {
public:
    DisparityTransform();
    ~DisparityTransform() override;

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;

private:
    bool calculate_d2d_lookup_table(tq_error** error) override;
    tq_frame_t* convertFrame(const tq_frame_t* frame, const tqplugin::DepthInput& in, TQFormat format,
                             tq_error** error) override;

    bool stereo_camera_init_lookup_table(tq_error** error);
    bool mono_camera_init_lookup_table(tq_error** error);
};

}  // namespace refine
