#include "refine/kernels/depth_band.h"

#include <cmath>
#include <limits>

namespace refine {

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The smallest float f with (double)f >= bound, so that f' >= result in float says exactly what
// (double)f' >= bound says. Bounds beyond the float range are mapped without an undefined conversion.
float floatAtOrAbove(double bound) {
    if (bound > static_cast<double>(kFloatMax)) {
        return kInfinity;
    }
    if (bound < -static_cast<double>(kFloatMax)) {
        return -kFloatMax;
    }
    const float f = static_cast<float>(bound);
    return static_cast<double>(f) < bound ? std::nextafter(f, kInfinity) : f;
}

// The largest float f with (double)f <= bound.
float floatAtOrBelow(double bound) {
    if (bound < -static_cast<double>(kFloatMax)) {
        return -kInfinity;
    }
    if (bound > static_cast<double>(kFloatMax)) {
        return kFloatMax;
    }
    const float f = static_cast<float>(bound);
    return static_cast<double>(f) > bound ? std::nextafter(f, -kInfinity) : f;
}

}  // namespace

void clearDepthBand(uint16_t* data, size_t count, float scale, double low, double high) {
    if (std::isnan(low) || std::isnan(high)) {
        return;  // a band that is not a number holds no depth
    }
    // The depth is a float widened to double, so the band can be taken to the float grid once and every
    // pixel compared in single precision, which vectorises.
    const float lowF = floatAtOrAbove(low);
    const float highF = floatAtOrBelow(high);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t v = data[i];
        const float d = static_cast<float>(v) * scale;
        data[i] = ((d >= lowF) & (d <= highF)) ? 0 : v;
    }
}

void clearTruncatedDepth(uint16_t* data, size_t count, float scale, int32_t depth) {
    // trunc(x) == depth is a band of x: [depth, depth + 1) above 0, (-1, 1) at 0, (depth - 1, depth]
    // below 0. Every bound is exact in double, and the open ends are the next doubles inside.
    const double t = depth;
    const double low = depth > 0 ? t : std::nextafter(t - 1.0, t);
    const double high = depth < 0 ? t : std::nextafter(t + 1.0, t);
    clearDepthBand(data, count, scale, low, high);
}

}  // namespace refine
