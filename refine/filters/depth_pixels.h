// The 16-bit pixels of a depth frame for filters that write every output pixel themselves: the input is
// read where it lies and the output starts blank, so a frame is never copied only to be overwritten.
#pragma once

#include <cstdint>

#include "common/depth_flow.h"
#include "tequra/types.h"

namespace refine {

// The input's pixels. Refuses (with an error naming the filter) a frame whose data does not hold exactly
// width x height 16-bit values, so no conversion reads past its buffer. False after an error.
bool readDepthPixels(const tqplugin::DepthInput& in, uint32_t width, uint32_t height, const char* filterName,
                     tq_error** error, const uint16_t*& pixels);

// A new frame like the depth frame (same information and profile) whose data starts zeroed, with the
// input's pixels checked as readDepthPixels does. Null after an error; `dst` points into the new frame.
tq_frame_t* createBlankDepthOutput(const tqplugin::DepthInput& in, uint32_t width, uint32_t height,
                                   const char* filterName, tq_error** error, const uint16_t*& src, uint16_t*& dst);

}  // namespace refine
