/*
 * Builds the host error records that filters report. create_error replaces whatever record is in
 * the caller's slot. The helpers below fix the status and the update_filter_config wording.
 * hostFailed prints a record the host left in the slot and leaves it there.
 */
#include "common/errors.h"

#include <cstdio>

#include "tequra/error.h"

TQ_EXPORT void create_error(tq_error** error, int status, const char* message, const char* function, const char* args,
                            int exceptionType) {
    if (error == nullptr) {
        return;
    }
    // The new record is made before the slot's old record is released, and the slot is written
    // last.
    tq_error* created = tq_create_error(status, message, function, args, exceptionType);
    tq_delete_error(*error);
    *error = created;
}

TQ_PLUGIN_BEGIN(tqplugin)

void reportError(tq_error** error, const char* message, const char* function, const char* args, TQExceptionType type) {
    create_error(error, kErrorStatus, message, function, args, type);
}

bool paramCountMatches(size_t argc, size_t expected, tq_error** error) {
    if (argc == expected) {
        return true;
    }
    // The function is always update_filter_config and the argument is always argc, whichever
    // filter makes the check.
    reportError(error, kParamCountError, kUpdateConfigFunction, kArgcArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
    return false;
}

void reportParamOutOfRange(tq_error** error, const char* param) {
    reportError(error, kParamRangeError, kUpdateConfigFunction, param, TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

bool hostFailed(tq_error** error) {
    // Both a null slot and an empty slot count as success, and nothing is printed.
    if (error == nullptr || *error == nullptr) {
        return false;
    }
    const tq_error* e = *error;
    std::printf("tq_error was raised: \n\tcall: %s(%s)\n", tq_error_get_function(e), tq_error_get_args(e));
    std::printf("\tmessage: %s\n", tq_error_get_message(e));
    std::printf("\terror type: %d\n", tq_error_get_exception_type(e));
    return true;
}

TQ_PLUGIN_END
