#include "host_handles.h"

#include <utility>

namespace tqdepth {

namespace {

std::string describe(const std::string& call, const std::string& message) {
    return message.empty() ? call + " failed" : call + ": " + message;
}

}  // namespace

HostError::HostError(std::string call, std::string message)
    : std::runtime_error(describe(call, message)), call_(std::move(call)), message_(std::move(message)) {}

void throwIfRaised(tq_error* error, const char* call) {
    if (error == nullptr) {
        return;
    }
    // The record's function names the host's own entry point, which is more precise than ours when the
    // failure happened deeper inside (for example in a plug-in's process slot).
    std::string function = tq_error_get_function(error);
    std::string message = tq_error_get_message(error);
    tq_delete_error(error);
    throw HostError(function.empty() ? std::string(call) : function, message);
}

void FrameDeleter::operator()(const tq_frame_t* frame) const noexcept {
    tq_error* error = nullptr;
    tq_delete_frame(frame, &error);
    tq_delete_error(error);
}

void ProfileDeleter::operator()(const tq_stream_profile_t* profile) const noexcept {
    tq_error* error = nullptr;
    tq_delete_stream_profile(profile, &error);
    tq_delete_error(error);
}

void FilterDeleter::operator()(tq_filter_t* filter) const noexcept {
    tq_error* error = nullptr;
    tq_delete_filter(filter, &error);
    tq_delete_error(error);
}

void SchemaListDeleter::operator()(tq_filter_config_schema_list_t* list) const noexcept {
    tq_error* error = nullptr;
    tq_delete_filter_config_schema_list(list, &error);
    tq_delete_error(error);
}

}  // namespace tqdepth
