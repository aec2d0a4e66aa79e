#include "refine/kernels/disparity_map.h"

#include <cstring>

namespace refine {

namespace {

constexpr unsigned kConfidenceBits = 4;
constexpr uint16_t kConfidenceMask = 0xF;
constexpr uint16_t kTwelveBitDepthLimit = 4096;
constexpr uint32_t kPixelValues = 65536;
// Four values packed low first into a 64-bit word land in memory in pixel order only on little-endian
// processors (x86-64, ARM64); elsewhere every pixel takes the one-value loop.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

}  // namespace

void mapDisparityToDepth(const uint16_t* src, uint16_t* dst, size_t count, const uint16_t* table) {
    // Four independent lookups per step keep several table loads in flight, and leave as one 64-bit
    // store: four 16-bit stores per step cost more than the lookups themselves.
    size_t i = 0;
    for (; kLittleEndian && i + 4 <= count; i += 4) {
        const uint64_t quad = uint64_t{table[src[i]]} | uint64_t{table[src[i + 1]]} << 16 |
                              uint64_t{table[src[i + 2]]} << 32 | uint64_t{table[src[i + 3]]} << 48;
        std::memcpy(dst + i, &quad, sizeof quad);
    }
    for (; i < count; ++i) {
        dst[i] = table[src[i]];
    }
}

void prepareZ16ConfidenceTable(const uint16_t* table, uint16_t* pixelTable) {
    for (uint32_t pixel = 0; pixel < kPixelValues; ++pixel) {
        const uint16_t depth = table[pixel >> kConfidenceBits];
        const uint32_t kept = depth < kTwelveBitDepthLimit ? depth : 0;
        pixelTable[pixel] = static_cast<uint16_t>((kept << kConfidenceBits) | (pixel & kConfidenceMask));
    }
}

}  // namespace refine
