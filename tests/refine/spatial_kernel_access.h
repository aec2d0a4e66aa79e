// How the spatial kernel tests reach a kernel: through librefine's export of the same name, or, in the
// portable test programs, straight from the kernel sources built into the test without vector code.
#pragma once

#include "refine/kernels/spatial_average.h"
#include "refine/kernels/spatial_median.h"
#include "refine/kernels/spatial_recursive.h"

#ifdef TQ_KERNEL_LINKED_IN
#define TQ_SPATIAL_KERNEL(name) (&name)
#else
#include "support/plugin_library.h"

namespace tqtest {
inline const PluginLibrary& refineLibrary() {
    static const PluginLibrary lib("librefine.so");
    return lib;
}
}  // namespace tqtest

#define TQ_SPATIAL_KERNEL(name) (tqtest::refineLibrary().symbol<decltype(&name)>(#name))
#endif
