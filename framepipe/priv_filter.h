// The interface of this library's own filters. Each wraps one host filter and is reached through that
// filter's handle, so a chain holds it exactly like a host filter. Not the plug-ins' filter contract.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tequra/types.h"

namespace framepipe {

class IPrivFilter {
public:
    // The name the registry and the chains know the filter by.
    virtual const char* get_name() = 0;
    // The handle of the wrapped host filter, which is also this filter's handle.
    virtual tq_filter_t* get_filter(tq_error** error) = 0;
    // The wrapped host filter's own name.
    virtual const char* get_filter_name(tq_error** error) = 0;
    virtual const char* get_filter_config_schema(tq_error** error) = 0;
    virtual void update_filter_config(size_t argc, const char** argv, tq_error** error) = 0;
    virtual tq_filter_config_schema_list_t* get_config_schema_list(const tq_filter_t* filter, tq_error** error) = 0;
    virtual void delete_config_schema_list(tq_filter_config_schema_list_t* list, tq_error** error) = 0;
    virtual double get_config_value(const char* name, tq_error** error) = 0;
    virtual void set_config_value(const char* name, double value, tq_error** error) = 0;
    virtual void enable_filter(bool enable, tq_error** error) = 0;
    virtual bool is_filter_enabled(tq_error** error) = 0;
    // A new frame for the caller, or null.
    virtual tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) = 0;
    virtual void reset_filter(tq_error** error) = 0;
    virtual uint32_t get_config_schema_list_count(const tq_filter_config_schema_list_t* list, tq_error** error) = 0;
    virtual tq_filter_config_schema_item get_config_schema_list_item(const tq_filter_config_schema_list_t* list,
                                                                     uint32_t index, tq_error** error) = 0;

    virtual ~IPrivFilter() = default;
};

}  // namespace framepipe
