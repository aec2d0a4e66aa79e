/* Error records: how every failure travels back to the caller through a tq_error** slot. */
#ifndef TEQURA_ERROR_H
#define TEQURA_ERROR_H

#include "tequra/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a record; null texts are stored as empty texts. Returns null only when memory runs out. */
TQ_HOST_API tq_error* tq_create_error(int status, const char* message, const char* function, const char* args,
                                      int exceptionType);
/* Accessors of a record; a null record yields "" (texts) or 0. */
TQ_HOST_API int tq_error_get_status(const tq_error* error);
TQ_HOST_API const char* tq_error_get_function(const tq_error* error);
TQ_HOST_API const char* tq_error_get_args(const tq_error* error);
TQ_HOST_API const char* tq_error_get_message(const tq_error* error);
TQ_HOST_API int tq_error_get_exception_type(const tq_error* error);
/* Null-safe. */
TQ_HOST_API void tq_delete_error(tq_error* error);

#ifdef __cplusplus
}
#endif

#endif
