// Argument checks shared by the spatial kernels: which buffers and sizes describe a real image.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace refine {

// True when ptr is non-null and width x height is a non-empty image whose pixel count fits the int the
// kernels' callers count pixels in, so no index computed from the two can wrap.
inline bool isImage(const void* ptr, int width, int height) {
    return ptr != nullptr && width > 0 && height > 0 &&
           static_cast<int64_t>(width) * static_cast<int64_t>(height) <= INT_MAX;
}

inline size_t pixelCount(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace refine
