// Frames: the object, its creation and the frame exports.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "frame_object.h"
#include "guarded.h"
#include "pixel_formats.h"
#include "tequra/frame.h"

namespace tequra_host {

// Builds and checks the frame objects behind tq_frame_t handles and exposes them through C
// exports. frame_type_arg reads a caller's type number through enum_number and refuses anything
// outside TQ_FRAME_VIDEO to TQ_FRAME_COLOR_RIGHT. The make_ functions create frames.
// make_video_frame sizes the buffer from width, height and a stride derived through
// packed_row_bytes, then passes it to make_frame. make_frame_like takes another frame's
// information and, optionally, its data and children. Each export wraps its body in guarded(), so
// argument checks such as frame_arg, video_frame_arg and metadata_arg can throw and the caller
// gets an error record plus the export's fallback value.
TQFrameType frame_type_arg(const TQFrameType& type, const char* args) {
    const int number = enum_number(type);
    if (number < TQ_FRAME_VIDEO || number > TQ_FRAME_COLOR_RIGHT) fail_invalid(args, "unknown frame type");
    return static_cast<TQFrameType>(number);
}

// Works by exclusion, so every type other than these four is treated as carrying an image.
bool is_video_type(TQFrameType type) {
    return type != TQ_FRAME_ACCEL && type != TQ_FRAME_GYRO && type != TQ_FRAME_POINTS && type != TQ_FRAME_SET;
}

// The new buffer is swapped in, and the old one, now held by fresh, goes back to the pool when
// fresh leaves scope; data_size_ then equals the whole buffer.
void Frame::allocate(uint32_t size) {
    FrameBuffer fresh = FrameBuffer::zeroed(size);
    buffer_.swap(fresh);
    data_size_ = size;
}

// Same swap as allocate, but the bytes are whatever a pooled buffer last held, so the caller must
// overwrite all size of them before anything reads the frame.
void Frame::allocate_for_overwrite(uint32_t size) {
    FrameBuffer fresh = FrameBuffer::for_overwrite(size);
    buffer_.swap(fresh);
    data_size_ = size;
}

// A size of zero only empties the frame and keeps the buffer, so data may then be null. Otherwise
// data inside the own buffer is moved to its start, outside data larger than the buffer gets a
// fresh copy, and other outside data is moved into the existing buffer, which may stay larger than
// data_size_.
void Frame::update_data(const uint8_t* data, uint32_t size) {
    if (size == 0) {
        data_size_ = 0;
        return;
    }
    require(data, "data");
    // Pointer order across unrelated objects is only defined through std::less.
    const uint8_t* begin = buffer_.data();
    const uint8_t* end = begin + buffer_.size();
    // inside holds when begin <= data < end; an empty buffer never counts, since it has no bytes
    // to point into.
    const bool inside =
        !buffer_.empty() && !std::less<const uint8_t*>()(data, begin) && std::less<const uint8_t*>()(data, end);
    if (inside) {
        // A filter that wrote into this buffer declares how much of it is the frame.
        if (size > static_cast<uint64_t>(end - data))
            fail_invalid("size", "size reaches past the end of the frame's own buffer");
        // memmove rather than memcpy, because source and target overlap whenever data lies past
        // the start.
        std::memmove(buffer_.data(), data, size);
    } else if (size > buffer_.size()) {
        // copy_of reads straight from data into a pooled buffer of exactly size bytes; the old,
        // smaller buffer then goes back to the pool with grown.
        FrameBuffer grown = FrameBuffer::copy_of(data, size);
        buffer_.swap(grown);
    } else {
        // The buffer holds at least size bytes here, so it is reused and keeps its larger size;
        // bytes past data_size_ remain but are not part of the frame.
        std::memmove(buffer_.data(), data, size);
    }
    data_size_ = size;
}

void Frame::copy_info_from(const Frame& source) {
    // Copying from itself changes nothing, so it returns before any check.
    if (&source == this) return;
    // A frameset that holds frames cannot turn into a single frame: its frames would become unreachable.
    if (!children.empty() && !source.is_frameset())
        fail_invalid("target", "a frameset holding frames cannot take the information of a single frame");
    // Geometry, data and children stay as they were, so a frameset target copying from another
    // frameset keeps its own children.
    type = source.type;
    format = source.format;
    index = source.index;
    timestamp_us = source.timestamp_us;
    pixel_type = source.pixel_type;
    bit_size = source.bit_size;
    value_scale = source.value_scale;
    metadata = source.metadata;
    // profile is a shared reference, so both frames then use the same stream profile, which also
    // decides what width() and height() report.
    profile = source.profile;
}

void Frame::push_child(Ref<Frame> frame) {
    // The first child of the same type is the one replaced, and it keeps its position in the list.
    for (auto it = children.begin(); it != children.end(); ++it) {
        if ((*it)->type == frame->type) {
            *it = std::move(frame);
            // Frames whose type changed after they were pushed may share a type; keep only the new one.
            const TQFrameType pushed = (*it)->type;
            for (auto rest = it + 1; rest != children.end();) {
                // erase returns the next element, so rest advances without skipping; only elements
                // after the replaced slot are checked.
                rest = (*rest)->type == pushed ? children.erase(rest) : rest + 1;
            }
            return;
        }
    }
    // No child had the type, so the frame joins at the end.
    children.push_back(std::move(frame));
}

// Returns the first child of the type, shared rather than copied, or an empty reference when none
// matches.
Ref<Frame> Frame::child_of_type(TQFrameType wanted) const {
    for (const Ref<Frame>& child : children) {
        if (child->type == wanted) return child;
    }
    return {};
}

Ref<Frame> make_frame(TQFrameType type, TQFormat format, uint32_t data_size) {
    // Zero is rejected, so every frame made here has a non-empty, zeroed buffer.
    if (data_size == 0) fail_invalid("dataSize", "a frame needs at least one byte of data");
    auto frame = Ref<Frame>::adopt(new Frame);
    frame->type = type;
    frame->format = format;
    // bit_size follows the format, e.g. 10 for Y10 or 8 for RGB, and 16 for formats the table does
    // not list.
    frame->bit_size = default_bit_size(format);
    frame->allocate(data_size);
    return frame;
}

Ref<Frame> make_video_frame(TQFrameType type, TQFormat format, uint32_t width, uint32_t height, uint32_t stride) {
    if (!is_video_type(type)) fail_invalid("type", "not a video frame type");
    if (width == 0) fail_invalid("width", "width must be positive");
    if (height == 0) fail_invalid("height", "height must be positive");
    // row is the packed size of one row; for Y10 at width 640 it is (640 * 10 + 7) / 8 = 800
    // bytes.
    const auto row = packed_row_bytes(format, width);
    // Formats without a row size cannot be created as video frames, even though make_frame alone
    // would accept them.
    if (!row) fail_unsupported("format", "the host cannot size frames of this format");
    // Stride 0 picks the packed row, which must fit in 32 bits to serve as a stride.
    if (stride == 0) {
        if (*row > std::numeric_limits<uint32_t>::max()) fail_invalid("width", "frame too large");
        stride = static_cast<uint32_t>(*row);
    } else if (stride < *row) {
        // Padding wider than a row is allowed; only a stride shorter than the packed row is
        // refused.
        fail_invalid("strideBytes", "stride is smaller than one row of the format");
    }
    // Multiplied in 64 bits so the check below sees overflow; stride 800 by height 480 gives
    // 384000 bytes.
    const uint64_t size = uint64_t{stride} * height;
    if (size > std::numeric_limits<uint32_t>::max()) fail_invalid("height", "frame too large");
    auto frame = make_frame(type, format, static_cast<uint32_t>(size));
    // make_frame knows no geometry, so it is set afterwards; a profile, when present, overrides
    // these in width() and height().
    frame->own_width = width;
    frame->own_height = height;
    frame->stride = stride;
    return frame;
}

Ref<Frame> make_frameset() {
    // A frameset gets no buffer: data_size stays 0 and its frames live in children.
    auto frameset = Ref<Frame>::adopt(new Frame);
    frameset->type = TQ_FRAME_SET;
    frameset->format = TQ_FORMAT_UNKNOWN;
    return frameset;
}

Ref<Frame> make_frame_like(const Frame& source, FrameData data) {
    auto frame = Ref<Frame>::adopt(new Frame);
    // A fresh frame has no children yet, so the frameset check in copy_info_from cannot fail here.
    frame->copy_info_from(source);
    frame->own_width = source.own_width;
    frame->own_height = source.own_height;
    frame->stride = source.stride;
    // Children are shared at first; only the Copy case replaces each with a deep copy, so with
    // Zeroed or ForOverwrite the new frameset holds the very frames of the source.
    frame->children = source.children;
    switch (data) {
        case FrameData::Copy:
            // For a frameset data_size is 0, so update_data just leaves the buffer empty.
            frame->update_data(source.data(), source.data_size());
            // Each child is copied recursively, data included.
            for (Ref<Frame>& child : frame->children) child = make_frame_like(*child, FrameData::Copy);
            break;
        case FrameData::Zeroed:
            // A source with data_size 0 yields an empty buffer, since acquire skips the pool for
            // zero bytes.
            frame->allocate(source.data_size());
            break;
        case FrameData::ForOverwrite:
            frame->allocate_for_overwrite(source.data_size());
            break;
    }
    return frame;
}

Frame& frame_arg(const tq_frame_t* frame, const char* args) {
    // require rejects null, with args naming the parameter in the error; any non-null pointer is
    // then read as a Frame.
    return *from_handle(require(frame, args));
}

Frame& video_frame_arg(const tq_frame_t* frame) {
    Frame& object = frame_arg(frame);
    // Shared by the video-only exports, so motion, points and framesets are refused.
    if (!object.is_video()) fail_invalid("frame", "not a video frame");
    return object;
}

Frame& frameset_arg(const tq_frame_t* frameset) {
    // Errors name the parameter frameset rather than frame.
    Frame& object = frame_arg(frameset, "frameset");
    if (!object.is_frameset()) fail_invalid("frameset", "not a frameset");
    return object;
}

namespace {

int metadata_arg(TQFrameMetadataType type) {
    // Checked before the number indexes the bitset and the array, both sized
    // TQ_FRAME_METADATA_TYPE_COUNT.
    if (type < 0 || type >= TQ_FRAME_METADATA_TYPE_COUNT) fail_invalid("type", "metadata type out of range");
    return type;
}

}  // namespace
}  // namespace tequra_host

