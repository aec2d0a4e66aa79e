/*
 * Reads the frame facts the disparity filters need beyond pixels: the search offset metadata and
 * whether a held profile's width, height and format still match the frame. Each host call is
 * checked in turn, and the first failure returns false with the outputs as set so far.
 */
#include "refine/filters/disparity_stream.h"

#include "common/depth_flow.h"
#include "common/errors.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace refine {

bool readDisparitySearchOffset(const tq_frame_t* frame, tq_error** error, bool& present, int64_t& value) {
    using tqplugin::hostFailed;
    present = tq_frame_has_metadata(frame, kDisparitySearchOffsetMetadata, error);
    if (hostFailed(error)) {
        return false;
    }
    value = 0;
    if (present) {
        value = tq_frame_get_metadata_value(frame, kDisparitySearchOffsetMetadata, error);
        if (hostFailed(error)) {
            return false;
        }
    }
    return true;
}

bool profileDescribesFrame(const tq_stream_profile_t* held, const tq_frame_t* depth, TQFormat format, tq_error** error,
                           bool& describes) {
    using tqplugin::hostFailed;
    // Set before any early return, so a failure or a null profile leaves it false.
    describes = false;
    if (held == nullptr) {
        return true;
    }
    // Only the depth member is filled; readDepthSize gets the frame's size from it.
    tqplugin::DepthInput frameOnly;
    frameOnly.depth = depth;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!tqplugin::readDepthSize(frameOnly, error, width, height)) {
        return false;
    }
    const uint32_t heldWidth = tq_video_stream_profile_get_width(held, error);
    if (hostFailed(error)) {
        return false;
    }
    const uint32_t heldHeight = tq_video_stream_profile_get_height(held, error);
    if (hostFailed(error)) {
        return false;
    }
    const TQFormat heldFormat = tq_stream_profile_get_format(held, error);
    if (hostFailed(error)) {
        return false;
    }
    // The bit size is not compared here; holdStreamProfile checks it itself.
    describes = width == heldWidth && height == heldHeight && format == heldFormat;
    return true;
}

}  // namespace refine
