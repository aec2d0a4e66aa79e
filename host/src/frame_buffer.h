// The data buffer of a frame. Buffers come from a pool of recently released ones of the same size:
// a stream allocates the same few frame sizes over and over, and a fresh multi-megabyte allocation
// costs page faults on every frame, often more than the filter itself.
#ifndef TEQURA_HOST_FRAME_BUFFER_H
#define TEQURA_HOST_FRAME_BUFFER_H

#include <cstddef>
#include <cstdint>

namespace tequra_host {

class FrameBuffer {
public:
    FrameBuffer() = default;
    // size bytes, all zero.
    static FrameBuffer zeroed(size_t size);
    // size bytes with unspecified content, for a caller that overwrites all of them.
    static FrameBuffer for_overwrite(size_t size) { return acquire(size); }
    // A copy of size bytes from data.
    static FrameBuffer copy_of(const uint8_t* data, size_t size);

    FrameBuffer(const FrameBuffer& other) : FrameBuffer(copy_of(other.data_, other.size_)) {}
    FrameBuffer(FrameBuffer&& other) noexcept;
    FrameBuffer& operator=(FrameBuffer other) noexcept;
    ~FrameBuffer();

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void swap(FrameBuffer& other) noexcept;

private:
    // size bytes with unspecified content.
    static FrameBuffer acquire(size_t size);

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace tequra_host

#endif
