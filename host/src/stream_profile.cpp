// Stream profile exports.
#include "frame_object.h"
#include "guarded.h"
#include "stream_profile_object.h"
#include "tequra/stream_profile.h"

namespace tequra_host {
namespace {

// Turns a handle back into its profile; from_handle drops the const, so getters and setters all
// share this one path, and the null check is require's under the argument name "profile".
StreamProfile& profile_arg(const tq_stream_profile_t* profile) {
    return *from_handle(require(profile, "profile"));
}

// The number is used directly as an index into the profile's extrinsics array, so anything outside
// 0 to kSensorTypeCount - 1 fails as "type" before any slot is touched.
int sensor_arg(const TQSensorType& type) {
    const int index = enum_number(type);
    if (index < 0 || index >= kSensorTypeCount) fail_invalid("type", "unknown sensor type");
    return index;
}

// Builds a fresh profile holding one reference and hands that reference to the caller, who drops
// it through tq_delete_stream_profile. Only the frame type is checked; format, width, height and
// fps are stored as given. Intrinsic and distortion start zeroed, with no extrinsics and no
// disparity.
tq_stream_profile_t* make_video_profile(const TQFrameType& requested_type, TQFormat format, uint32_t width,
                                        uint32_t height, uint32_t fps) {
    const TQFrameType frame_type = frame_type_arg(requested_type, "frameType");
    // Checked before the allocation, so a rejected frame type creates no object.
    if (!is_video_type(frame_type)) fail_invalid("frameType", "a video stream profile needs a video frame type");
    auto profile = Ref<StreamProfile>::adopt(new StreamProfile);
    profile->frame_type = frame_type;
    profile->format = format;
    profile->width = width;
    profile->height = height;
    profile->fps = fps;
    return to_handle(profile.leak());
}

}  // namespace
}  // namespace tequra_host

using namespace tequra_host;

extern "C" {

tq_stream_profile_t* tq_create_video_stream_profile(TQFrameType frameType, TQFormat format, uint32_t width,
                                                    uint32_t height, uint32_t fps, tq_error** error) {
    return guarded(error, "tq_create_video_stream_profile", static_cast<tq_stream_profile_t*>(nullptr),
                   [&] { return make_video_profile(frameType, format, width, height, fps); });
}

tq_stream_profile_t* tq_create_disparity_based_stream_profile(TQFrameType frameType, TQFormat format, uint32_t width,
                                                              uint32_t height, uint32_t fps, TQDisparityParam param,
                                                              tq_error** error) {
    return guarded(error, "tq_create_disparity_based_stream_profile", static_cast<tq_stream_profile_t*>(nullptr), [&] {
        // The video checks of make_video_profile apply unchanged. The disparity is filled in
        // afterwards on the new object, which is what makes tq_stream_profile_is_disparity_based
        // report true for it.
        tq_stream_profile_t* handle = make_video_profile(frameType, format, width, height, fps);
        from_handle(handle)->disparity = param;
        return handle;
    });
}

tq_stream_profile_t* tq_create_stream_profile_from_other_stream_profile(const tq_stream_profile_t* profile,
                                                                        tq_error** error) {
    // The clone copies every field, extrinsics and disparity included, but starts its own count at
    // one, so releasing or changing either profile leaves the other alone.
    return guarded(error, "tq_create_stream_profile_from_other_stream_profile",
                   static_cast<tq_stream_profile_t*>(nullptr),
                   [&] { return to_handle(profile_arg(profile).clone().leak()); });
}

tq_stream_profile_t* tq_create_stream_profile_with_new_format(const tq_stream_profile_t* profile, TQFormat format,
                                                              tq_error** error) {
    return guarded(error, "tq_create_stream_profile_with_new_format", static_cast<tq_stream_profile_t*>(nullptr), [&] {
        // Everything but the format is kept from the source, for example a 640 x 480 Y16 profile
        // with its extrinsics becomes the same profile in the new format.
        Ref<StreamProfile> copy = profile_arg(profile).clone();
        copy->format = format;
        return to_handle(copy.leak());
    });
}

void tq_delete_stream_profile(const tq_stream_profile_t* profile, tq_error** error) {
    // Drops one reference only; the object is freed when its last reference goes, so other holders
    // of the same profile keep it alive.
    guarded(error, "tq_delete_stream_profile", [&] { profile_arg(profile).release(); });
}

TQFormat tq_stream_profile_get_format(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_stream_profile_get_format", TQ_FORMAT_UNKNOWN,
                   [&] { return profile_arg(profile).format; });
}

