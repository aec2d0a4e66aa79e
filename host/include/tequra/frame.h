/* Frames and framesets. Every frame obtained (created, taken from a frameset, or given a reference with
 * tq_frame_add_ref) is released by exactly one tq_delete_frame. A frame owns its buffer; a frameset holds
 * at most one frame per frame type. Failures leave an error in the trailing slot and return 0 or null. */
#ifndef TEQURA_FRAME_H
#define TEQURA_FRAME_H

#include "tequra/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Queries of any frame. */
TQ_HOST_API TQFrameType tq_frame_get_type(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API TQFormat tq_frame_get_format(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API uint64_t tq_frame_get_index(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API void tq_frame_set_index(tq_frame_t* frame, uint64_t index, tq_error** error);
TQ_HOST_API uint64_t tq_frame_get_timestamp_us(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API void tq_frame_set_timestamp_us(tq_frame_t* frame, uint64_t timestamp, tq_error** error);
/* Writable data; a frameset has none (null, no error). */
TQ_HOST_API uint8_t* tq_frame_get_data(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API uint32_t tq_frame_get_data_size(const tq_frame_t* frame, tq_error** error);

/* Metadata: integer values keyed by type, 0 <= type < TQ_FRAME_METADATA_TYPE_COUNT. Reading a type the
 * frame does not carry is an error. */
TQ_HOST_API bool tq_frame_has_metadata(const tq_frame_t* frame, TQFrameMetadataType type, tq_error** error);
TQ_HOST_API int64_t tq_frame_get_metadata_value(const tq_frame_t* frame, TQFrameMetadataType type, tq_error** error);
TQ_HOST_API void tq_frame_set_metadata_value(tq_frame_t* frame, TQFrameMetadataType type, int64_t value,
                                             tq_error** error);

/* Video frames (every type but accel, gyro, points and framesets). Width and height follow the frame's
 * stream profile when it has one. */
TQ_HOST_API uint32_t tq_video_frame_get_width(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API uint32_t tq_video_frame_get_height(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API TQPixelType tq_video_frame_get_pixel_type(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API void tq_video_frame_set_pixel_type(tq_frame_t* frame, TQPixelType type, tq_error** error);
TQ_HOST_API uint8_t tq_video_frame_get_pixel_available_bit_size(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API void tq_video_frame_set_pixel_available_bit_size(tq_frame_t* frame, uint8_t bitSize, tq_error** error);
/* Depth frames: the size of one depth unit in millimetres. */
TQ_HOST_API float tq_depth_frame_get_value_scale(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API void tq_depth_frame_set_value_scale(tq_frame_t* frame, float scale, tq_error** error);

/* Creation. tq_create_frame makes a frame of dataSize zeroed bytes (a video type gets width and height 0
 * until it is given a stream profile). tq_create_video_frame makes a video frame of width x height with
 * strideBytes per row (0: the packed row size of the format). */
TQ_HOST_API tq_frame_t* tq_create_frame(TQFrameType type, TQFormat format, uint32_t dataSize, tq_error** error);
TQ_HOST_API tq_frame_t* tq_create_video_frame(TQFrameType type, TQFormat format, uint32_t width, uint32_t height,
                                              uint32_t strideBytes, tq_error** error);
/* A frame like the source: same information and profile, a copy of the data when copyData is true, zeroed
 * data otherwise. For a frameset: a frameset holding the same frames (copies of them when copyData is
 * true), ready to take pushed frames. */
TQ_HOST_API tq_frame_t* tq_create_frame_from_other_frame(const tq_frame_t* frame, bool copyData, tq_error** error);
/* A zeroed video frame shaped by the profile: its frame type, format, width and height. */
TQ_HOST_API tq_frame_t* tq_create_frame_from_stream_profile(const tq_stream_profile_t* profile, tq_error** error);
/* Copies the source's information onto the target: frame type, format, index, timestamp, pixel type,
 * available bit size, value scale, metadata and stream profile. Data and data size stay the target's. */
TQ_HOST_API void tq_frame_copy_info(const tq_frame_t* source, tq_frame_t* target, tq_error** error);
/* Replaces the frame's data with size bytes read from data (which may point into the frame's own buffer). */
TQ_HOST_API void tq_frame_update_data(tq_frame_t* frame, const uint8_t* data, uint32_t size, tq_error** error);
/* The frame's stream profile as a new reference, released by tq_delete_stream_profile; a frame without
 * one reports an error. */
TQ_HOST_API tq_stream_profile_t* tq_frame_get_stream_profile(const tq_frame_t* frame, tq_error** error);
/* The frame takes its own reference on the profile. */
TQ_HOST_API void tq_frame_set_stream_profile(tq_frame_t* frame, const tq_stream_profile_t* profile, tq_error** error);

/* Reference counting. */
TQ_HOST_API void tq_frame_add_ref(const tq_frame_t* frame, tq_error** error);
TQ_HOST_API void tq_delete_frame(const tq_frame_t* frame, tq_error** error);

/* Framesets. */
TQ_HOST_API tq_frame_t* tq_create_frameset(tq_error** error);
TQ_HOST_API uint32_t tq_frameset_get_count(const tq_frame_t* frameset, tq_error** error);
/* A new reference on the frameset's frame of the given type, or null (no error) when it has none. */
TQ_HOST_API tq_frame_t* tq_frameset_get_frame(const tq_frame_t* frameset, TQFrameType type, tq_error** error);
TQ_HOST_API tq_frame_t* tq_frameset_get_depth_frame(const tq_frame_t* frameset, tq_error** error);
/* Stores the frame with a reference of its own, replacing a frame of the same type. */
TQ_HOST_API void tq_frameset_push_frame(tq_frame_t* frameset, const tq_frame_t* frame, tq_error** error);

#ifdef __cplusplus
}
#endif

#endif
