// Alignment for the Cedar devices: the hardware alignment of every device, plus a correction of the
// stored intrinsic by a scale factor and a pixel offset that the device gives for a 640-pixel-wide
// image. Each new pre-process parameter corrects the intrinsic once, on the next frame.
#pragma once

#include <atomic>

#include "framepipe/hardware_d2c_processor.h"

namespace framepipe {

class CedarHardwareD2CProcessor : public HardwareD2CProcessor {
public:
    CedarHardwareD2CProcessor() = default;

    // The chains publish both alignment processors under one name.
    const char* get_name() override;
    void modifyFrameIntrinsicParams(tq_frame_t* frame, tq_error** error) override;

    // Never fails; the next frame applies the correction.
    void setPreProcessParam(tq_d2c_pre_process_param param, tq_error** error);
    // in corrected by the stored parameter, width and height unchanged. An intrinsic without a width, or
    // a correction that leaves no finite value, comes out unchanged.
    void applyIntrinsicCorrection(const TQCameraIntrinsic& in, TQCameraIntrinsic& out) const;

private:
    tq_d2c_pre_process_param param_{};
    // Nothing to correct until the device gives a parameter.
    std::atomic<bool> corrected_{true};
};

}  // namespace framepipe
