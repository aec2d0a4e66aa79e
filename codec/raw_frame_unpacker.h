// What the two raw-frame unpackers share: taking a raw frame apart, making the 16-bit frame that replaces
// it, the refusals, and the run-length path. Each unpacker decides how every format becomes 16-bit values
// and how many of their bits are significant.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/packed_pixels.h"
#include "common/priv_filter.h"
#include "tequra/types.h"

namespace codec {

// How the data of a raw format is laid out.
struct RawLayout {
    enum class Kind { Packed, RunLength, TenBitWords, Unsupported };
    Kind kind = Kind::Unsupported;
    unsigned bits = 0;  // bits per pixel of a packed stream
};

// The layout of every format an unpacker may meet; formats without one are Unsupported.
RawLayout rawLayoutOf(TQFormat format);

// Whether a frame of this type carries 12-bit data that the unpackers left-align (the infrared types).
bool leftAligns12Bit(TQFrameType type);

// What an unpacker learns of its input before unpacking.
struct RawFrame {
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    TQFormat format = TQ_FORMAT_UNKNOWN;
    TQFrameType type = TQ_FRAME_VIDEO;
    uint32_t width = 0;
    uint32_t height = 0;
    // Read only when the unpacker asks for them.
    float valueScale = 0.0f;
    TQPixelType pixelType = TQ_PIXEL_TYPE_UNKNOWN;
};

class RawFrameUnpacker : public tqplugin::IPrivFilter {
public:
    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;

protected:
    enum class Outcome { Done, Unsupported, Failed };

    // `name` heads the unsupported-format line and names the filter in refusals; `readsDepthFacts` asks
    // for the value scale and pixel type of each input.
    RawFrameUnpacker(const char* name, bool readsDepthFacts);

    // Unpacks the frame into dst (width x height values) and says how many bits of each are significant.
    // Only layouts other than Unsupported arrive here, with data of at least the size they need.
    virtual Outcome unpack(const RawFrame& in, const RawLayout& layout, uint16_t* dst, uint8_t& bits) = 0;

    // The run-length path: decodes the frame's records and combines the planes into dst. False when the
    // records do not decode to exactly one planar image of the frame's size.
    bool rleToY16(const RawFrame& in, uint16_t* dst);

    // Unpacks a packed stream; the data size was checked before.
    static void unpackPacked(const RawFrame& in, const RawLayout& layout, uint16_t* dst, const CodeMap& map);

private:
    const char* name_;
    bool readsDepthFacts_;
    // The decoded planes of the run-length path; kept between frames, resized only when the size changes.
    std::vector<uint8_t> planar_;
};

}  // namespace codec
