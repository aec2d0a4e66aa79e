// The operations of one chain slot, bound either to the host's filter functions or to this library's
// own filter exports, so the chain drives both kinds of filter the same way.
#pragma once

#include <cstdint>

#include "tequra/types.h"

namespace framepipe {

struct FilterFunctionTable {
    tq_filter_t* (*create)(const char* name, tq_error** error) = nullptr;
    const char* (*getName)(const tq_filter_t* filter, tq_error** error) = nullptr;
    void (*destroy)(tq_filter_t* filter, tq_error** error) = nullptr;
    tq_filter_config_schema_list_t* (*getConfigSchemaList)(const tq_filter_t* filter, tq_error** error) = nullptr;
    void (*deleteConfigSchemaList)(tq_filter_config_schema_list_t* list, tq_error** error) = nullptr;
    void (*updateConfig)(tq_filter_t* filter, uint8_t argc, const char** argv, tq_error** error) = nullptr;
    double (*getConfigValue)(const tq_filter_t* filter, const char* name, tq_error** error) = nullptr;
    void (*setConfigValue)(tq_filter_t* filter, const char* name, double value, tq_error** error) = nullptr;
    void (*reset)(tq_filter_t* filter, tq_error** error) = nullptr;
    void (*enable)(tq_filter_t* filter, bool enable, tq_error** error) = nullptr;
    bool (*isEnabled)(const tq_filter_t* filter, tq_error** error) = nullptr;
    tq_frame_t* (*process)(tq_filter_t* filter, const tq_frame_t* frame, tq_error** error) = nullptr;
    uint32_t (*schemaListGetCount)(const tq_filter_config_schema_list_t* list, tq_error** error) = nullptr;
    tq_filter_config_schema_item (*schemaListGetItem)(const tq_filter_config_schema_list_t* list, uint32_t index,
                                                      tq_error** error) = nullptr;
    // Only the library's own filters take alignment settings; host-sourced slots leave these unbound.
    void (*setHardwareD2CParams)(tq_filter_t* filter, TQCameraIntrinsic intrinsic, uint8_t mode, float scale,
                                 int16_t left, int16_t top, int16_t right, int16_t bottom, bool first, bool second,
                                 tq_error** error) = nullptr;
    void (*setPreProcessParam)(tq_filter_t* filter, tq_d2c_pre_process_param param, tq_error** error) = nullptr;
};

// Where a chain slot's filter comes from.
constexpr uint32_t kLibraryFilterSource = 0;
constexpr uint32_t kHostFilterSource = 1;

// The table for source; false (table untouched) for any other source.
bool bindFilterFunctions(uint32_t source, FilterFunctionTable& table);

}  // namespace framepipe
