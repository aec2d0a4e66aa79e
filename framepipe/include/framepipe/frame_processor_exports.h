/* libframepipe's C interface: per-device contexts, one frame processor per sensor type, and the
 * run-time device tables. Compiles as C and as C++. Every `error` argument is the caller's error slot,
 * null on entry; a failure leaves a new host error record there. */
#ifndef FRAMEPIPE_FRAME_PROCESSOR_EXPORTS_H
#define FRAMEPIPE_FRAME_PROCESSOR_EXPORTS_H

#include "tequra/types.h"

#if defined(FRAMEPIPE_BUILDING)
#define FRAMEPIPE_API __attribute__((visibility("default")))
#else
#define FRAMEPIPE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque to the host: a registered device, and a processor taken from it for one sensor type. */
typedef struct FrameProcessorContextHandle FrameProcessorContextHandle;
typedef struct FrameProcessorHandle FrameProcessorHandle;

/* Registers the device; null when its information cannot be read (the host's error is left in error).
 * A device the tables do not know is registered with no chains. */
FRAMEPIPE_API FrameProcessorContextHandle* tq_create_frame_processor_context(tq_device_t* device, tq_error** error);
/* Always a new handle for a valid context; its processor is empty when the device has no chain for the
 * sensor type, and using an empty processor reports a null-pointer error. */
FRAMEPIPE_API FrameProcessorHandle* tq_create_frame_processor(FrameProcessorContextHandle* context,
                                                              TQSensorType sensorType, tq_error** error);
/* The processor's combined schema: one line per published item, keyed "<filter name>#<item index>"
 * (index 255: the filter's enable switch). Valid until the processor is destroyed. */
FRAMEPIPE_API const char* tq_frame_processor_get_config_schema(FrameProcessorHandle* processor, tq_error** error);
/* values[k] is the value text of the k-th schema line; at most count values are read. */
FRAMEPIPE_API void tq_frame_processor_update_config(FrameProcessorHandle* processor, uint8_t count, const char** values,
                                                    tq_error** error);
/* A new frame owned by the caller (a copy of the input when no filter ran), or null with an error. */
FRAMEPIPE_API tq_frame_t* tq_frame_processor_process_frame(FrameProcessorHandle* processor, tq_frame_t* frame,
                                                           tq_error** error);
/* Hardware depth-to-colour alignment settings for the alignment filters of a depth chain; other
 * processors ignore them. */
FRAMEPIPE_API void tq_frame_processor_set_hardware_d2c_params(FrameProcessorHandle* processor,
                                                              TQCameraIntrinsic intrinsic, uint8_t mode, float scale,
                                                              int16_t left, int16_t top, int16_t right, int16_t bottom,
                                                              bool first, bool second, tq_error** error);
FRAMEPIPE_API void tq_frame_processor_set_pre_process_param(FrameProcessorHandle* processor,
                                                            tq_d2c_pre_process_param param, tq_error** error);
FRAMEPIPE_API void tq_destroy_frame_processor(FrameProcessorHandle* processor, tq_error** error);
FRAMEPIPE_API void tq_destroy_frame_processor_context(FrameProcessorContextHandle* context, tq_error** error);

/* Replaces one run-time device table with size / 4 (vid, pid) pairs of two 16-bit values each.
 * deviceType 0, 3 and 6 select the three tables; other types are ignored. Contexts registered earlier
 * keep their chains. */
FRAMEPIPE_API void tq_set_device_info_data(int32_t deviceType, const uint8_t* data, uint64_t size, tq_error** error);

/* The library's build identifier. */
FRAMEPIPE_API const char* tq_get_commit_hash(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
