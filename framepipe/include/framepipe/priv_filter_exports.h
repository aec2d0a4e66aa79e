// The library's own filters, reached like host filters through a tq_filter_t handle (the handle of the
// host filter each of them wraps). C++ only: these symbols carry their argument types.
#ifndef FRAMEPIPE_PRIV_FILTER_EXPORTS_H
#define FRAMEPIPE_PRIV_FILTER_EXPORTS_H

#ifdef __cplusplus

#include <cstdint>

#include "framepipe/frame_processor_exports.h"
#include "tequra/types.h"

// Null with "Failed to create filter,filter not found" when no filter of that name can be created.
FRAMEPIPE_API tq_filter_t* priv_create_filter(const char* name, tq_error** error);
FRAMEPIPE_API const char* priv_filter_get_name(const tq_filter_t* filter, tq_error** error);
FRAMEPIPE_API void priv_delete_filter(tq_filter_t* filter, tq_error** error);
FRAMEPIPE_API tq_filter_config_schema_list_t* priv_filter_get_config_schema_list(const tq_filter_t* filter,
                                                                                 tq_error** error);
FRAMEPIPE_API void priv_filter_delete_config_schema_list(tq_filter_config_schema_list_t* list, tq_error** error);
FRAMEPIPE_API void priv_filter_update_config(tq_filter_t* filter, uint8_t argc, const char** argv, tq_error** error);
FRAMEPIPE_API double priv_filter_get_config_value(const tq_filter_t* filter, const char* name, tq_error** error);
FRAMEPIPE_API void priv_filter_set_config_value(tq_filter_t* filter, const char* name, double value, tq_error** error);
FRAMEPIPE_API void priv_filter_reset(tq_filter_t* filter, tq_error** error);
FRAMEPIPE_API void priv_filter_enable(tq_filter_t* filter, bool enable, tq_error** error);
FRAMEPIPE_API bool priv_filter_is_enabled(const tq_filter_t* filter, tq_error** error);
FRAMEPIPE_API tq_frame_t* priv_filter_process(tq_filter_t* filter, const tq_frame_t* frame, tq_error** error);
FRAMEPIPE_API uint32_t priv_filter_config_schema_list_get_count(const tq_filter_config_schema_list_t* list,
                                                                tq_error** error);
FRAMEPIPE_API tq_filter_config_schema_item
priv_filter_config_schema_list_get_item(const tq_filter_config_schema_list_t* list, uint32_t index, tq_error** error);
FRAMEPIPE_API void priv_filter_set_hardware_d2c_params(tq_filter_t* filter, TQCameraIntrinsic intrinsic, uint8_t mode,
                                                       float scale, int16_t left, int16_t top, int16_t right,
                                                       int16_t bottom, bool first, bool second, tq_error** error);
FRAMEPIPE_API void priv_filter_set_pre_process_param(tq_filter_t* filter, tq_d2c_pre_process_param param,
                                                     tq_error** error);

#endif  // __cplusplus

#endif
