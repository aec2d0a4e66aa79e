// The stream profile behind tq_stream_profile_t: the shape of the frames of one stream.
#ifndef TEQURA_HOST_STREAM_PROFILE_OBJECT_H
#define TEQURA_HOST_STREAM_PROFILE_OBJECT_H

#include <array>
#include <optional>

#include "ref.h"
#include "tequra/types.h"

namespace tequra_host {

// One extrinsic slot per sensor type, indexed by the type's number from 0 through
// TQ_SENSOR_IR_FLOOD.
constexpr int kSensorTypeCount = TQ_SENSOR_IR_FLOOD + 1;

struct StreamProfile : RefCounted<StreamProfile> {
    // The defaults describe a depth Y16 profile of zero size; make_video_profile overwrites the
    // frame type, format, size and rate.
    TQFrameType frame_type = TQ_FRAME_DEPTH;
    TQFormat format = TQ_FORMAT_Y16;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fps = 0;
    TQCameraIntrinsic intrinsic{};
    TQCameraDistortion distortion{};
    // An empty optional marks a sensor type whose extrinsic was never set.
    std::array<std::optional<TQExtrinsic>, kSensorTypeCount> extrinsics{};
    std::optional<TQDisparityParam> disparity;

    // An independent copy with one reference.
    Ref<StreamProfile> clone() const { return Ref<StreamProfile>::adopt(new StreamProfile(*this)); }
};

inline tq_stream_profile_t* to_handle(StreamProfile* profile) {
    return reinterpret_cast<tq_stream_profile_t*>(profile);
}
// The const is cast away, and the handle must have come from to_handle on a StreamProfile.
inline StreamProfile* from_handle(const tq_stream_profile_t* profile) {
    return const_cast<StreamProfile*>(reinterpret_cast<const StreamProfile*>(profile));
}

}  // namespace tequra_host

#endif
