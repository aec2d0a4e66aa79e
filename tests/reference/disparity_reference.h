// Disparity-to-depth conversion written straight from its rules, one code or pixel at a time: the
// stereo, mono and OpenNI tables, the Z16-with-confidence mapping, the nearest-neighbour sampling and
// the hardware artefact correction.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tequra/types.h"

namespace tqref {

// The filter's side of a conversion: its depth range and unit, and the frame's metadata offset.
struct DepthSetting {
    uint32_t maxDepth = 65535;
    uint32_t minDepth = 0;
    float depthUnit = 1.0f;
    float frameOffset = 0.0f;
};

inline double powerOfTwo(int exponent) {
    return std::pow(2.0, exponent);
}

// A depth the rules keep, or 0; nothing outside 0..65535 is ever converted.
inline uint16_t keptDepth(double z, bool kept) {
    if (!kept || !(z >= 0.0 && z < 65536.0)) return 0;
    return static_cast<uint16_t>(static_cast<int>(z));
}

// DisparityTransform, stereo rule. Codes beyond 2^bitSize map to 0.
inline uint16_t stereoDepth(uint32_t code, const TQDisparityParam& p, const DepthSetting& s, bool z16Confidence) {
    const int bits = p.bitSize;
    if (bits < 16 && code >= (1u << bits)) return 0;
    if (code > 65531) return 0;
    double d = 0.0;
    double limit = 256.0;
    if (p.packMode == 3) {
        d = code / powerOfTwo(bits - 10);
        limit = 1024.0;
    } else if (p.packMode == 2) {
        d = code / powerOfTwo(bits - 8);
    } else if (p.packMode == 1) {
        d = (200.375 - 2.0 * code / powerOfTwo(bits - 8)) + 128.0 - p.minDisparity;
    } else {
        return 0;
    }
    if (std::fabs(d - p.invalidDisp) < 0.0001) return 0;
    if (!(0.0 < d && d < limit)) return 0;
    const float inverseUnit = 1.0f / s.depthUnit;
    const float scale = p.unit * inverseUnit;
    const double z = scale * ((p.baseline * p.fx) / (s.frameOffset + d + p.dispOffset));
    const float maxZ = s.maxDepth * inverseUnit;
    const float minZ = inverseUnit * s.minDepth;
    return keptDepth(z, z <= maxZ && z < 65536.0 && z >= minZ && (!z16Confidence || z < 4096.0));
}

// DisparityTransform, mono rule.
inline uint16_t monoDepth(uint32_t code, const TQDisparityParam& p, const DepthSetting& s) {
    const int bits = p.bitSize;
    if (bits < 16 && code >= (1u << bits)) return 0;
    if (code == 65535) return 0;
    double d = 0.0;
    if (p.packMode == 1) {
        if (code == 0) return 0;
        d = 200.375 - 2.0 * (code % 65536) / powerOfTwo(bits - 8);
    } else if (p.packMode == 2) {
        if (code == 8192) return 0;
        int signed14 = static_cast<int>(code & 0x3FFF);
        if (signed14 >= 8192) signed14 -= 16384;
        d = signed14 / powerOfTwo(bits - 8);
    } else if (p.packMode == 4) {
        if (code >= 65532) return 0;
        d = code / powerOfTwo(bits - 8);
    } else {
        return 0;
    }
    const float inverseUnit = 1.0f / s.depthUnit;
    const double k = p.zpd / (p.baseline * p.fx);
    const double z = (inverseUnit * p.unit * p.zpd) / ((p.dispOffset + d) * k + 1.0);
    const float minZ = inverseUnit * s.minDepth;
    const float maxZ = inverseUnit * s.maxDepth;
    return keptDepth(z, minZ <= z && z < 65536.0 && z <= maxZ);
}

// OpenNIDisparityTransform: one stereo rule whatever the pack mode says.
inline uint16_t openNIDepth(uint32_t code, const TQDisparityParam& p, const DepthSetting& s) {
    const int bits = p.bitSize;
    if (bits < 16 && code >= (1u << bits)) return 0;
    if (code > 65531) return 0;
    const double d = 200.375 - 2.0 * code / powerOfTwo(bits - 8) + 128.0 - p.minDisparity;
    if (std::fabs(d - p.invalidDisp) < 0.0001) return 0;
    if (!(0.0 < d && d < 256.0)) return 0;
    const float inverseUnit = 1.0f / s.depthUnit;
    const float scale = p.unit * inverseUnit;
    const double z = scale * ((p.baseline * p.fx) / (s.frameOffset + (d + p.dispOffset)));
    const float maxZ = s.maxDepth * inverseUnit;
    const float minZ = inverseUnit * s.minDepth;
    return keptDepth(z, z <= maxZ && z < 65536.0 && z >= minZ);
}

// DisparityTransform's conversion of one pixel.
inline uint16_t disparityTransformPixel(uint16_t v, const TQDisparityParam& p, const DepthSetting& s,
                                        bool z16Confidence) {
    if (!p.isDualCamera) {
        if (z16Confidence) {
            const uint16_t depth = monoDepth(v >> 4, p, s);
            return static_cast<uint16_t>((v & 0xF) | ((depth < 4096 ? depth : 0) << 4));
        }
        return monoDepth(v, p, s);
    }
    if (z16Confidence) {
        return static_cast<uint16_t>((v & 0xF) | (stereoDepth(v >> 4, p, s, true) << 4));
    }
    return stereoDepth(v, p, s, false);
}

// Bits declared on converted frames: the fewest from 8 to 15 that hold max_depth / depth unit, else 16.
inline int outputBits(uint32_t maxDepth, float depthUnit) {
    const float v = maxDepth * (1.0f / depthUnit);
    for (int n = 8; n <= 15; ++n) {
        if (v < std::pow(2.0f, static_cast<float>(n))) return n;
    }
    return 16;
}

struct Sampling {
    int dstWidth, dstHeight;
    float scale;
    int xCut, yCut, xSet, ySet;
};

// OpenNIDisparityTransform's sampling path; table[0] is forced to 0 and samples outside the source are 0.
inline std::vector<uint16_t> sampleReference(const std::vector<uint16_t>& src, int width, int height,
                                             std::vector<uint16_t> table, const Sampling& g) {
    std::vector<uint16_t> dst(static_cast<size_t>(g.dstWidth) * g.dstHeight, 0);
    int rows = static_cast<int>(height * g.scale);
    int cols = static_cast<int>(width * g.scale);
    if (rows > g.dstHeight) rows = g.dstHeight;
    if (cols > g.dstWidth) cols = g.dstWidth;
    table[0] = 0;
    const uint32_t step = static_cast<uint32_t>(static_cast<int>(65536.0f / g.scale + 1.0f));
    uint32_t rowPos = static_cast<uint32_t>(g.yCut) << 16;
    for (int r = 0; r < rows; ++r) {
        uint32_t colPos = static_cast<uint32_t>(g.xCut) << 16;
        for (int c = 0; c < cols; ++c) {
            // In 64 bits: borders may be any int the configuration holds.
            const bool inBorder =
                r >= g.ySet && r < int64_t{g.dstHeight} - g.ySet && c >= g.xSet && c < int64_t{g.dstWidth} - g.xSet;
            const uint32_t sy = rowPos >> 16;
            const uint32_t sx = colPos >> 16;
            if (inBorder && sy < static_cast<uint32_t>(height) && sx < static_cast<uint32_t>(width)) {
                dst[static_cast<size_t>(r) * g.dstWidth + c] = table[src[static_cast<size_t>(sy) * width + sx]];
            }
            colPos += step;
        }
        rowPos += step;
    }
    return dst;
}

// HardwareD2DCorrectionFilter: one quantisation step of packed 12- and 14-bit data at a value scale.
inline float packedLsb(int bits, float scale) {
    if (bits != 12 && bits != 14) return 0.0f;
    if (bits == 14 && scale <= 0.4f) return 0.4f;
    if (bits == 14 && scale <= 0.8f) return 0.8f;
    if (scale <= 1.6f) return 1.6f;
    if (scale <= 3.2f) return 3.2f;
    if (scale <= 6.4f) return 6.4f;
    return 12.8f;
}

// The corrected pixel: 0 where the depth is the artefact depth of the search offset.
inline uint16_t hardwareCorrectedPixel(uint16_t v, double fb, double dispOffset, int bits, float scale) {
    const double invalidDepth = std::round(fb / dispOffset);
    const double depth = static_cast<float>(v) * scale;
    if (bits == 12 || bits == 14) {
        const float lsb = packedLsb(bits, scale);
        return invalidDepth - lsb <= depth && depth <= invalidDepth + lsb ? 0 : v;
    }
    return std::trunc(depth) == invalidDepth ? 0 : v;
}

}  // namespace tqref
