// CRC-8/MAXIM (Dallas 1-Wire): reflected polynomial 0x8C, initial value 0, no final XOR. Running it over
// data followed by its own CRC gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

uint8_t crc8Maxim(const unsigned char* data, size_t length);

}  // namespace codec
