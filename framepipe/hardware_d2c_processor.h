// Hardware depth-to-colour alignment: the host's depth resize driven by the alignment settings (camera
// intrinsics, a scale and four border extensions), with the aligned intrinsics stamped on every frame it
// produces, so the output says which camera it now lines up with.
#pragma once

#include <atomic>
#include <cstdint>

#include "framepipe/wrapped_host_filter.h"

namespace framepipe {

class HardwareD2CProcessor : public WrappedHostFilter {
public:
    HardwareD2CProcessor();

    const char* get_name() override;
    // The alignment settings are not schema items: both refuse, whatever they are given.
    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    double get_config_value(const char* name, tq_error** error) override;
    void set_config_value(const char* name, double value, tq_error** error) override;
    // The first frame after new settings configures the resize for its size; later frames reuse that.
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    // Forgets the settings: until new ones arrive every frame is refused.
    void reset_filter(tq_error** error) override;
    uint32_t get_config_schema_list_count(const tq_filter_config_schema_list_t* list, tq_error** error) override;
    tq_filter_config_schema_item get_config_schema_list_item(const tq_filter_config_schema_list_t* list,
                                                             uint32_t index, tq_error** error) override;

    // Re-describes frame (a new output, never the caller's input) with the stored intrinsic, no
    // distortion and an identity extrinsic to the colour sensor. frame's profile is replaced by a copy,
    // so a profile it shares with other frames is never changed.
    virtual void modifyFrameIntrinsicParams(tq_frame_t* frame, tq_error** error);

    // Never fails; the next frame reconfigures the resize.
    void set_hardware_d2c_params(TQCameraIntrinsic intrinsic, uint8_t mode, float scale, int16_t left, int16_t top,
                                 int16_t right, int16_t bottom, bool first, bool second, tq_error** error);

protected:
    TQCameraIntrinsic& storedIntrinsic() { return intrinsic_; }

private:
    // Derives the resize target for a W x H source and configures the resize; false with an error when
    // the settings give no target or the resize refuses them.
    bool preProcessParams(uint32_t width, uint32_t height, tq_error** error);
    // Moves a scale into the borders and the intrinsic when the scaled image is the source itself with
    // scaled borders; the target is then produced at scale 1.
    void normalise(uint32_t width, uint32_t height, int64_t* targetWidth, int64_t* targetHeight);

    TQCameraIntrinsic intrinsic_{};
    uint8_t mode_ = 0;
    uint32_t outputWidth_ = 0;
    uint32_t outputHeight_ = 0;
    float scale_ = 1.0f;
    int16_t left_ = 0;
    int16_t top_ = 0;
    int16_t right_ = 0;
    int16_t bottom_ = 0;
    bool first_ = false;
    bool second_ = false;
    std::atomic<bool> prepared_{false};
};

}  // namespace framepipe