using namespace tequra_host;

extern "C" {

TQFrameType tq_frame_get_type(const tq_frame_t* frame, tq_error** error) {
    // The fallback TQ_FRAME_VIDEO is also a valid type, so only the error slot tells a failure
    // apart.
    return guarded(error, "tq_frame_get_type", TQ_FRAME_VIDEO, [&] { return frame_arg(frame).type; });
}

TQFormat tq_frame_get_format(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_frame_get_format", TQ_FORMAT_UNKNOWN, [&] { return frame_arg(frame).format; });
}

uint64_t tq_frame_get_index(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_frame_get_index", uint64_t{0}, [&] { return frame_arg(frame).index; });
}

void tq_frame_set_index(tq_frame_t* frame, uint64_t index, tq_error** error) {
    guarded(error, "tq_frame_set_index", [&] { frame_arg(frame).index = index; });
}

uint64_t tq_frame_get_timestamp_us(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_frame_get_timestamp_us", uint64_t{0}, [&] { return frame_arg(frame).timestamp_us; });
}

void tq_frame_set_timestamp_us(tq_frame_t* frame, uint64_t timestamp, tq_error** error) {
    guarded(error, "tq_frame_set_timestamp_us", [&] { frame_arg(frame).timestamp_us = timestamp; });
}

uint8_t* tq_frame_get_data(const tq_frame_t* frame, tq_error** error) {
    // Framesets answer null rather than failing, as they keep no data of their own.
    return guarded(error, "tq_frame_get_data", static_cast<uint8_t*>(nullptr), [&]() -> uint8_t* {
        Frame& object = frame_arg(frame);
        return object.is_frameset() ? nullptr : object.data();
    });
}

uint32_t tq_frame_get_data_size(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_frame_get_data_size", 0u, [&] {
        Frame& object = frame_arg(frame);
        // Reports data_size_, which can be smaller than the buffer after a shrinking update.
        return object.is_frameset() ? 0u : object.data_size();
    });
}

