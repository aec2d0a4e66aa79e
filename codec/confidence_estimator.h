// ConfidenceEstimator: an 8-bit mask of the depth values that can be trusted, 255 for a non-zero depth
// inside the range the frame's depth unit can express, 0 elsewhere.
#pragma once

#include <cstdint>

#include "common/priv_filter.h"

namespace codec {

// The mask threshold for a depth value scale: the low 16 bits of the whole part of s * 65535.
uint16_t confidenceThreshold(float valueScale);

class ConfidenceEstimator : public tqplugin::IPrivFilter {
public:
    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    // A depth frame, or the depth frame of a frameset; the result is a new confidence frame (type 11,
    // format 9) of the same size. Depth that is not converted from a disparity-based stream yields no
    // frame and no error.
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
};

}  // namespace codec
