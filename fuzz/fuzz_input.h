// The front of a fuzz input read as the fields a caller would take from outside (frame sizes, choices,
// lengths), the rest as the bytes under test. Reads past the end give zeros, so every input is usable
// and the fuzzer can grow or cut any field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tqfuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data(data), size(size) {}

    uint8_t byte() { return offset < size ? data[offset++] : 0; }

    uint16_t u16() {
        const uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }

    // A value in 0..limit-1 from one byte (limit at most 256).
    unsigned choice(unsigned limit) { return byte() % limit; }

    // A side of 1..maxSide pixels from two bytes.
    uint32_t side(uint32_t maxSide) { return 1 + u16() % maxSide; }

    // Text up to the next newline or the end; the newline is consumed.
    std::string line() {
        std::string text;
        while (offset < size && data[offset] != '\n') {
            text.push_back(static_cast<char>(data[offset++]));
        }
        if (offset < size) {
            ++offset;
        }
        return text;
    }

    bool empty() const { return offset >= size; }

    // The bytes not yet read, copied so that the parser owns a buffer of exactly that length and any read
    // past it is caught by the address sanitizer.
    std::vector<uint8_t> rest() {
        std::vector<uint8_t> bytes(data + offset, data + size);
        offset = size;
        return bytes;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t offset = 0;
};

}  // namespace tqfuzz
