// A shared library with two of the three plug-in exports. Its tq_create_filter would have to come from
// its dependency, the host, whose function of that name takes a filter name: the host must refuse it.
#include <cstddef>
#include <cstdint>

#include "tequra/error.h"

#define NOT_A_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

NOT_A_PLUGIN_EXPORT uint64_t tq_get_filter_count(void) {
    return 1;
}
NOT_A_PLUGIN_EXPORT const char* tq_get_filter_name(size_t) {
    return "Lonely";
}
// Uses the host, so the host stays a dependency of this library whatever the linker's habits.
NOT_A_PLUGIN_EXPORT void not_a_plugin_drop_error(tq_error* error) {
    tq_delete_error(error);
}
