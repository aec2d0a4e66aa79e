/*
 * Writes the library's error records into a caller's slot and passes locally caught records on,
 * releasing any record a slot held before so each slot keeps at most one.
 */
#include "framepipe/errors.h"

#include "tequra/error.h"

namespace framepipe {

void reportError(tq_error** error, const char* message, const char* function) {
    reportError(error, message, function, kErrorExceptionType);
}

void reportError(tq_error** error, const char* message, const char* function, int exceptionType) {
    if (error == nullptr) {
        return;
    }
    tq_error* created = tq_create_error(kErrorStatus, message, function, "", exceptionType);
    tq_delete_error(*error);
    *error = created;
}

LocalError::~LocalError() {
    tq_delete_error(error_);
}

void LocalError::handTo(tq_error** caller) {
    if (caller == nullptr) {
        tq_delete_error(error_);
    } else {
        tq_delete_error(*caller);
        *caller = error_;
    }
    // Emptying the local slot stops the destructor from releasing a record the caller now owns.
    error_ = nullptr;
}

}  // namespace framepipe
