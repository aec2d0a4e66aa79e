// What a device context hands out per sensor type.
#pragma once

#include <cstdint>

#include "tequra/types.h"

namespace framepipe {

class IFrameProcessor {
public:
    // A new frame for the caller, or null with an error.
    virtual tq_frame_t* process(tq_frame_t* frame, tq_error** error) = 0;
    // The combined schema text, valid while the processor lives.
    virtual const char* getConfigSchema(tq_error** error) = 0;
    virtual void updateConfig(uint8_t count, const char** values, tq_error** error) = 0;
    virtual ~IFrameProcessor() = default;
};

}  // namespace framepipe
