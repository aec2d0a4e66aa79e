// The temporal blend written straight from its per-pixel rule, one pixel at a time.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tqref {

inline void temporalFilter(std::vector<uint16_t>& data, std::vector<uint16_t>* history, float diffScale, float weight) {
    for (size_t i = 0; i < data.size(); ++i) {
        const float cur = data[i];
        const float prev = history != nullptr ? (*history)[i] : data[i];
        float result = cur;
        if (cur != 0.0f && prev != 0.0f && std::fabs(cur - prev) < std::fabs(diffScale * std::fmin(cur, prev))) {
            const float a = cur * weight;
            const float b = prev * (1.0f - weight);
            const float sum = a + b;
            // Saturates at both ends: below 0 and, for weights outside 0..1, above 65535.
            result = sum < 0.0f ? 0.0f : (sum > 65535.0f ? 65535.0f : std::trunc(sum));
        }
        data[i] = static_cast<uint16_t>(result);
        if (history != nullptr) {
            (*history)[i] = data[i];
        }
    }
}

}  // namespace tqref
