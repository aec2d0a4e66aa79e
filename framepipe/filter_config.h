// One slot of a filter chain: which filter, from where, how it starts, and what of its schema the
// processor publishes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framepipe/filter_function_table.h"

namespace framepipe {

// A schema index that publishes the filter's enable switch instead of one of its items.
constexpr uint8_t enableSwitchIndex = 255;

// The enable value that makes a slot start enabled; anything else starts it disabled.
constexpr uint32_t kFilterEnabled = 1;

struct FilterConfig {
    std::string name;
    uint32_t enable = 0;
    uint32_t source = kHostFilterSource;
    // Static texts, passed once to the filter's configuration update right after creation.
    std::vector<const char*> arguments;
    std::vector<uint8_t> schemaIndices;
    FilterFunctionTable operations;
};

}  // namespace framepipe
