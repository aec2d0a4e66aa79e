// Small owners and builders over the host's C interface, shared by the tests that drive filters as a
// host caller does.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tequra/tequra.h"

namespace tqtest {

// The caller's error slot: null on entry, released at the end of the test.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() { tq_delete_error(error_); }
    tq_error** operator&() { return &error_; }
    // The address a host call writes to (the same as &slot, for readers who prefer a name).
    tq_error** out() { return &error_; }
    tq_error* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    std::string message() const { return error_ ? tq_error_get_message(error_) : ""; }
    std::string function() const { return error_ ? tq_error_get_function(error_) : ""; }
    std::string args() const { return error_ ? tq_error_get_args(error_) : ""; }
    int type() const { return error_ ? tq_error_get_exception_type(error_) : -1; }
    void clear() {
        tq_delete_error(error_);
        error_ = nullptr;
    }

private:
    tq_error* error_ = nullptr;
};

struct FrameDeleter {
    void operator()(const tq_frame_t* frame) const {
        tq_error* error = nullptr;
        tq_delete_frame(frame, &error);
        tq_delete_error(error);
    }
};
using FramePtr = std::unique_ptr<tq_frame_t, FrameDeleter>;

struct FilterDeleter {
    void operator()(tq_filter_t* filter) const {
        tq_error* error = nullptr;
        tq_delete_filter(filter, &error);
        tq_delete_error(error);
    }
};
using FilterPtr = std::unique_ptr<tq_filter_t, FilterDeleter>;

struct ProfileDeleter {
    void operator()(const tq_stream_profile_t* profile) const {
        tq_error* error = nullptr;
        tq_delete_stream_profile(profile, &error);
        tq_delete_error(error);
    }
};
using ProfilePtr = std::unique_ptr<tq_stream_profile_t, ProfileDeleter>;

struct SchemaListDeleter {
    void operator()(tq_filter_config_schema_list_t* list) const {
        tq_error* error = nullptr;
        tq_delete_filter_config_schema_list(list, &error);
        tq_delete_error(error);
    }
};
using SchemaListPtr = std::unique_ptr<tq_filter_config_schema_list_t, SchemaListDeleter>;

// A depth frame (type 3, 16-bit) of width x height with a depth stream profile of its size.
inline FramePtr makeDepthFrame(uint32_t width, uint32_t height, const std::vector<uint16_t>& pixels) {
    tq_error* error = nullptr;
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, width, height, 30, &error));
    FramePtr frame(error == nullptr ? tq_create_frame_from_stream_profile(profile.get(), &error) : nullptr);
    if (error != nullptr || !frame) {
        tq_delete_error(error);
        return nullptr;
    }
    uint8_t* data = tq_frame_get_data(frame.get(), &error);
    const uint32_t size = tq_frame_get_data_size(frame.get(), &error);
    if (error != nullptr || data == nullptr || size != pixels.size() * sizeof(uint16_t)) {
        tq_delete_error(error);
        return nullptr;
    }
    std::memcpy(data, pixels.data(), size);
    return frame;
}

// The 16-bit values of a frame's data.
inline std::vector<uint16_t> pixelsOf(const tq_frame_t* frame) {
    tq_error* error = nullptr;
    const uint8_t* data = tq_frame_get_data(frame, &error);
    const uint32_t size = tq_frame_get_data_size(frame, &error);
    if (error != nullptr || data == nullptr) {
        tq_delete_error(error);
        return {};
    }
    std::vector<uint16_t> out(size / sizeof(uint16_t));
    std::memcpy(out.data(), data, out.size() * sizeof(uint16_t));
    return out;
}

inline FilterPtr createFilter(const char* name) {
    tq_error* error = nullptr;
    FilterPtr filter(tq_create_filter(name, &error));
    tq_delete_error(error);
    return filter;
}

// A frameset holding the frame.
inline FramePtr framesetOf(const tq_frame_t* frame) {
    ErrorSlot error;
    FramePtr frameset(tq_create_frameset(&error));
    tq_frameset_push_frame(frameset.get(), frame, &error);
    return error ? nullptr : std::move(frameset);
}

// Replaces the frame's data with `bytes` zero bytes; the frame keeps its resolution. False on a host error.
inline bool cutData(tq_frame_t* frame, size_t bytes) {
    std::vector<uint8_t> data(bytes, 0);
    ErrorSlot error;
    tq_frame_update_data(frame, data.data(), static_cast<uint32_t>(bytes), &error);
    return !error;
}

inline void updateConfig(tq_filter_t* filter, std::vector<const char*> argv, ErrorSlot& error) {
    tq_filter_update_config(filter, static_cast<uint8_t>(argv.size()), argv.data(), error.out());
}

inline TQFrameType frameType(const tq_frame_t* frame) {
    tq_error* error = nullptr;
    const TQFrameType type = tq_frame_get_type(frame, &error);
    tq_delete_error(error);
    return type;
}

}  // namespace tqtest
