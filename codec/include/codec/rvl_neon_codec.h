// RvlNeonCompression: the device's RVL NEON depth packets. A 256-byte header (type 2) sealed by a
// CRC-8/MAXIM byte, then a byte stream of zero runs and non-zero runs; a non-zero run is coded in groups
// of eight pixels, each pixel the zigzag difference to its lane's accumulator in 7 or 15 bits, or its
// plain 15-bit value, and a raw tail of fewer than eight pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/compression.h"

namespace codec {

class TQ_CODEC_API RvlNeonCompression {
public:
    RvlNeonCompression(int width, int height, int bytesPerPixel);

    // The frame of a packet: width x height 16-bit pixels, or -1 after printing why the packet was refused.
    // The packet and the output are never read or written outside packetBytes and outputBytes.
    int decompressBuffer(const unsigned char* packet, int packetBytes, unsigned char* output, int outputBytes);
    // A packet of the frame (width x height 16-bit pixels) that decompressBuffer decodes exactly, or -1
    // when the input is smaller than the frame, the output cannot hold the packet, or the geometry does not
    // fit the header. Pixel values of 32768 and above are coded exactly too.
    int compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes);

    // Writes the header fields from the codec's geometry and its last package size (the CRC is not part
    // of the header).
    void WriteInfo_LE(unsigned char* header) const;
    // Copies the algorithm type, width, height and bytes per pixel of a header into the codec.
    void ReadInfo_LE(const unsigned char* header);
    static uint8_t crc8_maxim(const unsigned char* data, unsigned short length);
    void getVersion() const;

    // Largest packet compressBuffer writes for this geometry.
    size_t maxPacketSize() const;

    uint32_t getPackageSize() const { return packageSize; }

private:
    int width;
    int height;
    int bytesPerPixel;
    uint32_t version;
    uint8_t flag = 0;
    uint32_t packageSize = 0;
    uint32_t algorithmType;
};

}  // namespace codec
