// FirPixelOffsetFix: 16-bit depth whose two lowest bits carry no depth becomes 14-bit depth.
#pragma once

#include "common/priv_filter.h"

namespace codec {

class FirPixelOffsetFix : public tqplugin::IPrivFilter {
public:
    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    // A depth frame of 16-bit values that are not disparity codes; any other frame yields no frame and no
    // error, so a chain can offer every frame to the fix.
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;
};

}  // namespace codec
