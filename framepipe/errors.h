// How the library reports failures: its own errors as host records with status 1 and exception type 4,
// the reporting function's name and an empty args text; host errors of inner calls caught in a local
// slot, so the caller's slot only ever receives the error that ends an operation.
#pragma once

#include "tequra/types.h"

namespace framepipe {

constexpr int kErrorStatus = TQ_STATUS_ERROR;
constexpr int kErrorExceptionType = TQ_EXCEPTION_TYPE_INVALID_VALUE;
// What an operation reports when it has no filter to work on.
constexpr const char* kFilterIsNull = "filter is nullptr";

// Writes a new record into the slot; a record already there is released first, so an overwrite never
// leaks. A null slot makes nothing.
void reportError(tq_error** error, const char* message, const char* function);
void reportError(tq_error** error, const char* message, const char* function, int exceptionType);

// The slot a host call or a filter operation writes to when its failure is this library's to judge.
// Whatever it still holds at the end is released.
class LocalError {
public:
    LocalError() = default;
    LocalError(const LocalError&) = delete;
    LocalError& operator=(const LocalError&) = delete;
    ~LocalError();

    tq_error** out() { return &error_; }
    bool failed() const { return error_ != nullptr; }
    // Moves the record to the caller's slot (released when the caller has none).
    void handTo(tq_error** caller);

private:
    tq_error* error_ = nullptr;
};

}  // namespace framepipe
