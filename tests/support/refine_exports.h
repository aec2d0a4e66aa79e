// librefine.so loaded from the build tree as a host loads it, for the tests that reach its exported
// functions by name.
#pragma once

#include "support/plugin_library.h"

namespace tqtest {

inline const PluginLibrary& refineLibrary() {
    static const PluginLibrary lib("librefine.so");
    return lib;
}

}  // namespace tqtest

// The export `name` of librefine.so with the type of its declaration, or null when it is not found.
#define TQ_REFINE_EXPORT(name) (::tqtest::refineLibrary().symbol<decltype(&name)>(#name))
