/*
 * Reads four little-endian fields from a byte buffer after checking its length and magic. read16
 * and read32 assemble the bytes explicitly, so the result does not depend on the host's byte
 * order.
 */
#include "packet_header.h"

namespace tqdepth {

namespace {

constexpr uint32_t kMagic = 0xAABBCCDDu;
constexpr size_t kMagicOffset = 0;
constexpr size_t kAlgorithmOffset = 8;
constexpr size_t kWidthOffset = 10;
constexpr size_t kHeightOffset = 12;
constexpr size_t kBytesPerPixelOffset = 14;

uint16_t read16(const unsigned char* p) {
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t read32(const unsigned char* p) {
    // Two 16-bit halves, with the low half first.
    return static_cast<uint32_t>(read16(p)) | (static_cast<uint32_t>(read16(p + 2)) << 16);
}

}  // namespace

bool readPacketHeader(const unsigned char* bytes, size_t size, PacketHeader* header) {
    if (bytes == nullptr || size < kPacketHeaderBytes || read32(bytes + kMagicOffset) != kMagic) {
        return false;
    }
    header->algorithm = read16(bytes + kAlgorithmOffset);
    header->width = read16(bytes + kWidthOffset);
    header->height = read16(bytes + kHeightOffset);
    header->bytesPerPixel = read16(bytes + kBytesPerPixelOffset);
    return true;
}

}  // namespace tqdepth
