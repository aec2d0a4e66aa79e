/*
 * Supplies the per-layout unpack step to RawFrameUnpacker. It chooses how the raw data becomes
 * 16-bit values and sets bits to the number of significant bits. Any layout kind outside the three
 * handled ones is reported as Unsupported.
 */
#include "codec/frame_unpacker.h"

#include "codec/depth_words.h"

namespace codec {

namespace {
constexpr const char* kClassName = "FrameUnpacker";
// Left-aligned 12-bit infrared values fill the whole 16-bit word.
constexpr unsigned kTwelveBitAlignShift = 4;
constexpr uint8_t kRunLengthBits = 14;
constexpr uint8_t kFullWordBits = 16;
}  // namespace

FrameUnpacker::FrameUnpacker() : RawFrameUnpacker(kClassName, false) {}

RawFrameUnpacker::Outcome FrameUnpacker::unpack(const RawFrame& in, const RawLayout& layout, uint16_t* dst,
                                                uint8_t& bits) {
    switch (layout.kind) {
        case RawLayout::Kind::Packed:
            // Only 12-bit packed data of a type that leftAligns12Bit accepts is shifted up by 4,
            // so 0xABC becomes 0xABC0 and all 16 bits count.
            if (layout.bits == kPacked12Bits && leftAligns12Bit(in.type)) {
                unpackPacked(in, layout, dst, CodeMap::shifted(kTwelveBitAlignShift));
                bits = kFullWordBits;
            } else {
                unpackPacked(in, layout, dst, CodeMap::plain());
                bits = static_cast<uint8_t>(layout.bits);
            }
            return Outcome::Done;
        case RawLayout::Kind::RunLength:
            bits = kRunLengthBits;
            // A failed run-length decode reports Failed.
            return rleToY16(in, dst) ? Outcome::Done : Outcome::Failed;
        case RawLayout::Kind::TenBitWords:
            leftAlignY16_10Bit(reinterpret_cast<const uint16_t*>(in.data), dst, in.width, in.height);
            bits = kFullWordBits;
            return Outcome::Done;
        default:
            return Outcome::Unsupported;
    }
}

}  // namespace codec
