// One RVL-family decoder fed a packet with the frame geometry taken from the input, as a receiver does
// when the geometry comes from a stream description it does not control. The output buffer is sometimes
// short of the frame, so the capacity checks are reached as well as the stream checks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace tqfuzz {

// Frames up to this side keep one execution short; the coders' size checks are reached by the
// geometry fields of the packets themselves.
constexpr uint32_t kMaxDecodeSide = 1024;

template <class Codec>
int fuzzDecoder(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int width = static_cast<int>(in.side(kMaxDecodeSide));
    const int height = static_cast<int>(in.side(kMaxDecodeSide));
    const bool shortOutput = in.byte() == 0xFF;
    const std::vector<uint8_t> packet = in.rest();
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 2;
    std::vector<uint8_t> frame(shortOutput ? frameBytes / 2 : frameBytes);
    Codec codec(width, height, 2);
    const int decoded = codec.decompressBuffer(packet.data(), static_cast<int>(packet.size()), frame.data(),
                                               static_cast<int>(frame.size()));
    // A decoder never claims more bytes than the output holds.
    if (decoded > static_cast<int>(frame.size())) {
        std::abort();
    }
    return 0;
}

}  // namespace tqfuzz