bool tq_frame_has_metadata(const tq_frame_t* frame, TQFrameMetadataType type, tq_error** error) {
    return guarded(error, "tq_frame_has_metadata", false, [&] {
        const Frame& object = frame_arg(frame);
        // An out-of-range type fails instead of answering false.
        return object.metadata.present.test(metadata_arg(type));
    });
}

int64_t tq_frame_get_metadata_value(const tq_frame_t* frame, TQFrameMetadataType type, tq_error** error) {
    return guarded(error, "tq_frame_get_metadata_value", int64_t{0}, [&] {
        const Frame& object = frame_arg(frame);
        const int key = metadata_arg(type);
        // Absent metadata is an error rather than 0, so a stored value of 0 stays distinguishable.
        if (!object.metadata.present.test(key)) fail_invalid("type", "the frame carries no metadata of this type");
        return object.metadata.values[key];
    });
}

void tq_frame_set_metadata_value(tq_frame_t* frame, TQFrameMetadataType type, int64_t value, tq_error** error) {
    guarded(error, "tq_frame_set_metadata_value", [&] {
        Frame& object = frame_arg(frame);
        const int key = metadata_arg(type);
        // Setting marks the type present; no export in this file clears a present bit again.
        object.metadata.present.set(key);
        object.metadata.values[key] = value;
    });
}

