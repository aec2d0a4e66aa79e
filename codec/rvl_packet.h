// The 256-byte little-endian header of RVL packets (multi-thread RVL and TC-RVL, and the device's RVL
// NEON packets, which share its first fields), and the four-band split of a frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace codec {
namespace packet {

constexpr uint32_t kMagic = 0xAABBCCDDu;
constexpr uint32_t kVersion = 0x03000001u;  // printed from the lowest byte up: 1.0.0.3
constexpr size_t kHeaderBytes = 256;

// Algorithm types.
constexpr uint16_t kAlgorithmRvl = 0;
constexpr uint16_t kAlgorithmTcRvl = 1;
constexpr uint16_t kAlgorithmRvlNeon = 2;

// Field offsets.
constexpr size_t kMagicOffset = 0;
constexpr size_t kVersionOffset = 4;
constexpr size_t kAlgorithmOffset = 8;
constexpr size_t kWidthOffset = 10;
constexpr size_t kHeightOffset = 12;
constexpr size_t kBytesPerPixelOffset = 14;
constexpr size_t kRatioOffset = 16;
constexpr size_t kThresholdOffset = 20;
constexpr size_t kBandSizesOffset = 24;     // four uint32, band 0 first
constexpr size_t kSourceFormatOffset = 40;  // uint16, stamped by the compression filter
// RVL NEON packets.
constexpr size_t kNeonFlagOffset = 24;         // uint16, 1 when written
constexpr size_t kNeonPackageSizeOffset = 26;  // uint32, the whole packet in bytes
constexpr size_t kNeonCrcOffset = 256;         // CRC-8/MAXIM of the 256 header bytes
constexpr size_t kNeonPayloadOffset = 257;

constexpr int kBands = 4;
constexpr uint16_t kMaxSide = UINT16_MAX;

uint16_t read16(const unsigned char* p);
uint32_t read32(const unsigned char* p);
float readFloat(const unsigned char* p);
void write16(unsigned char* p, uint16_t v);
void write32(unsigned char* p, uint32_t v);
void writeFloat(unsigned char* p, float v);

// Prints "<prefix> version number is v%d.%d.%d.%d", the version word's bytes from the lowest.
void printVersion(const char* prefix, uint32_t version);

// One horizontal band of a frame: bands 0-2 have height / 4 rows, band 3 the rest.
struct Band {
    size_t byteOffset;  // into the raw frame: k x bytesPerPixel x width x (height / 4)
    size_t bytes;       // bytesPerPixel x width x rows
    size_t pixels;      // width x rows
};

std::array<Band, kBands> splitBands(size_t width, size_t height, size_t bytesPerPixel);

}  // namespace packet
}  // namespace codec
