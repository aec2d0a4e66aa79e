// The fields of an RVL packet header the tool needs to pick a decoder, read as any caller of the codecs
// reads the documented little-endian layout: the first 16 bytes of the 256-byte header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tqdepth {

constexpr size_t kPacketHeaderBytes = 256;

// Algorithm types of the header.
constexpr uint16_t kPacketRvl = 0;
constexpr uint16_t kPacketTcRvl = 1;
constexpr uint16_t kPacketRvlNeon = 2;

struct PacketHeader {
    uint16_t algorithm = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bytesPerPixel = 0;
};

// False when the bytes are too few for a header or do not start with the packet magic.
bool readPacketHeader(const unsigned char* bytes, size_t size, PacketHeader* header);

}  // namespace tqdepth
