// Size and distance limits written for one resolution and scaled to a frame's: filters that carry such
// limits in 16-bit fields scale them the same way.
#pragma once

#include <cstdint>

namespace refine {

constexpr float kLargestLimit = 65535.0f;

// trunc(s * limit), held at 0..65535 so that a large frame saturates instead of wrapping (NaN gives 0).
inline uint16_t scaleLimit16(float s, uint16_t limit) {
    const float scaled = s * static_cast<float>(limit);
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled >= kLargestLimit ? static_cast<uint16_t>(kLargestLimit) : static_cast<uint16_t>(scaled);
}

}  // namespace refine
