/* Stream profiles: the shape of the frames of one stream. Reference counted like frames; every profile
 * obtained is released by one tq_delete_stream_profile. */
#ifndef TEQURA_STREAM_PROFILE_H
#define TEQURA_STREAM_PROFILE_H

#include "tequra/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A video profile for frames of frameType (for example TQ_FRAME_DEPTH) with zero intrinsics. */
TQ_HOST_API tq_stream_profile_t* tq_create_video_stream_profile(TQFrameType frameType, TQFormat format, uint32_t width,
                                                                uint32_t height, uint32_t fps, tq_error** error);
/* A video profile that also carries the disparity parameters of its stream. */
TQ_HOST_API tq_stream_profile_t* tq_create_disparity_based_stream_profile(TQFrameType frameType, TQFormat format,
                                                                          uint32_t width, uint32_t height, uint32_t fps,
                                                                          TQDisparityParam param, tq_error** error);
/* Independent copies. */
TQ_HOST_API tq_stream_profile_t* tq_create_stream_profile_from_other_stream_profile(const tq_stream_profile_t* profile,
                                                                                    tq_error** error);
TQ_HOST_API tq_stream_profile_t* tq_create_stream_profile_with_new_format(const tq_stream_profile_t* profile,
                                                                          TQFormat format, tq_error** error);
TQ_HOST_API void tq_delete_stream_profile(const tq_stream_profile_t* profile, tq_error** error);

TQ_HOST_API TQFormat tq_stream_profile_get_format(const tq_stream_profile_t* profile, tq_error** error);
TQ_HOST_API TQFrameType tq_stream_profile_get_frame_type(const tq_stream_profile_t* profile, tq_error** error);
TQ_HOST_API uint32_t tq_video_stream_profile_get_width(const tq_stream_profile_t* profile, tq_error** error);
TQ_HOST_API uint32_t tq_video_stream_profile_get_height(const tq_stream_profile_t* profile, tq_error** error);
TQ_HOST_API uint32_t tq_video_stream_profile_get_fps(const tq_stream_profile_t* profile, tq_error** error);
TQ_HOST_API void tq_video_stream_profile_set_width(tq_stream_profile_t* profile, uint32_t width, tq_error** error);
TQ_HOST_API void tq_video_stream_profile_set_height(tq_stream_profile_t* profile, uint32_t height, tq_error** error);
TQ_HOST_API TQCameraIntrinsic tq_video_stream_profile_get_intrinsic(const tq_stream_profile_t* profile,
                                                                    tq_error** error);
TQ_HOST_API void tq_video_stream_profile_set_intrinsic(tq_stream_profile_t* profile, TQCameraIntrinsic intrinsic,
                                                       tq_error** error);
TQ_HOST_API TQCameraDistortion tq_video_stream_profile_get_distortion(const tq_stream_profile_t* profile,
                                                                      tq_error** error);
TQ_HOST_API void tq_video_stream_profile_set_distortion(tq_stream_profile_t* profile, TQCameraDistortion distortion,
                                                        tq_error** error);
/* Extrinsic from this stream to the given sensor; reading one that was never set is an error. */
TQ_HOST_API void tq_stream_profile_set_extrinsic_to_type(tq_stream_profile_t* profile, TQSensorType type,
                                                         TQExtrinsic extrinsic, tq_error** error);
TQ_HOST_API TQExtrinsic tq_stream_profile_get_extrinsic_to_type(const tq_stream_profile_t* profile, TQSensorType type,
                                                                tq_error** error);
/* Disparity parameters; a profile that is not disparity based reports an error. */
TQ_HOST_API bool tq_stream_profile_is_disparity_based(const tq_stream_profile_t* profile, tq_error** error);
TQ_HOST_API TQDisparityParam tq_disparity_based_stream_profile_get_disparity_param(const tq_stream_profile_t* profile,
                                                                                   tq_error** error);

#ifdef __cplusplus
}
#endif

#endif
