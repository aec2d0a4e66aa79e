/* Filters by name: the host's own "FrameMirror", "FrameFlip" and "FrameRotate", and every filter of every
 * plug-in the host has loaded. The host keeps a current value per configuration item, starting at the
 * schema default; a value the filter refuses does not stay. */
#ifndef TEQURA_FILTER_H
#define TEQURA_FILTER_H

#include "tequra/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every filter the host can create, in a stable order: its own first, then each loaded plug-in's registry. */
TQ_HOST_API uint32_t tq_get_registered_filter_count(tq_error** error);
TQ_HOST_API const char* tq_get_registered_filter_name(uint32_t index, tq_error** error);

/* A new filter, enabled; an unknown name is an error. */
TQ_HOST_API tq_filter_t* tq_create_filter(const char* name, tq_error** error);
TQ_HOST_API void tq_delete_filter(tq_filter_t* filter, tq_error** error);
TQ_HOST_API const char* tq_filter_get_name(const tq_filter_t* filter, tq_error** error);
/* The filter's schema text (lines of seven comma-separated fields), or null when it has none. */
TQ_HOST_API const char* tq_filter_get_config_schema(const tq_filter_t* filter, tq_error** error);
TQ_HOST_API tq_filter_config_schema_list_t* tq_filter_get_config_schema_list(const tq_filter_t* filter,
                                                                             tq_error** error);
TQ_HOST_API void tq_delete_filter_config_schema_list(tq_filter_config_schema_list_t* list, tq_error** error);
TQ_HOST_API uint32_t tq_filter_config_schema_list_get_count(const tq_filter_config_schema_list_t* list,
                                                            tq_error** error);
TQ_HOST_API tq_filter_config_schema_item
tq_filter_config_schema_list_get_item(const tq_filter_config_schema_list_t* list, uint32_t index, tq_error** error);
/* The whole argument vector, in schema order. */
TQ_HOST_API void tq_filter_update_config(tq_filter_t* filter, uint8_t argc, const char** argv, tq_error** error);
TQ_HOST_API double tq_filter_get_config_value(const tq_filter_t* filter, const char* name, tq_error** error);
TQ_HOST_API void tq_filter_set_config_value(tq_filter_t* filter, const char* name, double value, tq_error** error);
TQ_HOST_API void tq_filter_reset(tq_filter_t* filter, tq_error** error);
TQ_HOST_API void tq_filter_enable(tq_filter_t* filter, bool enable, tq_error** error);
TQ_HOST_API bool tq_filter_is_enabled(const tq_filter_t* filter, tq_error** error);
/* A new frame for the caller, or null (with an error when the filter failed). A disabled filter hands
 * back a new reference to the input. */
TQ_HOST_API tq_frame_t* tq_filter_process(tq_filter_t* filter, const tq_frame_t* frame, tq_error** error);
/* Raw configuration blob, passed to the filter as is. */
TQ_HOST_API void tq_filter_set_config_data(tq_filter_t* filter, const void* data, size_t size, tq_error** error);

/* Profiling aid: an observer told how long each filter run took. After every tq_filter_process whose
 * filter actually ran (an enabled filter; whether it produced a frame, none, or failed), the observer is
 * called on the calling thread with the filter's name (valid during the call only), the steady-clock
 * time the filter's processing took in nanoseconds, and user. A disabled filter, which only hands the
 * input back, is not reported. There is one observer per process: setting one replaces the previous
 * one, and a null observer removes it. A run already under way on another thread may still report to
 * the observer it started with. */
typedef void (*tq_filter_process_observer)(const char* filterName, uint64_t elapsedNs, void* user);
TQ_HOST_API void tq_set_filter_process_observer(tq_filter_process_observer observer, void* user, tq_error** error);

/* How a run the observers hear about ended. */
typedef enum {
    TQ_FILTER_RUN_FRAME = 0,    /* the filter handed back a frame */
    TQ_FILTER_RUN_NO_FRAME = 1, /* it handed back nothing and raised no error */
    TQ_FILTER_RUN_FAILED = 2,   /* it raised an error */
} TQFilterRunOutcome;

/* The profiling observer with each run's outcome, so a caller driving a chain can tell which filter
 * failed or handed back nothing. It shares the process observer's slot: setting either replaces the
 * other. */
typedef void (*tq_filter_outcome_observer)(const char* filterName, uint64_t elapsedNs, TQFilterRunOutcome outcome,
                                           void* user);
TQ_HOST_API void tq_set_filter_outcome_observer(tq_filter_outcome_observer observer, void* user, tq_error** error);

#ifdef __cplusplus
}
#endif

#endif
