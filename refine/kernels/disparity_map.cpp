#include "refine/kernels/disparity_map.h"

namespace refine {

namespace {

constexpr unsigned kConfidenceBits = 4;
constexpr uint16_t kConfidenceMask = 0xF;
constexpr uint16_t kTwelveBitDepthLimit = 4096;
constexpr uint32_t kPixelValues = 65536;

}  // namespace

void mapDisparityToDepth(const uint16_t* src, uint16_t* dst, size_t count, const uint16_t* table) {
    // Four independent lookups per step keep several table loads in flight.
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint16_t a = table[src[i]];
        const uint16_t b = table[src[i + 1]];
        const uint16_t c = table[src[i + 2]];
        const uint16_t d = table[src[i + 3]];
        dst[i] = a;
        dst[i + 1] = b;
        dst[i + 2] = c;
        dst[i + 3] = d;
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