TQFrameType tq_stream_profile_get_frame_type(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_stream_profile_get_frame_type", TQ_FRAME_VIDEO,
                   [&] { return profile_arg(profile).frame_type; });
}

uint32_t tq_video_stream_profile_get_width(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_video_stream_profile_get_width", 0u, [&] { return profile_arg(profile).width; });
}

uint32_t tq_video_stream_profile_get_height(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_video_stream_profile_get_height", 0u, [&] { return profile_arg(profile).height; });
}

uint32_t tq_video_stream_profile_get_fps(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_video_stream_profile_get_fps", 0u, [&] { return profile_arg(profile).fps; });
}

void tq_video_stream_profile_set_width(tq_stream_profile_t* profile, uint32_t width, tq_error** error) {
    // Setters change the shared object in place, so every holder of a reference to this profile
    // sees the new value at once.
    guarded(error, "tq_video_stream_profile_set_width", [&] { profile_arg(profile).width = width; });
}

void tq_video_stream_profile_set_height(tq_stream_profile_t* profile, uint32_t height, tq_error** error) {
    guarded(error, "tq_video_stream_profile_set_height", [&] { profile_arg(profile).height = height; });
}

TQCameraIntrinsic tq_video_stream_profile_get_intrinsic(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_video_stream_profile_get_intrinsic", TQCameraIntrinsic{},
                   [&] { return profile_arg(profile).intrinsic; });
}

void tq_video_stream_profile_set_intrinsic(tq_stream_profile_t* profile, TQCameraIntrinsic intrinsic,
                                           tq_error** error) {
    guarded(error, "tq_video_stream_profile_set_intrinsic", [&] { profile_arg(profile).intrinsic = intrinsic; });
}

TQCameraDistortion tq_video_stream_profile_get_distortion(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_video_stream_profile_get_distortion", TQCameraDistortion{},
                   [&] { return profile_arg(profile).distortion; });
}

void tq_video_stream_profile_set_distortion(tq_stream_profile_t* profile, TQCameraDistortion distortion,
                                            tq_error** error) {
    guarded(error, "tq_video_stream_profile_set_distortion", [&] { profile_arg(profile).distortion = distortion; });
}

void tq_stream_profile_set_extrinsic_to_type(tq_stream_profile_t* profile, TQSensorType type, TQExtrinsic extrinsic,
                                             tq_error** error) {
    guarded(error, "tq_stream_profile_set_extrinsic_to_type", [&] {
        StreamProfile& target = profile_arg(profile);
        // sensor_arg runs before indexing, so an unknown type fails without writing anything;
        // setting the same type again overwrites the earlier extrinsic.
        target.extrinsics[sensor_arg(type)] = extrinsic;
    });
}

TQExtrinsic tq_stream_profile_get_extrinsic_to_type(const tq_stream_profile_t* profile, TQSensorType type,
                                                    tq_error** error) {
    return guarded(error, "tq_stream_profile_get_extrinsic_to_type", TQExtrinsic{}, [&] {
        const auto& extrinsic = profile_arg(profile).extrinsics[sensor_arg(type)];
        // An empty slot is an error rather than a zeroed extrinsic, so a caller can tell "never
        // set" from an extrinsic that happens to be all zeros.
        if (!extrinsic) fail_invalid("type", "no extrinsic to this sensor type has been set");
        return *extrinsic;
    });
}

bool tq_stream_profile_is_disparity_based(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_stream_profile_is_disparity_based", false,
                   [&] { return profile_arg(profile).disparity.has_value(); });
}

TQDisparityParam tq_disparity_based_stream_profile_get_disparity_param(const tq_stream_profile_t* profile,
                                                                       tq_error** error) {
    return guarded(error, "tq_disparity_based_stream_profile_get_disparity_param", TQDisparityParam{}, [&] {
        const StreamProfile& source = profile_arg(profile);
        // A profile made by tq_create_video_stream_profile has no disparity, and asking it for one
        // fails instead of returning zeroed parameters.
        if (!source.disparity) fail_invalid("profile", "the stream profile is not disparity based");
        return *source.disparity;
    });
}

}  // extern "C"
