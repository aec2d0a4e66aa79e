/*
 * Reads and writes the little-endian packet header fields through the RVL code's unaligned loads
 * and stores, copying floats byte for byte. It also prints a version word and cuts a frame into
 * its four horizontal bands.
 */
#include "codec/rvl_packet.h"

#include <cstdio>
#include <cstring>

#include "codec/rvl_code.h"

namespace codec {
namespace packet {

// The header is little-endian like the code streams: the same unaligned loads and stores.
uint16_t read16(const unsigned char* p) {
    return rvl::load16(p);
}

uint32_t read32(const unsigned char* p) {
    return rvl::load32(p);
}

float readFloat(const unsigned char* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void write16(unsigned char* p, uint16_t v) {
    rvl::store16(p, v);
}

void write32(unsigned char* p, uint32_t v) {
    rvl::store32(p, v);
}

void writeFloat(unsigned char* p, float v) {
    std::memcpy(p, &v, sizeof v);
}

void printVersion(const char* prefix, uint32_t version) {
    std::printf("%s version number is v%d.%d.%d.%d\n", prefix, static_cast<int>(version & 0xFF),
                static_cast<int>((version >> 8) & 0xFF), static_cast<int>((version >> 16) & 0xFF),
                static_cast<int>(version >> 24));
}

std::array<Band, kBands> splitBands(size_t width, size_t height, size_t bytesPerPixel) {
    const size_t rows = height / kBands;
    std::array<Band, kBands> bands{};
    for (int k = 0; k < kBands; ++k) {
        // The last band also takes the rows the division leaves over. For example, width 640,
        // height 482 and 2 bytes per pixel give rows 120: bands 0-2 hold 153600 bytes each, and
        // band 3 holds 122 rows, 156160 bytes, at offset 460800.
        const size_t bandRows = k == kBands - 1 ? rows + height % kBands : rows;
        bands[k].byteOffset = k * bytesPerPixel * width * rows;
        bands[k].bytes = bytesPerPixel * width * bandRows;
        bands[k].pixels = width * bandRows;
    }
    return bands;
}

}  // namespace packet
}  // namespace codec
