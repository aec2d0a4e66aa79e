// The frame behind tq_frame_t. One object type serves single frames and framesets (type 5): a frameset
// is a frame whose children are the frames it holds, at most one per frame type.
#ifndef TEQURA_HOST_FRAME_OBJECT_H
#define TEQURA_HOST_FRAME_OBJECT_H

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "frame_buffer.h"
#include "ref.h"
#include "stream_profile_object.h"
#include "tequra/types.h"

namespace tequra_host {

// Every frame type but motion, points and framesets carries an image.
bool is_video_type(TQFrameType type);
// A frame type given by a caller, checked to be one of the host's.
TQFrameType frame_type_arg(const TQFrameType& type, const char* args);

struct Metadata {
    std::bitset<TQ_FRAME_METADATA_TYPE_COUNT> present;
    std::array<int64_t, TQ_FRAME_METADATA_TYPE_COUNT> values{};
};

class Frame : public RefCounted<Frame> {
public:
    TQFrameType type = TQ_FRAME_DEPTH;
    TQFormat format = TQ_FORMAT_Y16;
    uint64_t index = 0;
    uint64_t timestamp_us = 0;
    TQPixelType pixel_type = TQ_PIXEL_TYPE_TOF_DEPTH;
    uint8_t bit_size = 16;
    float value_scale = 1.0f;
    Metadata metadata;
    Ref<StreamProfile> profile;
    // Geometry of the buffer itself; a profile, when present, decides what callers see.
    uint32_t own_width = 0;
    uint32_t own_height = 0;
    uint32_t stride = 0;
    std::vector<Ref<Frame>> children;

    bool is_frameset() const { return type == TQ_FRAME_SET; }
    bool is_video() const { return is_video_type(type); }
    uint32_t width() const { return profile ? profile->width : own_width; }
    uint32_t height() const { return profile ? profile->height : own_height; }

    uint8_t* data() { return buffer_.data(); }
    const uint8_t* data() const { return buffer_.data(); }
    uint32_t data_size() const { return data_size_; }
    // A zeroed buffer of size bytes.
    void allocate(uint32_t size);
    // A buffer of size bytes the caller overwrites completely; its content starts unspecified.
    void allocate_for_overwrite(uint32_t size);
    // Replaces the data with size bytes from data, which may lie inside this frame's own buffer.
    void update_data(const uint8_t* data, uint32_t size);
    // Everything but the data, its size and the buffer geometry, as tq_frame_copy_info promises.
    void copy_info_from(const Frame& source);

    // Stores the frame, replacing any frame of the same type.
    void push_child(Ref<Frame> frame);
    Ref<Frame> child_of_type(TQFrameType type) const;

private:
    FrameBuffer buffer_;  // may be larger than data_size_ after a shrinking update
    uint32_t data_size_ = 0;
};

inline tq_frame_t* to_handle(Frame* frame) {
    return reinterpret_cast<tq_frame_t*>(frame);
}
inline Frame* from_handle(const tq_frame_t* frame) {
    return const_cast<Frame*>(reinterpret_cast<const Frame*>(frame));
}

// A frame of data_size zeroed bytes.
Ref<Frame> make_frame(TQFrameType type, TQFormat format, uint32_t data_size);
// A zeroed video frame; stride 0 means the packed row size of the format.
Ref<Frame> make_video_frame(TQFrameType type, TQFormat format, uint32_t width, uint32_t height, uint32_t stride);
Ref<Frame> make_frameset();
// What a frame made like another starts with as data.
enum class FrameData { Copy, Zeroed, ForOverwrite };

// A frame like the source with its data copied, zeroed, or left for the caller to overwrite; a frameset
// holds the source's frames, or copies of them.
Ref<Frame> make_frame_like(const Frame& source, FrameData data);
inline Ref<Frame> make_frame_like(const Frame& source, bool copy_data) {
    return make_frame_like(source, copy_data ? FrameData::Copy : FrameData::Zeroed);
}

// Argument checks shared by the frame exports.
Frame& frame_arg(const tq_frame_t* frame, const char* args = "frame");
Frame& video_frame_arg(const tq_frame_t* frame);
Frame& frameset_arg(const tq_frame_t* frameset);

}  // namespace tequra_host

#endif
