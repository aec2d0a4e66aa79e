// The host's own filters: FrameMirror, FrameFlip and FrameRotate.
#ifndef TEQURA_HOST_BUILTIN_FILTERS_H
#define TEQURA_HOST_BUILTIN_FILTERS_H

#include <array>
#include <memory>
#include <string_view>

#include "host_filter.h"

namespace tequra_host {

inline constexpr std::array<const char*, 3> kBuiltinFilterNames = {"FrameMirror", "FrameFlip", "FrameRotate"};

// Null when the name is not one of the host's own filters.
std::unique_ptr<FilterImpl> make_builtin_filter(std::string_view name);

}  // namespace tequra_host

#endif
