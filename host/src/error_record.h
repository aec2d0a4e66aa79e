// The host's error record behind the opaque tq_error handle.
#ifndef TEQURA_HOST_ERROR_RECORD_H
#define TEQURA_HOST_ERROR_RECORD_H

#include <string>

#include "tequra/types.h"

namespace tequra_host {

struct ErrorRecord {
    int status = TQ_STATUS_ERROR;
    std::string message;
    std::string function;
    std::string args;
    int exception_type = TQ_EXCEPTION_TYPE_UNKNOWN;
};

inline tq_error* to_handle(ErrorRecord* record) {
    return reinterpret_cast<tq_error*>(record);
}
inline const ErrorRecord* from_handle(const tq_error* error) {
    return reinterpret_cast<const ErrorRecord*>(error);
}
inline ErrorRecord* from_handle(tq_error* error) {
    return reinterpret_cast<ErrorRecord*>(error);
}

// Never throws: a record that cannot be allocated is simply not made (null).
tq_error* make_error(int status, const char* message, const char* function, const char* args,
                     int exception_type) noexcept;

}  // namespace tequra_host

#endif
