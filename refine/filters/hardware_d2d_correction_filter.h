// HardwareD2DCorrectionFilter: where the device converted disparity to depth itself, pixels without a
// valid disparity come out at the depth its disparity search offset alone produces. This filter finds
// that depth from the stream's baseline and focal length and each frame's offset, and clears the pixels
// that carry it.
#pragma once

#include <cstdint>

#include "common/priv_filter.h"
#include "common/stream_profile_owner.h"

namespace refine {

class HardwareD2DCorrectionFilter : public tqplugin::IPrivFilter {
public:
    HardwareD2DCorrectionFilter();

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
    void print_key_params() override;

private:
    // Caches the depth frame's stream profile and its baseline x focal length; keeps the cached one while
    // the frame's size and format still match it.
    bool followStreamProfile(const tq_frame_t* depth, tq_error** error);
    // One raw code step of packed 12- and 14-bit depth at the value scale; recomputed only when the scale
    // changes.
    void calculate_y12_y14_lsb(uint8_t bits, float scale);

    double disp_offset;
    double invalid_depth;
    double fb;
    bool dirty;
    float lsb;
    float lsbScale;
    tq::StreamProfileOwner profile;
};

}  // namespace refine
