// What the disparity filters read about a frame's stream beyond its pixels: the disparity search offset
// a device stamps on each frame it sends (frame metadata), and whether the stream profile a filter holds
// still describes the frame.
#pragma once

#include <cstdint>

#include "tequra/types.h"

namespace refine {

constexpr TQFrameMetadataType kDisparitySearchOffsetMetadata = TQ_FRAME_METADATA_TYPE_DISPARITY_SEARCH_OFFSET;

// Whether the frame carries the offset, and its value when it does. False after a host-error report.
bool readDisparitySearchOffset(const tq_frame_t* frame, tq_error** error, bool& present, int64_t& value);

// Whether `held` still describes the depth frame: the frame's width and height, and its format (read by
// the caller), are the profile's. A null profile describes no frame and costs no host call. False after a
// host-error report.
bool profileDescribesFrame(const tq_stream_profile_t* held, const tq_frame_t* depth, TQFormat format, tq_error** error,
                           bool& describes);

}  // namespace refine