uint32_t tq_video_frame_get_width(const tq_frame_t* frame, tq_error** error) {
    // width() takes the profile's width when the frame has a profile, else the buffer's own.
    return guarded(error, "tq_video_frame_get_width", 0u, [&] { return video_frame_arg(frame).width(); });
}

uint32_t tq_video_frame_get_height(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_video_frame_get_height", 0u, [&] { return video_frame_arg(frame).height(); });
}

TQPixelType tq_video_frame_get_pixel_type(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_video_frame_get_pixel_type", TQ_PIXEL_TYPE_UNKNOWN,
                   [&] { return video_frame_arg(frame).pixel_type; });
}

void tq_video_frame_set_pixel_type(tq_frame_t* frame, TQPixelType type, tq_error** error) {
    guarded(error, "tq_video_frame_set_pixel_type", [&] {
        Frame& object = video_frame_arg(frame);
        const int number = enum_number(type);
        // The caller's number must lie between the two depth kinds, both included.
        if (number < TQ_PIXEL_TYPE_D2D_DEPTH || number > TQ_PIXEL_TYPE_TOF_DEPTH)
            fail_invalid("type", "unknown pixel type");
        object.pixel_type = static_cast<TQPixelType>(number);
    });
}

uint8_t tq_video_frame_get_pixel_available_bit_size(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_video_frame_get_pixel_available_bit_size", uint8_t{0},
                   [&] { return video_frame_arg(frame).bit_size; });
}

void tq_video_frame_set_pixel_available_bit_size(tq_frame_t* frame, uint8_t bitSize, tq_error** error) {
    // The bit size is stored as given, without a range check.
    guarded(error, "tq_video_frame_set_pixel_available_bit_size", [&] { video_frame_arg(frame).bit_size = bitSize; });
}

float tq_depth_frame_get_value_scale(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_depth_frame_get_value_scale", 0.0f, [&] { return video_frame_arg(frame).value_scale; });
}

void tq_depth_frame_set_value_scale(tq_frame_t* frame, float scale, tq_error** error) {
    guarded(error, "tq_depth_frame_set_value_scale", [&] {
        Frame& object = video_frame_arg(frame);
        // A depth unit of zero, a negative or a non-finite size would turn every value into nonsense.
        if (!(std::isfinite(scale) && scale > 0.0f)) fail_invalid("scale", "value scale must be positive and finite");
        object.value_scale = scale;
    });
}

