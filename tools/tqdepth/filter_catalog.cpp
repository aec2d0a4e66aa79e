/*
 * Copies the host's filter catalog into owned strings and items. Each list is read by first asking
 * the host for a count and then fetching entries by index from 0. Every call goes through
 * hostCall, so a host error throws HostError instead of leaving a gap. Texts the host hands out
 * are copied at once, because configItems frees the schema list before it returns.
 */
#include "filter_catalog.h"

#include "host_handles.h"

#include <cstdio>

namespace tqdepth {

namespace {

// A null text from the host becomes an empty string, which std::string could not be built from
// directly.
std::string copyText(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

std::vector<std::string> registeredFilterNames() {
    const uint32_t count =
        hostCall("tq_get_registered_filter_count", [](tq_error** e) { return tq_get_registered_filter_count(e); });
    std::vector<std::string> names;
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        names.push_back(copyText(hostCall("tq_get_registered_filter_name",
                                          [i](tq_error** e) { return tq_get_registered_filter_name(i, e); })));
    }
    return names;
}

std::vector<std::string> loadedPluginPaths() {
    const uint32_t count = hostCall("tq_get_plugin_count", [](tq_error** e) { return tq_get_plugin_count(e); });
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < count; ++i) {
        paths.push_back(
            copyText(hostCall("tq_get_plugin_path", [i](tq_error** e) { return tq_get_plugin_path(i, e); })));
    }
    return paths;
}

std::vector<ConfigItem> configItems(tq_filter_t* filter) {
    // SchemaListPtr owns the list, so it is deleted on return and also when a later host call
    // throws.
    SchemaListPtr list(hostCall("tq_filter_get_config_schema_list",
                                [filter](tq_error** e) { return tq_filter_get_config_schema_list(filter, e); }));
    std::vector<ConfigItem> items;
    if (!list) {
        return items;  // a filter without configuration
    }
    const uint32_t count = hostCall("tq_filter_config_schema_list_get_count", [&](tq_error** e) {
        return tq_filter_config_schema_list_get_count(list.get(), e);
    });
    for (uint32_t i = 0; i < count; ++i) {
        // The item's texts live only as long as the list, so they are copied before it goes.
        const tq_filter_config_schema_item raw = hostCall("tq_filter_config_schema_list_get_item", [&](tq_error** e) {
            return tq_filter_config_schema_list_get_item(list.get(), i, e);
        });
        ConfigItem item;
        item.name = copyText(raw.name);
        item.type = raw.type;
        item.min = raw.min;
        item.max = raw.max;
        item.step = raw.step;
        item.def = raw.def;
        item.description = copyText(raw.desc);
        items.push_back(std::move(item));
    }
    return items;
}

std::string configNumber(double value) {
    char text[32];
    // %g keeps six significant digits and switches to exponent form for very large or small
    // values, so 0.1234567 shows as 0.123457 and 1000000 as 1e+06.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

const char* valueTypeName(TQFilterConfigValueType type) {
    switch (type) {
        case TQ_FILTER_CONFIG_VALUE_TYPE_INT:
            return "int";
        case TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT:
            return "float";
        case TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN:
            return "boolean";
    }
    // A value outside the three listed types falls out of the switch and is shown as unknown.
    return "unknown";
}

}  // namespace tqdepth
