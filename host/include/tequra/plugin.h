/* The plug-in boundary: what a filter plug-in exports and the record through which the host drives
 * each filter it creates. */
#ifndef TEQURA_PLUGIN_H
#define TEQURA_PLUGIN_H

#include "tequra/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tq_priv_filter_context tq_priv_filter_context;

/* Seven pointer-sized slots, read by position: reset stands before the configuration slots. Every slot
 * but destroy takes the filter handle of the context as first argument. */
struct tq_priv_filter_context {
    void (*destroy)(tq_priv_filter_context* context);
    void* filter;
    void (*reset)(void* filter, tq_error** error);
    const char* (*get_config_schema)(void* filter, tq_error** error);
    void (*update_config)(void* filter, size_t argc, const char** argv, tq_error** error);
    void (*set_config_data)(void* filter, const void* data, size_t size, tq_error** error);
    tq_frame_t* (*process)(void* filter, const tq_frame_t* frame, tq_error** error);
};

/* The exports the host looks up in a plug-in by name. */
typedef uint64_t (*tq_plugin_get_filter_count_fn)(void);
typedef const char* (*tq_plugin_get_filter_name_fn)(size_t index);
typedef tq_priv_filter_context* (*tq_plugin_create_filter_fn)(size_t index);
typedef const char* (*tq_plugin_get_commit_hash_fn)(void);

/* Loads a plug-in library (with local symbols) and makes its filters reachable by name. Loading the same
 * file twice is not an error. The host also loads, on first need, every library in the directory
 * "plugins" beside itself. */
TQ_HOST_API void tq_load_plugin(const char* path, tq_error** error);
TQ_HOST_API uint32_t tq_get_plugin_count(tq_error** error);
TQ_HOST_API const char* tq_get_plugin_path(uint32_t index, tq_error** error);

#ifdef __cplusplus
}
#endif

#endif
