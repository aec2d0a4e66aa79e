// RVL as its paper describes it, written plainly: 32-bit words of eight nibbles, first nibble on top;
// each value in 3-bit groups, low group first, bit 3 set while more follow; zero runs and non-zero runs
// alternate, and every non-zero pixel is the zigzag of its difference to the previous non-zero pixel.
// Pixels are signed 16-bit values, as in the paper, so frames with values of 32768 and above code their
// jumps differently from the library's (which reads pixels unsigned); the decoded bits are the same.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace tqtest {

class ReferenceRvl {
public:
    // Encodes pixelCount pixels into output (which must hold the stream); returns the bytes written.
    int compress(const int16_t* input, uint8_t* output, int pixelCount) {
        start_ = output;
        cursor_ = output;
        word_ = 0;
        nibblesWritten_ = 0;
        const int16_t* end = input + pixelCount;
        int16_t previous = 0;
        while (input != end) {
            int zeros = 0;
            int nonzeros = 0;
            for (; input != end && *input == 0; ++input, ++zeros) {
            }
            encodeVle(zeros);
            for (const int16_t* p = input; p != end && *p++ != 0; ++nonzeros) {
            }
            encodeVle(nonzeros);
            for (int i = 0; i < nonzeros; ++i) {
                const int16_t current = *input++;
                const int delta = current - previous;
                const int positive =
                    static_cast<int>((static_cast<unsigned>(delta) << 1) ^ static_cast<unsigned>(delta >> 31));
                encodeVle(positive);
                previous = current;
            }
        }
        if (nibblesWritten_ != 0) {
            storeWord(word_ << (4 * (8 - nibblesWritten_)));
        }
        return static_cast<int>(cursor_ - start_);
    }

    // Decodes pixelCount pixels of a well-formed stream.
    void decompress(const uint8_t* input, int16_t* output, int pixelCount) {
        readCursor_ = input;
        nibblesLeft_ = 0;
        int16_t previous = 0;
        int toDecode = pixelCount;
        while (toDecode != 0) {
            int zeros = decodeVle();
            toDecode -= zeros;
            for (; zeros != 0; --zeros) {
                *output++ = 0;
            }
            int nonzeros = decodeVle();
            toDecode -= nonzeros;
            for (; nonzeros != 0; --nonzeros) {
                const unsigned positive = static_cast<unsigned>(decodeVle());
                const int delta = static_cast<int>((positive >> 1) ^ (0u - (positive & 1u)));
                const int16_t current = static_cast<int16_t>(previous + delta);
                *output++ = current;
                previous = current;
            }
        }
    }

private:
    void storeWord(uint32_t word) {
        std::memcpy(cursor_, &word, 4);
        cursor_ += 4;
    }

    void encodeVle(int value) {
        unsigned v = static_cast<unsigned>(value);
        do {
            unsigned nibble = v & 0x7u;
            v >>= 3;
            if (v != 0) {
                nibble |= 0x8u;
            }
            word_ = (word_ << 4) | nibble;
            if (++nibblesWritten_ == 8) {
                storeWord(word_);
                nibblesWritten_ = 0;
                word_ = 0;
            }
        } while (v != 0);
    }

    int decodeVle() {
        unsigned nibble;
        unsigned value = 0;
        int bits = 29;
        do {
            if (nibblesLeft_ == 0) {
                std::memcpy(&readWord_, readCursor_, 4);
                readCursor_ += 4;
                nibblesLeft_ = 8;
            }
            nibble = readWord_ & 0xF0000000u;
            value |= (nibble << 1) >> bits;
            readWord_ <<= 4;
            --nibblesLeft_;
            bits -= 3;
        } while ((nibble & 0x80000000u) != 0);
        return static_cast<int>(value);
    }

    uint8_t* start_ = nullptr;
    uint8_t* cursor_ = nullptr;
    uint32_t word_ = 0;
    int nibblesWritten_ = 0;
    const uint8_t* readCursor_ = nullptr;
    uint32_t readWord_ = 0;
    int nibblesLeft_ = 0;
};

}  // namespace tqtest