tq_frame_t* tq_create_frame(TQFrameType type, TQFormat format, uint32_t dataSize, tq_error** error) {
    // The type is checked but the format is not; make_frame still rejects a dataSize of 0.
    return guarded(error, "tq_create_frame", static_cast<tq_frame_t*>(nullptr),
                   [&] { return to_handle(make_frame(frame_type_arg(type, "type"), format, dataSize).leak()); });
}

tq_frame_t* tq_create_video_frame(TQFrameType type, TQFormat format, uint32_t width, uint32_t height,
                                  uint32_t strideBytes, tq_error** error) {
    return guarded(error, "tq_create_video_frame", static_cast<tq_frame_t*>(nullptr), [&] {
        return to_handle(make_video_frame(frame_type_arg(type, "type"), format, width, height, strideBytes).leak());
    });
}

tq_frame_t* tq_create_frame_from_other_frame(const tq_frame_t* frame, bool copyData, tq_error** error) {
    // copyData false gives a zeroed buffer through the bool overload of make_frame_like.
    return guarded(error, "tq_create_frame_from_other_frame", static_cast<tq_frame_t*>(nullptr),
                   [&] { return to_handle(make_frame_like(frame_arg(frame), copyData).leak()); });
}

tq_frame_t* tq_create_frame_from_stream_profile(const tq_stream_profile_t* profile, tq_error** error) {
    return guarded(error, "tq_create_frame_from_stream_profile", static_cast<tq_frame_t*>(nullptr), [&] {
        StreamProfile* shape = from_handle(require(profile, "profile"));
        // Stride 0, so the buffer uses packed rows for the profile's format.
        auto frame = make_video_frame(shape->frame_type, shape->format, shape->width, shape->height, 0);
        frame->profile = Ref<StreamProfile>::share(shape);
        // Only two pixel types are chosen: disparity profiles give D2D depth and every other
        // profile TOF depth.
        frame->pixel_type = shape->disparity ? TQ_PIXEL_TYPE_D2D_DEPTH : TQ_PIXEL_TYPE_TOF_DEPTH;
        return to_handle(frame.leak());
    });
}

void tq_frame_copy_info(const tq_frame_t* source, tq_frame_t* target, tq_error** error) {
    // Source and target carry their own names into errors; a target frameset holding frames
    // refuses a single-frame source.
    guarded(error, "tq_frame_copy_info",
            [&] { frame_arg(target, "target").copy_info_from(frame_arg(source, "source")); });
}

void tq_frame_update_data(tq_frame_t* frame, const uint8_t* data, uint32_t size, tq_error** error) {
    guarded(error, "tq_frame_update_data", [&] {
        Frame& object = frame_arg(frame);
        // Framesets are refused here, although update_data itself would accept them.
        if (object.is_frameset()) fail_invalid("frame", "a frameset has no data of its own");
        object.update_data(data, size);
    });
}

tq_stream_profile_t* tq_frame_get_stream_profile(const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_frame_get_stream_profile", static_cast<tq_stream_profile_t*>(nullptr), [&] {
        // The frame keeps its own reference and the local copy is what leak() hands to the caller;
        // a frame without a profile fails instead of returning null.
        Ref<StreamProfile> profile = frame_arg(frame).profile;
        if (!profile) fail_invalid("frame", "the frame has no stream profile");
        return to_handle(profile.leak());
    });
}

void tq_frame_set_stream_profile(tq_frame_t* frame, const tq_stream_profile_t* profile, tq_error** error) {
    guarded(error, "tq_frame_set_stream_profile", [&] {
        Frame& object = frame_arg(frame);
        // A null profile fails, so this export cannot clear a frame's profile.
        object.profile = Ref<StreamProfile>::share(from_handle(require(profile, "profile")));
    });
}

void tq_frame_add_ref(const tq_frame_t* frame, tq_error** error) {
    // Each add_ref needs a matching tq_delete_frame.
    guarded(error, "tq_frame_add_ref", [&] { frame_arg(frame).add_ref(); });
}

void tq_delete_frame(const tq_frame_t* frame, tq_error** error) {
    // Releases one reference; the frame goes only when the last reference is released, so handles
    // taken from a frameset stay usable alongside it.
    guarded(error, "tq_delete_frame", [&] { frame_arg(frame).release(); });
}

}  // extern "C"
