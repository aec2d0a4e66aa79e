/*
 * Fills a chain slot's operation table from one of two fixed sets: the host's filter functions or
 * this library's priv_ exports. Both sets bind the same fourteen operations; only the library set
 * also binds the two alignment setters.
 */
#include "framepipe/filter_function_table.h"

#include "framepipe/priv_filter_exports.h"
#include "tequra/filter.h"

namespace framepipe {

namespace {

// Built fresh on each call, so the two alignment setters keep their null defaults.
FilterFunctionTable hostFunctions() {
    FilterFunctionTable t;
    t.create = tq_create_filter;
    t.getName = tq_filter_get_name;
    t.destroy = tq_delete_filter;
    t.getConfigSchemaList = tq_filter_get_config_schema_list;
    t.deleteConfigSchemaList = tq_delete_filter_config_schema_list;
    t.updateConfig = tq_filter_update_config;
    t.getConfigValue = tq_filter_get_config_value;
    t.setConfigValue = tq_filter_set_config_value;
    t.reset = tq_filter_reset;
    t.enable = tq_filter_enable;
    t.isEnabled = tq_filter_is_enabled;
    t.process = tq_filter_process;
    t.schemaListGetCount = tq_filter_config_schema_list_get_count;
    t.schemaListGetItem = tq_filter_config_schema_list_get_item;
    return t;
}

FilterFunctionTable libraryFunctions() {
    FilterFunctionTable t;
    t.create = priv_create_filter;
    t.getName = priv_filter_get_name;
    t.destroy = priv_delete_filter;
    t.getConfigSchemaList = priv_filter_get_config_schema_list;
    t.deleteConfigSchemaList = priv_filter_delete_config_schema_list;
    t.updateConfig = priv_filter_update_config;
    t.getConfigValue = priv_filter_get_config_value;
    t.setConfigValue = priv_filter_set_config_value;
    t.reset = priv_filter_reset;
    t.enable = priv_filter_enable;
    t.isEnabled = priv_filter_is_enabled;
    t.process = priv_filter_process;
    t.schemaListGetCount = priv_filter_config_schema_list_get_count;
    t.schemaListGetItem = priv_filter_config_schema_list_get_item;
    t.setHardwareD2CParams = priv_filter_set_hardware_d2c_params;
    t.setPreProcessParam = priv_filter_set_pre_process_param;
    return t;
}

}  // namespace

// Assigning a whole new table overwrites every field, so rebinding a library slot to the host
// source clears its alignment setters; source 2 returns false before table is touched.
bool bindFilterFunctions(uint32_t source, FilterFunctionTable& table) {
    switch (source) {
        case kHostFilterSource:
            table = hostFunctions();
            return true;
        // Source 0; a FilterConfig left at its default source of 1 takes the host branch above.
        case kLibraryFilterSource:
            table = libraryFunctions();
            return true;
        default:
            return false;
    }
}

}  // namespace framepipe
