// Owning wrappers over host frame and error handles: a frame held by one of these is released on every
// path, so early returns cannot leak.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "common/plugin_namespace.h"
#include "tequra/types.h"

TQ_PLUGIN_BEGIN(tq)

// Owns one host error record; what() is the record's message.
class Error : public std::exception {
public:
    explicit Error(tq_error* error) noexcept;
    Error(Error&& other) noexcept;
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    ~Error() override;
    const char* what() const noexcept override;
    const tq_error* get() const noexcept { return error_; }
    // Hands the record over to the caller; the exception no longer owns it.
    tq_error* release() noexcept;

private:
    tq_error* error_;
};

class Frame : public std::enable_shared_from_this<Frame> {
public:
    // Takes over one reference of the handle.
    explicit Frame(const tq_frame_t* handle) noexcept : handle_(handle) {}
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    virtual ~Frame();

    // Host queries; a host error is thrown as tq::Error.
    virtual TQFrameType getType() const;
    virtual TQFormat getFormat() const;
    virtual uint64_t getIndex() const;
    virtual uint8_t* getData() const;
    virtual uint32_t getDataSize() const;
    virtual TQFormat format() const { return getFormat(); }
    virtual uint64_t index() const { return getIndex(); }
    virtual uint8_t* data() const { return getData(); }
    virtual uint32_t dataSize() const { return getDataSize(); }

    const tq_frame_t* handle() const noexcept { return handle_; }
    // Gives the reference back to the caller; the wrapper no longer releases it.
    const tq_frame_t* release() noexcept;

    // Whether the frame's type is one T stands for. Unknown types are reported on standard output.
    template <class T>
    bool is() const;
    // The same frame as a T, with a reference of its own; throws when is<T>() is false.
    template <class T>
    std::shared_ptr<T> as() const;

protected:
    // Whether a frame of this type is one the wrapper class stands for; types the wrappers do not know
    // were already reported.
    static bool knownType(int type);

private:
    const tq_frame_t* handle_;
};

class VideoFrame : public Frame {
public:
    using Frame::Frame;
    ~VideoFrame() override = default;
    uint32_t getWidth() const;
    uint32_t getHeight() const;
};

class DepthFrame : public VideoFrame {
public:
    using VideoFrame::VideoFrame;
    ~DepthFrame() override = default;
    float getValueScale() const;
};

class ColorFrame : public VideoFrame {
public:
    using VideoFrame::VideoFrame;
    ~ColorFrame() override = default;
};

class FrameFactory {
public:
    // A new frame of dataSize bytes; throws tq::Error on a host error.
    static std::shared_ptr<Frame> createFrame(TQFrameType type, TQFormat format, uint32_t dataSize);
};

// Adds a host reference to the handle; throws tq::Error on a host error.
void addReference(const tq_frame_t* handle);

template <class T>
bool Frame::is() const {
    const int type = getType();
    if (!knownType(type)) {
        return false;
    }
    if constexpr (std::is_same_v<T, DepthFrame>) {
        return type == TQ_FRAME_DEPTH;
    } else if constexpr (std::is_same_v<T, ColorFrame>) {
        return type == TQ_FRAME_COLOR || type == TQ_FRAME_COLOR_LEFT || type == TQ_FRAME_COLOR_RIGHT;
    } else if constexpr (std::is_same_v<T, VideoFrame>) {
        return type != TQ_FRAME_ACCEL && type != TQ_FRAME_GYRO && type != TQ_FRAME_POINTS && type != TQ_FRAME_SET;
    } else {
        static_assert(std::is_same_v<T, Frame>, "no frame type test for this wrapper");
        return true;
    }
}

template <class T>
std::shared_ptr<T> Frame::as() const {
    if (!is<T>()) {
        throw std::runtime_error("unsupported operation, object's type is not require type");
    }
    addReference(handle_);
    return std::make_shared<T>(handle_);
}

TQ_PLUGIN_END
