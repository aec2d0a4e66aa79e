// Intrusive reference counting for the host's shared objects (frames and stream profiles).
#ifndef TEQURA_HOST_REF_H
#define TEQURA_HOST_REF_H

#include <atomic>
#include <cstdint>
#include <utility>

namespace tequra_host {

// Base of an object whose handle callers share. A copy of the object is a new object with one
// reference: copies are independent.
template <class Derived>
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) noexcept {}
    RefCounted& operator=(const RefCounted&) noexcept { return *this; }

    void add_ref() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete static_cast<const Derived*>(this);
    }

protected:
    ~RefCounted() = default;

private:
    mutable std::atomic<uint32_t> refs_{1};
};

// Owns one reference.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already holds.
    static Ref adopt(T* object) noexcept {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    // Takes a new reference of its own.
    static Ref share(T* object) noexcept {
        if (object) object->add_ref();
        return adopt(object);
    }

    Ref(const Ref& other) noexcept : object_(other.object_) {
        if (object_) object_->add_ref();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() {
        if (object_) object_->release();
    }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Hands the reference to a caller, who releases it through the C interface.
    T* leak() noexcept { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

}  // namespace tequra_host

#endif
