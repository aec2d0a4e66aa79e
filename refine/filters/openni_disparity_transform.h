// OpenNIDisparityTransform: the OpenNI variant of the disparity-to-depth conversion. Every stream is
// decoded with one stereo rule, and the converted image can be resampled, cropped and bordered into a
// target of a configured size, with the stream's intrinsics moved to match.
#pragma once

#include <cstdint>

#include "refine/filters/disparity_conversion.h"

namespace refine {

class OpenNIDisparityTransform : public DisparityConversion {
public:
    OpenNIDisparityTransform();
    ~OpenNIDisparityTransform() override;

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;

    // Samples and converts src (width x height) into dst (dst_width x dst_height); false when a size is 0
    // or the scale is below 0.001.
    bool frameSamplingProcess(const uint16_t* src, int width, int height, uint16_t* dst);

private:
    bool calculate_d2d_lookup_table(tq_error** error) override;
    tq_frame_t* convertFrame(const tq_frame_t* frame, const tqplugin::DepthInput& in, TQFormat format,
                             tq_error** error) override;
    tq_frame_t* samplingProcess(const tq_frame_t* frame, const tqplugin::DepthInput& in, TQFormat format,
                                tq_error** error);
    // Gives the output a copy of the input's stream profile sized to the target, its intrinsics moved
    // for the crops the device's target sizes stand for.
    bool attachTargetProfile(const tq_frame_t* depth, tq_frame_t* output, tq_error** error);

    bool samplingEnabled;
    float scale;
    int32_t x_cut;
    int32_t y_cut;
    int32_t x_set;
    int32_t y_set;
    int32_t dst_width;
    int32_t dst_height;
};

}  // namespace refine
