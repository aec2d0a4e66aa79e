// Per-format sizing of video frames.
#include "pixel_formats.h"

namespace tequra_host {
namespace {

struct FormatFacts {
    uint8_t bytes_per_pixel;  // 0: packed, sized by packed_bits
    uint8_t packed_bits;      // bits per value of packed raw formats
    uint8_t bit_size;
};

std::optional<FormatFacts> facts_of(TQFormat format) {
    switch (format) {
        case TQ_FORMAT_Y8:
        case TQ_FORMAT_GRAY:
            return FormatFacts{1, 0, 8};
        case TQ_FORMAT_Y16:
        case TQ_FORMAT_Z16_CONFIDENCE:
        case TQ_FORMAT_Y10_16BIT:
        case TQ_FORMAT_YUYV:
        case TQ_FORMAT_YUY2:
        case TQ_FORMAT_UYVY:
            return FormatFacts{2, 0, 16};
        case TQ_FORMAT_RGB:
        case TQ_FORMAT_BGR:
            return FormatFacts{3, 0, 8};
        case TQ_FORMAT_BGRA:
        case TQ_FORMAT_RGBA:
            return FormatFacts{4, 0, 8};
        case TQ_FORMAT_Y10:
            return FormatFacts{0, 10, 10};
        case TQ_FORMAT_Y11:
            return FormatFacts{0, 11, 11};
        case TQ_FORMAT_Y12:
        case TQ_FORMAT_Y12_PACKED:
        case TQ_FORMAT_Y12_VARIANT:
            return FormatFacts{0, 12, 12};
        case TQ_FORMAT_Y14:
            return FormatFacts{0, 14, 14};
        // Compressed packets vary in size; a buffer of two bytes per pixel holds the largest packet the
        // device sends for that resolution.
        case TQ_FORMAT_RLE:
        case TQ_FORMAT_RLE_14BIT:
        case TQ_FORMAT_RVL:
        case TQ_FORMAT_RVL_NEON:
        case TQ_FORMAT_MJPG:
        case TQ_FORMAT_HEVC:
            return FormatFacts{2, 0, 16};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<uint64_t> packed_row_bytes(TQFormat format, uint32_t width) {
    const auto facts = facts_of(format);
    if (!facts) return std::nullopt;
    if (facts->bytes_per_pixel != 0) return uint64_t{width} * facts->bytes_per_pixel;
    return (uint64_t{width} * facts->packed_bits + 7) / 8;
}

uint8_t default_bit_size(TQFormat format) {
    const auto facts = facts_of(format);
    return facts ? facts->bit_size : 16;
}

}  // namespace tequra_host
