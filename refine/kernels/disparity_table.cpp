#include "refine/kernels/disparity_table.h"

#include <algorithm>
#include <cmath>

namespace refine {

namespace {

// Codes from here up are reserved by the device for invalid stereo pixels.
constexpr uint32_t kLastStereoCode = 65531;
// Mono streams reserve the top code; pack mode 4 reserves the last four.
constexpr uint32_t kLastMonoCode = 65534;
constexpr uint32_t kFirstReservedUnsignedCode = 65532;
// The signed 14-bit code that stands for no disparity on mono pack-mode-2 streams.
constexpr uint32_t kMonoSignedInvalidCode = 8192;
constexpr uint32_t kSigned14Mask = 0x3FFF;
constexpr int32_t kSigned14Sign = 0x2000;
constexpr int32_t kSigned14Range = 0x4000;
constexpr double kReversedBase = 200.375;
constexpr double kReversedShift = 128.0;
constexpr double kDisparityLimit8 = 256.0;
constexpr double kDisparityLimit10 = 1024.0;
constexpr double kInvalidDisparityTolerance = 0.0001;
// A depth is a 16-bit value; Z16 with confidence keeps only 12 bits of it.
constexpr double kDepthLimit = 65536.0;
constexpr double kTwelveBitDepthLimit = 4096.0;

// Number of codes the stream's bit size can produce, never more than a 16-bit pixel can carry.
uint32_t codeCount(uint8_t bitSize) {
    return bitSize >= 16 ? kDisparityTableEntries : (uint32_t{1} << bitSize);
}

// 2^(bitSize - integerBits): the fixed-point divisor of a code with integerBits integer bits.
double fractionScale(uint8_t bitSize, int integerBits) {
    return std::ldexp(1.0, static_cast<int>(bitSize) - integerBits);
}

// The entry for a depth, or 0 outside [minZ, maxZ] and the 16-bit range. NaN fails every comparison, so
// degenerate parameters leave entries at 0 rather than reach an undefined conversion.
uint16_t depthEntry(double z, double minZ, double maxZ, double limit) {
    const bool kept = z >= minZ && z <= maxZ && z < limit && z >= 0.0;
    return kept ? static_cast<uint16_t>(static_cast<int32_t>(z)) : 0;
}

bool stereoPackMode(uint8_t packMode) {
    return packMode == kPackModeReversed || packMode == kPackModeFixed8 || packMode == kPackModeFixed10;
}

bool monoPackMode(uint8_t packMode) {
    return packMode == kPackModeReversed || packMode == kPackModeFixed8 || packMode == kPackModeUnsignedFixed8;
}

}  // namespace

bool fillStereoDisparityTable(uint16_t* table, const DisparityTableInput& in) {
    std::fill(table, table + kDisparityTableEntries, uint16_t{0});
    if (!stereoPackMode(in.packMode)) {
        return false;
    }
    const double divisor =
        in.packMode == kPackModeFixed10 ? fractionScale(in.bitSize, 10) : fractionScale(in.bitSize, 8);
    const double limit = in.packMode == kPackModeFixed10 ? kDisparityLimit10 : kDisparityLimit8;
    const float depthScale = in.unit * in.inverseUnit;
    const double baselineFx = static_cast<double>(in.baseline) * in.fx;
    const double maxZ = static_cast<float>(in.maxDepth) * in.inverseUnit;
    const double minZ = in.inverseUnit * static_cast<float>(in.minDepth);
    const double depthLimit = in.twelveBitDepth ? kTwelveBitDepthLimit : kDepthLimit;
    const uint32_t count = std::min(codeCount(in.bitSize), kLastStereoCode + 1);
    for (uint32_t i = 0; i < count; ++i) {
        const double d = in.packMode == kPackModeReversed
                             ? (kReversedBase - 2.0 * i / divisor) + kReversedShift - in.minDisparity
                             : i / divisor;
        if (std::fabs(d - in.invalidDisp) < kInvalidDisparityTolerance || !(d > 0.0 && d < limit)) {
            continue;
        }
        const double denominator = in.frameDisparityOffset + d + in.dispOffset;
        if (denominator == 0.0) {
            continue;  // no finite depth for this code
        }
        const double z = depthScale * (baselineFx / denominator);
        table[i] = depthEntry(z, minZ, maxZ, depthLimit);
    }
    return true;
}

bool fillMonoDisparityTable(uint16_t* table, const DisparityTableInput& in) {
    std::fill(table, table + kDisparityTableEntries, uint16_t{0});
    if (!monoPackMode(in.packMode)) {
        return false;
    }
    const double baselineFx = static_cast<double>(in.baseline) * in.fx;
    if (baselineFx == 0.0) {
        return true;  // no finite depth for any code
    }
    const double k = in.zpd / baselineFx;
    const double numerator = in.inverseUnit * in.unit * in.zpd;
    const double minZ = in.inverseUnit * static_cast<float>(in.minDepth);
    const double maxZ = in.inverseUnit * static_cast<float>(in.maxDepth);
    const double divisor = fractionScale(in.bitSize, 8);
    const uint32_t first = in.packMode == kPackModeReversed ? 1 : 0;
    const uint32_t last = std::min(codeCount(in.bitSize) - 1, kLastMonoCode);
    for (uint32_t i = first; i <= last; ++i) {
        double d = 0.0;
        if (in.packMode == kPackModeReversed) {
            d = kReversedBase - 2.0 * i / divisor;
        } else if (in.packMode == kPackModeFixed8) {
            if (i == kMonoSignedInvalidCode) {
                continue;
            }
            int32_t s = static_cast<int32_t>(i & kSigned14Mask);
            s = s >= kSigned14Sign ? s - kSigned14Range : s;
            d = s / divisor;
        } else {
            if (i >= kFirstReservedUnsignedCode) {
                continue;
            }
            d = i / divisor;
        }
        const double denominator = (in.dispOffset + d) * k + 1.0;
        if (denominator == 0.0) {
            continue;
        }
        table[i] = depthEntry(numerator / denominator, minZ, maxZ, kDepthLimit);
    }
    return true;
}

void fillOpenNIDisparityTable(uint16_t* table, const DisparityTableInput& in) {
    std::fill(table, table + kDisparityTableEntries, uint16_t{0});
    const double divisor = fractionScale(in.bitSize, 8);
    const float depthScale = in.unit * in.inverseUnit;
    const double baselineFx = static_cast<double>(in.baseline) * in.fx;
    const double maxZ = static_cast<float>(in.maxDepth) * in.inverseUnit;
    const double minZ = in.inverseUnit * static_cast<float>(in.minDepth);
    const uint32_t count = std::min(codeCount(in.bitSize), kLastStereoCode + 1);
    for (uint32_t i = 0; i < count; ++i) {
        const double d = (kReversedBase - 2.0 * i / divisor) + kReversedShift - in.minDisparity;
        if (std::fabs(d - in.invalidDisp) < kInvalidDisparityTolerance || !(d > 0.0 && d < kDisparityLimit8)) {
            continue;
        }
        const double denominator = in.frameDisparityOffset + (d + in.dispOffset);
        if (denominator == 0.0) {
            continue;
        }
        table[i] = depthEntry(depthScale * (baselineFx / denominator), minZ, maxZ, kDepthLimit);
    }
}

}  // namespace refine
