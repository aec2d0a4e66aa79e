// The disparity search offset a device stamps on each frame it sends (frame metadata).
#pragma once

#include <cstdint>

#include "tequra/types.h"

namespace refine {

constexpr TQFrameMetadataType kDisparitySearchOffsetMetadata = TQ_FRAME_METADATA_TYPE_DISPARITY_SEARCH_OFFSET;

// Whether the frame carries the offset, and its value when it does. False after a host-error report.
bool readDisparitySearchOffset(const tq_frame_t* frame, tq_error** error, bool& present, int64_t& value);

}  // namespace refine
