// A filter context made straight by librefine's exports, as the host makes it, for the arguments the host
// itself never passes on (null argument texts).
#pragma once

#include <cstring>
#include <memory>

#include "support/plugin_library.h"
#include "tequra/plugin.h"

namespace tqtest {

struct ContextDeleter {
    void operator()(tq_priv_filter_context* context) const {
        if (context != nullptr) context->destroy(context);
    }
};
using ContextPtr = std::unique_ptr<tq_priv_filter_context, ContextDeleter>;

// The context of the filter registered under `name` in librefine, or null when there is none.
inline ContextPtr refineContext(const char* name) {
    static const PluginLibrary lib("librefine.so");
    const auto count = lib.symbol<tq_plugin_get_filter_count_fn>("tq_get_filter_count");
    const auto nameOf = lib.symbol<tq_plugin_get_filter_name_fn>("tq_get_filter_name");
    const auto create = lib.symbol<tq_plugin_create_filter_fn>("tq_create_filter");
    if (count == nullptr || nameOf == nullptr || create == nullptr) return nullptr;
    for (size_t i = 0; i < count(); ++i) {
        const char* registered = nameOf(i);
        if (registered != nullptr && std::strcmp(registered, name) == 0) return ContextPtr(create(i));
    }
    return nullptr;
}

}  // namespace tqtest
