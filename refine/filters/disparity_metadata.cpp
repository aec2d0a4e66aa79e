/*
 * Reads whether a frame carries the disparity search offset metadata and, if so, its value.
 */
#include "refine/filters/disparity_metadata.h"

#include "common/errors.h"
#include "tequra/frame.h"

namespace refine {

bool readDisparitySearchOffset(const tq_frame_t* frame, tq_error** error, bool& present, int64_t& value) {
    using tqplugin::hostFailed;
    present = tq_frame_has_metadata(frame, kDisparitySearchOffsetMetadata, error);
    if (hostFailed(error)) {
        return false;
    }
    // Reset first, so an absent offset reads as 0 and the caller never sees a stale value.
    value = 0;
    if (present) {
        value = tq_frame_get_metadata_value(frame, kDisparitySearchOffsetMetadata, error);
        if (hostFailed(error)) {
            return false;
        }
    }
    return true;
}

}  // namespace refine
