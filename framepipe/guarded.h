// Every export is a firewall: it runs its body and turns any exception into an error record naming the
// export, so nothing unwinds into the host.
#pragma once

#include <exception>
#include <new>

#include "framepipe/errors.h"

namespace framepipe {

namespace detail {

inline void reportException(tq_error** error, const char* function) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        reportError(error, "out of memory", function, TQ_EXCEPTION_TYPE_MEMORY);
    } catch (const std::exception& e) {
        reportError(error, e.what(), function, TQ_EXCEPTION_TYPE_STD_EXCEPTION);
    } catch (...) {
        reportError(error, "unknown exception", function, TQ_EXCEPTION_TYPE_UNKNOWN);
    }
}

}  // namespace detail

// Runs body; any exception becomes an error record naming `function` and the result is onFailure.
template <class R, class F>
R guarded(tq_error** error, const char* function, R onFailure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        detail::reportException(error, function);
        return onFailure;
    }
}

// The same for operations without a result.
template <class F>
void guardedVoid(tq_error** error, const char* function, F&& body) noexcept {
    try {
        body();
    } catch (...) {
        detail::reportException(error, function);
    }
}

}  // namespace framepipe
