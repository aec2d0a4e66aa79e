// AlderFrameUnpacker: the unpacker of one device family. Besides unpacking, it turns the raw 12- and
// 14-bit codes of depth converted from a disparity-based stream into depth units through a table built
// from the frame's depth value scale; the table is rebuilt only when the format or the scale changes.
#pragma once

#include <cstdint>

#include "codec/raw_frame_unpacker.h"

namespace codec {

class AlderFrameUnpacker : public RawFrameUnpacker {
public:
    AlderFrameUnpacker();

    // Makes the table fit the format (TQ_FORMAT_Y12 or TQ_FORMAT_Y14) and the depth value scale s: each
    // raw code counts one raw unit of the device's range for that scale, and values at the top of the
    // range saturate to its cap. Any other format, or a scale that is not positive and finite, leaves the
    // table invalid.
    void calculate_y12_y14_lookup_table(uint32_t format, float s);
    // Fills every entry with i * (a / b) + 0.5, limited to 0..65535; the recorded format, scale and
    // validity stay as they are.
    void build_loopup_table(float a, float b);

    const uint16_t* lookupTable() const { return lookupTable_; }
    bool tableValid() const { return tableValid_; }

protected:
    Outcome unpack(const RawFrame& in, const RawLayout& layout, uint16_t* dst, uint8_t& bits) override;

private:
    uint16_t lookupTable_[kRawCodeCount] = {};
    uint32_t tableFormat_ = UINT32_MAX;
    float tableScale_ = 0.0f;
    bool tableValid_ = false;
};

}  // namespace codec
