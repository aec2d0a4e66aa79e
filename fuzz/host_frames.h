// Host frames for the fuzz targets that drive filters as a host caller does, with the tests' owners, so
// every handle is released on every path and a leak the sanitizer finds is the library's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace tqfuzz {

using tqtest::ErrorSlot;
using tqtest::FilterPtr;
using tqtest::FramePtr;

// Frames up to this side keep one execution short while still covering odd and tiny geometries.
constexpr uint32_t kMaxFrameSide = 512;

// A video frame whose type, format, size and data all come from the input (the data often not matching
// the size), or, at the input's choice, that frame inside a frameset. Null when the host refuses it.
inline FramePtr frameFromInput(FuzzInput& in, const std::vector<TQFrameType>& types,
                               const std::vector<TQFormat>& likelyFormats) {
    const TQFrameType type = types[in.choice(static_cast<unsigned>(types.size()))];
    const uint8_t formatByte = in.byte();
    // Mostly a format the filter expects, sometimes any code at all (the next byte).
    const TQFormat format = formatByte < 0xF0 ? likelyFormats[formatByte % likelyFormats.size()]
                                              : static_cast<TQFormat>(in.byte());
    const uint32_t width = in.side(kMaxFrameSide);
    const uint32_t height = in.side(kMaxFrameSide);
    const bool inFrameset = in.byte() == 0x5A;
    const std::vector<uint8_t> data = in.rest();
    ErrorSlot error;
    FramePtr frame(tq_create_video_frame(type, format, width, height, 0, error.out()));
    if (!frame) {
        return nullptr;
    }
    tq_frame_update_data(frame.get(), data.data(), static_cast<uint32_t>(data.size()), error.out());
    if (error || !inFrameset) {
        return error ? nullptr : std::move(frame);
    }
    FramePtr set(tq_create_frameset(error.out()));
    if (set) {
        tq_frameset_push_frame(set.get(), frame.get(), error.out());
    }
    return error ? nullptr : std::move(set);
}

}  // namespace tqfuzz
