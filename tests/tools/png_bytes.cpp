/*
 * Builds PNG files by hand and reads back their header. Each chunk is a big-endian length, a
 * four-byte type, the data, and a zlib CRC-32 over the type and data. buildPng puts a filter byte
 * of 0 in front of each row, deflates all the rows in one compress2 call, then writes the
 * signature, IHDR, PLTE only for palette images, one IDAT and IEND. readPngHeaderFacts reads the
 * IHDR fields back from fixed byte offsets.
 */
#include "png_bytes.h"

#include "scratch_dir.h"

#include <zlib.h>

#include <cstring>

namespace tqtest {

namespace {

void putBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// The CRC covers the type and data but not the length. So the body is assembled first, then passed
// to crc32 seeded with 0.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Grey (0) and palette (3) fall to the default of one channel.
int channels(int colourType) {
    switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

}  // namespace

std::vector<uint8_t> buildPng(uint32_t width, uint32_t height, int bitDepth, int colourType,
                              const std::vector<uint8_t>& rows) {
    // Bits per row are rounded up to whole bytes. Width 4 grey at 16 bits is 64 bits, so 8 bytes;
    // width 2 RGB at 16 bits is 96 bits, so 12 bytes. rows must hold height times this many bytes,
    // because the insert reads that range unchecked.
    const size_t rowBytes = (static_cast<size_t>(width) * channels(colourType) * bitDepth + 7) / 8;
    std::vector<uint8_t> filtered;
    for (uint32_t y = 0; y < height; ++y) {
        filtered.push_back(0);  // filter type None
        filtered.insert(filtered.end(), rows.begin() + y * rowBytes, rows.begin() + (y + 1) * rowBytes);
    }
    // compressBound gives the worst-case size. compress2 updates packedSize to the real length,
    // and resize trims the buffer to it.
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 6);
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    putBigEndian32(ihdr, width);
    putBigEndian32(ihdr, height);
    // The 13 IHDR bytes are the width, height, bit depth and colour type, then compression, filter
    // and interlace, all 0.
    ihdr.insert(ihdr.end(), {static_cast<uint8_t>(bitDepth), static_cast<uint8_t>(colourType), 0, 0, 0});
    putChunk(png, "IHDR", ihdr);
    if (colourType == 3) {
        // Colour type 3 needs a palette before IDAT. These three grey entries keep index values 0
        // to 2 in range.
        putChunk(png, "PLTE", {0, 0, 0, 128, 128, 128, 255, 255, 255});
    }
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> bigEndian(const std::vector<uint16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (uint16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s >> 8));
        bytes.push_back(static_cast<uint8_t>(s & 0xff));
    }
    return bytes;
}

bool readPngHeaderFacts(const std::string& path, PngHeaderFacts* facts) {
    const std::vector<uint8_t> bytes = readBytes(path);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes is the signature (8), the IHDR length and type (8), the data (13) and the CRC (4).
    // The type sits at offset 12 and the fields at 16, 20, 24 and 25. The CRC is not checked.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return false;
    }
    auto be32 = [&bytes](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    facts->width = be32(16);
    facts->height = be32(20);
    facts->bitDepth = bytes[24];
    facts->colourType = bytes[25];
    return true;
}

}  // namespace tqtest
