// How a plug-in filter reports failures: its own errors through create_error, host failures through the
// three-line host-error report with the host's record left in the caller's slot.
#pragma once

#include <cstddef>

#include "common/export.h"
#include "common/plugin_namespace.h"
#include "tequra/types.h"

// Writes a new host error record into the slot (a record already there is released first, so an
// overwrite never leaks). A null slot makes nothing.
TQ_EXPORT void create_error(tq_error** error, int status, const char* message, const char* function, const char* args,
                            int exceptionType);

TQ_PLUGIN_BEGIN(tqplugin)

// Status of every error a filter creates.
constexpr int kErrorStatus = TQ_STATUS_ERROR;

// Messages and argument names shared by all filters.
constexpr const char* kUpdateConfigFunction = "update_filter_config";
constexpr const char* kProcessFunction = "filter_process";
constexpr const char* kArgcArg = "argc";
constexpr const char* kParamCountError = "the number of params error";
constexpr const char* kParamRangeError = "params out of range";

// Shorthand for a filter's own error with status 1.
void reportError(tq_error** error, const char* message, const char* function, const char* args, TQExceptionType type);

// The argument-count rule of update_filter_config: when argc is not the number of parameters the filter
// expects, reports "the number of params error" (args "argc") and returns false.
bool paramCountMatches(size_t argc, size_t expected, tq_error** error);

// The range rule of update_filter_config: "params out of range", naming the parameter as its schema does.
void reportParamOutOfRange(tq_error** error, const char* param);

// After a host call: when the slot holds an error, prints the three-line host-error report and returns
// true; the record stays in the slot for the caller.
bool hostFailed(tq_error** error);

// Keeps the result of a host call in `out`; false (after the host-error report) when the call failed.
template <class T>
bool tookHostValue(T result, tq_error** error, T& out) {
    if (hostFailed(error)) {
        return false;
    }
    out = result;
    return true;
}

TQ_PLUGIN_END
