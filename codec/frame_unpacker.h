// FrameUnpacker: turns a raw packed or run-length coded frame into a 16-bit frame of the same size and
// reports how many bits of each value are significant.
#pragma once

#include "codec/raw_frame_unpacker.h"

namespace codec {

class FrameUnpacker : public RawFrameUnpacker {
public:
    FrameUnpacker();

protected:
    Outcome unpack(const RawFrame& in, const RawLayout& layout, uint16_t* dst, uint8_t& bits) override;
};

}  // namespace codec
