// The depth sensor's processor: a chain processor that also hands hardware alignment settings to the
// alignment filters of its chain.
#pragma once

#include <vector>

#include "framepipe/basic_frame_processor.h"

namespace framepipe {

class DepthFrameProcessor : public BasicFrameProcessor {
public:
    DepthFrameProcessor(tq_device_info_t* deviceInfo, std::vector<FilterConfig> chain);

    // Both go to every filter of the chain that takes them, unchanged and in chain order; a filter's
    // refusal does not keep the settings from the others.
    void setHardwareD2CParams(TQCameraIntrinsic intrinsic, uint8_t mode, float scale, int16_t left, int16_t top,
                              int16_t right, int16_t bottom, bool first, bool second);
    void setPreProcessParam(tq_d2c_pre_process_param param);
};

}  // namespace framepipe
