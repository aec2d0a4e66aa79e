// What the host can offer: the names of every filter it can create (its own and the plug-ins'), the
// plug-ins it loaded, and a filter's configuration items copied out of the host's schema list.
#pragma once

#include <tequra/tequra.h>

#include <string>
#include <vector>

namespace tqdepth {

struct ConfigItem {
    std::string name;
    TQFilterConfigValueType type = TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT;
    double min = 0;
    double max = 0;
    double step = 0;
    double def = 0;
    std::string description;
};

std::vector<std::string> registeredFilterNames();
std::vector<std::string> loadedPluginPaths();
std::vector<ConfigItem> configItems(tq_filter_t* filter);

// A configuration value as the tool shows it to the user, e.g. "0.5" or "1e+06".
std::string configNumber(double value);

// "int", "float" or "boolean".
const char* valueTypeName(TQFilterConfigValueType type);

}  // namespace tqdepth
