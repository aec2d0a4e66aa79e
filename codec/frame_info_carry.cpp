/*
 * Copies an input frame's bookkeeping onto a codec filter's output in a fixed order: index,
 * timestamp, pixel type, value scale, then metadata. Each host call is checked at once. The first
 * failure returns false, and the target keeps whatever was already copied before it.
 */
#include "codec/frame_info_carry.h"

#include "common/errors.h"
#include "tequra/frame.h"

namespace codec {

bool carryFrameInfo(const tq_frame_t* source, tq_frame_t* target, tq_error** error) {
    using tqplugin::hostFailed;
    const uint64_t index = tq_frame_get_index(source, error);
    if (hostFailed(error)) {
        return false;
    }
    tq_frame_set_index(target, index, error);
    if (hostFailed(error)) {
        return false;
    }
    const uint64_t timestamp = tq_frame_get_timestamp_us(source, error);
    if (hostFailed(error)) {
        return false;
    }
    tq_frame_set_timestamp_us(target, timestamp, error);
    if (hostFailed(error)) {
        return false;
    }
    const TQPixelType pixelType = tq_video_frame_get_pixel_type(source, error);
    if (hostFailed(error)) {
        return false;
    }
    tq_video_frame_set_pixel_type(target, pixelType, error);
    if (hostFailed(error)) {
        return false;
    }
    const TQFrameType sourceType = tq_frame_get_type(source, error);
    if (hostFailed(error)) {
        return false;
    }
    const TQFrameType targetType = tq_frame_get_type(target, error);
    if (hostFailed(error)) {
        return false;
    }
    // The value scale is copied only when both frames are depth frames; otherwise the target's
    // scale is left alone.
    if (sourceType == TQ_FRAME_DEPTH && targetType == TQ_FRAME_DEPTH) {
        const float scale = tq_depth_frame_get_value_scale(source, error);
        if (hostFailed(error)) {
            return false;
        }
        tq_depth_frame_set_value_scale(target, scale, error);
        if (hostFailed(error)) {
            return false;
        }
    }
    // Walks every metadata type index below TQ_FRAME_METADATA_TYPE_COUNT. A key absent on the
    // source is not cleared on the target, so the target keeps any value it already had for it.
    for (int type = 0; type < TQ_FRAME_METADATA_TYPE_COUNT; ++type) {
        const auto key = static_cast<TQFrameMetadataType>(type);
        const bool present = tq_frame_has_metadata(source, key, error);
        if (hostFailed(error)) {
            return false;
        }
        if (present) {
            const int64_t value = tq_frame_get_metadata_value(source, key, error);
            if (hostFailed(error)) {
                return false;
            }
            tq_frame_set_metadata_value(target, key, value, error);
            if (hostFailed(error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace codec
