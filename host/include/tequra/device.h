/* Devices. The stand-in host has no hardware: a virtual device is made from its USB identifiers. */
#ifndef TEQURA_DEVICE_H
#define TEQURA_DEVICE_H

#include "tequra/types.h"

#ifdef __cplusplus
extern "C" {
#endif

TQ_HOST_API tq_device_t* tq_create_virtual_device(uint16_t vid, uint16_t pid, const char* name, tq_error** error);
TQ_HOST_API void tq_delete_device(tq_device_t* device, tq_error** error);
/* A new information record owned by the caller, deleted with tq_delete_device_info. */
TQ_HOST_API tq_device_info_t* tq_device_get_device_info(const tq_device_t* device, tq_error** error);
TQ_HOST_API int tq_device_info_get_vid(const tq_device_info_t* info, tq_error** error);
TQ_HOST_API int tq_device_info_get_pid(const tq_device_info_t* info, tq_error** error);
TQ_HOST_API const char* tq_device_info_get_name(const tq_device_info_t* info, tq_error** error);
TQ_HOST_API void tq_delete_device_info(tq_device_info_t* info, tq_error** error);

#ifdef __cplusplus
}
#endif

#endif
