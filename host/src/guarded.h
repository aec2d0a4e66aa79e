// The firewall every export stands behind: internal code reports failures by throwing, and guarded()
// turns whatever was thrown into an error record in the caller's slot, so nothing unwinds into C.
#ifndef TEQURA_HOST_GUARDED_H
#define TEQURA_HOST_GUARDED_H

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "tequra/types.h"

namespace tequra_host {

// A failure the host detects itself. The export that catches it names itself as the function, so the
// record always points at the call the user made, not at some inner helper.
class HostFailure : public std::exception {
public:
    HostFailure(std::string message, std::string args, TQExceptionType type)
        : message_(std::move(message)), args_(std::move(args)), type_(type) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& args() const noexcept { return args_; }
    TQExceptionType type() const noexcept { return type_; }

private:
    std::string message_;
    std::string args_;
    TQExceptionType type_;
};

// An error record made elsewhere (by a plug-in slot). It reaches the caller's slot untouched; if it
// is never delivered, the last copy of the exception deletes it, so it cannot leak.
class ForeignError : public std::exception {
public:
    explicit ForeignError(tq_error* record);
    const char* what() const noexcept override;
    // Hands the record over; later copies hold nothing.
    tq_error* take() noexcept;

private:
    struct Holder;
    std::shared_ptr<Holder> holder_;
};

[[noreturn]] inline void fail_invalid(const std::string& args, const std::string& message) {
    throw HostFailure(message, args, TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

[[noreturn]] inline void fail_unsupported(const std::string& args, const std::string& message) {
    throw HostFailure(message, args, TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
}

template <class P>
P* require(P* pointer, const char* args) {
    if (pointer == nullptr) fail_invalid(args, std::string(args) + " must not be null");
    return pointer;
}

// The number a caller passed for an enumeration. C lets any int through an enumeration parameter;
// reading it as the enumeration would assume one of its values, so it is read as its bytes.
template <class E>
int enum_number(const E& value) {
    std::underlying_type_t<E> number;
    std::memcpy(&number, &value, sizeof number);
    return static_cast<int>(number);
}

// Stores a record in the caller's slot; a caller without a slot does not want it, so it is deleted.
void deliver(tq_error** slot, tq_error* record) noexcept;

// Must run inside a catch handler: converts the exception in flight into a record for the slot.
void deliver_current_exception(tq_error** slot, const char* function) noexcept;

template <class R, class F>
R guarded(tq_error** error, const char* function, R on_failure, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        deliver_current_exception(error, function);
    }
    return on_failure;
}

template <class F>
void guarded(tq_error** error, const char* function, F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
        deliver_current_exception(error, function);
    }
}

}  // namespace tequra_host

#endif
