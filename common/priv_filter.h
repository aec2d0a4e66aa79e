// The interface every filter of a plug-in implements. The plug-in exports are its only callers.
#pragma once

#include <cstddef>

#include "common/plugin_namespace.h"
#include "tequra/types.h"

TQ_PLUGIN_BEGIN(tqplugin)

class IPrivFilter {
public:
    virtual ~IPrivFilter() = default;

    // Schema text: one row per parameter, seven comma-separated fields; static storage. May be null.
    virtual const char* get_filter_config_schema(tq_error** error) = 0;
    // argv[i] is the decimal text of schema row i.
    virtual void update_filter_config(size_t argc, const char** argv, tq_error** error) = 0;
    // A binary parameter blob whose layout the filter defines. Filters without one need not override it:
    // they ignore the call and leave the error slot untouched.
    virtual void set_filter_config_data(const void* /*data*/, size_t /*size*/, tq_error** /*error*/) {}
    // A new frame owned by the caller, or null (with an error when something failed).
    virtual tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) = 0;
    virtual void reset_filter(tq_error** error) = 0;
    // Writes the current parameters to standard output, one labelled line each.
    virtual void print_key_params() {}
};

TQ_PLUGIN_END
