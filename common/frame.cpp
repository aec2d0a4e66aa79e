/*
 * Each query runs one host call with its own error slot and throws tq::Error, which then owns the
 * record, when the host filled the slot. Frame releases its handle in the destructor unless
 * release() handed it back. VideoFrame and DepthFrame pass handle() to the host's video and depth
 * calls. FrameFactory wraps a newly created host frame, and addReference gives the wrapper made by
 * as<T>() its own reference.
 */
#include "common/frame.h"

#include <cstdio>

#include "tequra/error.h"
#include "tequra/frame.h"

TQ_PLUGIN_BEGIN(tq)

namespace {

// Runs one host query with a local error slot and turns a host error into tq::Error.
template <class F>
auto query(F&& call) {
    // The slot starts null, so a non-null record after the call can only come from a host failure.
    tq_error* error = nullptr;
    auto value = call(&error);
    if (error != nullptr) {
        throw Error(error);
    }
    return value;
}

}  // namespace

Error::Error(tq_error* error) noexcept : error_(error) {}

// The moved-from exception gives up the record, so only one destructor deletes it.
Error::Error(Error&& other) noexcept : error_(other.error_) {
    other.error_ = nullptr;
}

Error::~Error() {
    tq_delete_error(error_);
}

const char* Error::what() const noexcept {
    return error_ != nullptr ? tq_error_get_message(error_) : "unknown host error";
}

tq_error* Error::release() noexcept {
    tq_error* e = error_;
    error_ = nullptr;
    return e;
}

Frame::~Frame() {
    if (handle_ != nullptr) {
        tq_error* error = nullptr;
        tq_delete_frame(handle_, &error);
        // A failed release in a destructor has nobody to report to, so its record is deleted.
        tq_delete_error(error);
    }
}

const tq_frame_t* Frame::release() noexcept {
    const tq_frame_t* h = handle_;
    handle_ = nullptr;
    return h;
}

TQFrameType Frame::getType() const {
    return query([&](tq_error** e) { return tq_frame_get_type(handle_, e); });
}

TQFormat Frame::getFormat() const {
    return query([&](tq_error** e) { return tq_frame_get_format(handle_, e); });
}

uint64_t Frame::getIndex() const {
    return query([&](tq_error** e) { return tq_frame_get_index(handle_, e); });
}

uint8_t* Frame::getData() const {
    return query([&](tq_error** e) { return tq_frame_get_data(handle_, e); });
}

uint32_t Frame::getDataSize() const {
    return query([&](tq_error** e) { return tq_frame_get_data_size(handle_, e); });
}

bool Frame::knownType(int type) {
    // The wrappers know frame types 1 to 14, except the raw phase type 10.
    constexpr int kFirstKnown = TQ_FRAME_IR;
    constexpr int kLastKnown = TQ_FRAME_COLOR_RIGHT;
    // An unknown type makes is<T>() false for every T, Frame included.
    if (type < kFirstKnown || type > kLastKnown || type == TQ_FRAME_RAW_PHASE) {
        std::printf("tq::Frame::is() did not catch frame type: %d\n", type);
        return false;
    }
    return true;
}

uint32_t VideoFrame::getWidth() const {
    return query([&](tq_error** e) { return tq_video_frame_get_width(handle(), e); });
}

uint32_t VideoFrame::getHeight() const {
    return query([&](tq_error** e) { return tq_video_frame_get_height(handle(), e); });
}

float DepthFrame::getValueScale() const {
    return query([&](tq_error** e) { return tq_depth_frame_get_value_scale(handle(), e); });
}

std::shared_ptr<Frame> FrameFactory::createFrame(TQFrameType type, TQFormat format, uint32_t dataSize) {
    tq_frame_t* frame = query([&](tq_error** e) { return tq_create_frame(type, format, dataSize, e); });
    // The wrapper takes over the reference that tq_create_frame returned.
    return std::make_shared<Frame>(frame);
}

void addReference(const tq_frame_t* handle) {
    // The lambda returns a dummy 0 only because query needs a value to hand back.
    query([&](tq_error** e) {
        tq_frame_add_ref(handle, e);
        return 0;
    });
}

TQ_PLUGIN_END
