// Owning handles over host objects, and the one way this tool calls the host: every call gets a fresh
// error slot and a raised error becomes a HostError, so no failure goes unnoticed and no handle leaks on
// the way out.
#pragma once

#include <tequra/tequra.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace tqdepth {

// A failed host call: the host's message plus the call it came from.
class HostError : public std::runtime_error {
public:
    HostError(std::string call, std::string message);
    const std::string& call() const { return call_; }
    const std::string& hostMessage() const { return message_; }

private:
    std::string call_;
    std::string message_;
};

// Takes the error record out of a slot (deleting it) and throws when there was one.
void throwIfRaised(tq_error* error, const char* call);

// Runs one host call with a null error slot, e.g.
//   auto* f = hostCall("tq_create_filter", [&](tq_error** e) { return tq_create_filter(name, e); });
template <class F>
auto hostCall(const char* call, F&& body) -> decltype(body(static_cast<tq_error**>(nullptr))) {
    tq_error* error = nullptr;
    if constexpr (std::is_void_v<decltype(body(&error))>) {
        body(&error);
        throwIfRaised(error, call);
    } else {
        auto result = body(&error);
        throwIfRaised(error, call);
        return result;
    }
}

// Deleters swallow host errors: they run on unwinding paths where a second exception cannot go anywhere.
struct FrameDeleter {
    void operator()(const tq_frame_t* frame) const noexcept;
};
struct ProfileDeleter {
    void operator()(const tq_stream_profile_t* profile) const noexcept;
};
struct FilterDeleter {
    void operator()(tq_filter_t* filter) const noexcept;
};
struct SchemaListDeleter {
    void operator()(tq_filter_config_schema_list_t* list) const noexcept;
};

using FramePtr = std::unique_ptr<tq_frame_t, FrameDeleter>;
using ProfilePtr = std::unique_ptr<tq_stream_profile_t, ProfileDeleter>;
using FilterPtr = std::unique_ptr<tq_filter_t, FilterDeleter>;
using SchemaListPtr = std::unique_ptr<tq_filter_config_schema_list_t, SchemaListDeleter>;

}  // namespace tqdepth
