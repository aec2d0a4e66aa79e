/*
 * Computes CRC-8/MAXIM from a table. makeTable runs the bitwise reflected step for every byte
 * value at compile time, and crc8Maxim folds each input byte through that table; empty input
 * returns 0.
 */
#include "codec/crc8.h"

#include <array>

namespace codec {

namespace {

constexpr uint8_t kReflectedPolynomial = 0x8C;

constexpr std::array<uint8_t, 256> makeTable() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? static_cast<uint8_t>((crc >> 1) ^ kReflectedPolynomial)
                                  : static_cast<uint8_t>(crc >> 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kTable = makeTable();

}  // namespace

uint8_t crc8Maxim(const unsigned char* data, size_t length) {
    uint8_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        // One lookup replaces eight bit steps.
        crc = kTable[crc ^ data[i]];
    }
    return crc;
}

}  // namespace codec
