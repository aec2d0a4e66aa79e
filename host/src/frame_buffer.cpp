/*
 * Keeps released frame buffers in a process-wide pool keyed by exact size and hands them out again
 * on the next request for that size. acquire draws from the pool, and zeroed and copy_of then fill
 * the bytes. The destructor, reached through moves, swaps and assignments, returns every non-empty
 * buffer to the pool, which keeps it or frees it under its caps.
 */
#include "frame_buffer.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tequra_host {
namespace {

// Enough for a few streams with a few frames in flight each; anything beyond goes back to the system.
constexpr size_t kMaxPooledPerSize = 8;
// 128 << 20 is 128 MiB, counted over the buffers idle in the pool, not over those in use.
constexpr size_t kMaxPooledBytes = size_t{128} << 20;

class BufferPool {
public:
    uint8_t* take(size_t size) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Only an exact size match is reused; a larger free buffer is never handed out for a
            // smaller request.
            auto it = free_.find(size);
            if (it != free_.end() && !it->second.empty()) {
                uint8_t* buffer = it->second.back().release();
                it->second.pop_back();
                pooledBytes_ -= size;
                return buffer;
            }
        }
        // Allocated outside the lock; its content is unspecified, which is why zeroed clears it.
        return new uint8_t[size];
    }

    void give(uint8_t* buffer, size_t size) {
        std::unique_ptr<uint8_t[]> owned(buffer);
        std::lock_guard<std::mutex> lock(mutex_);
        // operator[] creates an empty list for a new size; a buffer over either cap is deleted by
        // owned when give returns.
        std::vector<std::unique_ptr<uint8_t[]>>& list = free_[size];
        if (list.size() < kMaxPooledPerSize && pooledBytes_ + size <= kMaxPooledBytes) {
            list.push_back(std::move(owned));
            pooledBytes_ += size;
        }
    }

private:
    std::mutex mutex_;
    std::map<size_t, std::vector<std::unique_ptr<uint8_t[]>>> free_;
    size_t pooledBytes_ = 0;
};

// Never destroyed: frames released during process exit still give their buffers back.
BufferPool& pool() {
    static BufferPool* instance = new BufferPool;
    return *instance;
}

}  // namespace

FrameBuffer FrameBuffer::acquire(size_t size) {
    FrameBuffer buffer;
    // Zero bytes skip the pool and leave data_ null.
    if (size > 0) {
        buffer.data_ = pool().take(size);
        buffer.size_ = size;
    }
    return buffer;
}

FrameBuffer FrameBuffer::zeroed(size_t size) {
    FrameBuffer buffer = acquire(size);
    if (size > 0) std::memset(buffer.data_, 0, size);
    return buffer;
}

FrameBuffer FrameBuffer::copy_of(const uint8_t* data, size_t size) {
    FrameBuffer buffer = acquire(size);
    if (size > 0) std::memcpy(buffer.data_, data, size);
    return buffer;
}

FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

// The argument is taken by value: a copy or move builds other, the swap installs it, and the old
// buffer leaves through other's destructor.
FrameBuffer& FrameBuffer::operator=(FrameBuffer other) noexcept {
    swap(other);
    return *this;
}

FrameBuffer::~FrameBuffer() {
    if (data_ != nullptr) pool().give(data_, size_);
}

void FrameBuffer::swap(FrameBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
}

}  // namespace tequra_host
