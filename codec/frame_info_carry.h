// What a codec filter's output keeps of its input: index, timestamp, pixel type, value scale and
// metadata. The output's own format and stream profile stay: they describe what it now holds.
#pragma once

#include "tequra/types.h"

namespace codec {

// False after a host-error report.
bool carryFrameInfo(const tq_frame_t* source, tq_frame_t* target, tq_error** error);

}  // namespace codec
