// PNG files built byte by byte with zlib, independent of the tool's libpng code: known samples in a
// known byte order, and the kinds of PNG a depth tool has to refuse (8-bit, colour, alpha).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tqtest {

// rows: width * height samples of the given colour type, unfiltered, big-endian when 16-bit.
std::vector<uint8_t> buildPng(uint32_t width, uint32_t height, int bitDepth, int colourType,
                              const std::vector<uint8_t>& rows);

// Big-endian bytes of 16-bit samples, as PNG and PGM store them.
std::vector<uint8_t> bigEndian(const std::vector<uint16_t>& samples);

struct PngHeaderFacts {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

// Reads the IHDR of a PNG file; false when the file does not start like a PNG.
bool readPngHeaderFacts(const std::string& path, PngHeaderFacts* facts);

}  // namespace tqtest
