/*
 * Forwards hardware alignment settings and pre-process parameters to the filters of a depth chain.
 * Every other part of the processing comes from the base chain processor. Each setter walks the
 * held filters and calls the matching bound operation on every filter that has one.
 */
#include "framepipe/depth_frame_processor.h"

#include <utility>

#include "framepipe/errors.h"

namespace framepipe {

DepthFrameProcessor::DepthFrameProcessor(tq_device_info_t* deviceInfo, std::vector<FilterConfig> chain)
    : BasicFrameProcessor(deviceInfo, std::move(chain)) {}

void DepthFrameProcessor::setHardwareD2CParams(TQCameraIntrinsic intrinsic, uint8_t mode, float scale, int16_t left,
                                               int16_t top, int16_t right, int16_t bottom, bool first, bool second) {
    // Filters without this operation bound are skipped.
    for (const ChainFilter& held : filters()) {
        if (held.ops().setHardwareD2CParams != nullptr) {
            // A fresh error holder for each filter, so one filter's error is dropped before the
            // next filter is called.
            LocalError ignored;
            held.ops().setHardwareD2CParams(held.handle(), intrinsic, mode, scale, left, top, right, bottom, first,
                                            second, ignored.out());
        }
    }
}

void DepthFrameProcessor::setPreProcessParam(tq_d2c_pre_process_param param) {
    // Every filter that binds this operation gets the same parameter, for example a Cedar
    // alignment filter.
    for (const ChainFilter& held : filters()) {
        if (held.ops().setPreProcessParam != nullptr) {
            LocalError ignored;
            held.ops().setPreProcessParam(held.handle(), param, ignored.out());
        }
    }
}

}  // namespace framepipe
