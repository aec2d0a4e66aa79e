// Configuration schema text: one item per line, seven comma-separated fields (name, type, min, max,
// step, default, description); the description runs to the end of the line and may hold commas.
#ifndef TEQURA_HOST_CONFIG_SCHEMA_H
#define TEQURA_HOST_CONFIG_SCHEMA_H

#include <string>
#include <vector>

#include "tequra/types.h"

namespace tequra_host {

struct SchemaItem {
    std::string name;
    TQFilterConfigValueType type = TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT;
    double min = 0.0;
    double max = 0.0;
    double step = 0.0;
    double def = 0.0;
    std::string desc;
};

// Every non-blank line is an item, even a malformed one, so that item i stays argument i of the
// filter's configuration vector. A null text has no items.
std::vector<SchemaItem> parse_schema(const char* text);

}  // namespace tequra_host

#endif
