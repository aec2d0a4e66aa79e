#include "codec/alder_frame_unpacker.h"

#include <cmath>

#include "tequra/types.h"

namespace codec {

namespace {

constexpr const char* kClassName = "AlderFrameUnpacker";
constexpr unsigned kTwelveBitAlignShift = 4;
constexpr unsigned kFourteenBitShift = 2;
constexpr uint8_t kRunLengthBits = 14;
constexpr uint8_t kFullWordBits = 16;
constexpr float kMaxEntry = 65535.0f;
constexpr float kRounding = 0.5f;
constexpr float kSameScale = 1e-6f;
// The 12-bit codes are the first 4096 entries; only they saturate for the 12-bit format.
constexpr size_t kTwelveBitCodes = 4096;

// One step of the device's range: up to `upTo` depth units per scale, one raw code is `unit`, and values
// go no higher than `maximum`.
struct UnitStep {
    float upTo;
    float unit;
    float maximum;
};
constexpr UnitStep kFourteenBitSteps[] = {
    {0.4f, 0.4f, 6552.0f},   {0.8f, 0.8f, 13104.0f},  {1.6f, 1.6f, 26208.0f},
    {3.2f, 3.2f, 52416.0f},  {6.4f, 6.4f, 65535.0f},  {INFINITY, 12.8f, 65535.0f},
};
constexpr UnitStep kTwelveBitSteps[] = {
    {1.6f, 1.6f, 6552.0f},
    {3.2f, 3.2f, 13104.0f},
    {6.4f, 6.4f, 26208.0f},
    {INFINITY, 12.8f, 52416.0f},
};

template <size_t N>
const UnitStep& stepFor(const UnitStep (&steps)[N], float s) {
    for (const UnitStep& step : steps) {
        if (s <= step.upTo) {
            return step;
        }
    }
    return steps[N - 1];
}

// i * ratio + 0.5 limited to 0..65535 and truncated; a NaN ratio gives 0.
uint16_t tableEntry(size_t i, float ratio) {
    const float value = static_cast<float>(i) * ratio + kRounding;
    if (!(value > 0.0f)) {
        return 0;
    }
    return static_cast<uint16_t>(value < kMaxEntry ? value : kMaxEntry);
}

}  // namespace

AlderFrameUnpacker::AlderFrameUnpacker() : RawFrameUnpacker(kClassName, true) {}

void AlderFrameUnpacker::build_loopup_table(float a, float b) {
    const float ratio = a / b;
    for (size_t i = 0; i < kRawCodeCount; ++i) {
        lookupTable_[i] = tableEntry(i, ratio);
    }
}

void AlderFrameUnpacker::calculate_y12_y14_lookup_table(uint32_t format, float s) {
    const bool fourteenBit = format == TQ_FORMAT_Y14;
    if ((!fourteenBit && format != TQ_FORMAT_Y12) || !(std::isfinite(s) && s > 0.0f)) {
        tableValid_ = false;
        return;
    }
    if (tableValid_ && tableFormat_ == format && std::fabs(s - tableScale_) < kSameScale) {
        return;
    }
    const UnitStep& step = fourteenBit ? stepFor(kFourteenBitSteps, s) : stepFor(kTwelveBitSteps, s);
    build_loopup_table(step.unit, s);
    // The quotient is taken in single precision like the table itself, so at the native scale the top code
    // maps to itself (6552 / 1.6f is exactly 4095 in float, 4094.99... in double). It may be far beyond
    // 16 bits for a tiny scale and is limited before it becomes an integer.
    const float quotient = std::floor(step.maximum / s);
    const uint16_t cap = quotient >= kMaxEntry ? UINT16_MAX : static_cast<uint16_t>(quotient);
    tableFormat_ = format;
    tableScale_ = s;
    tableValid_ = true;

    const float threshold = static_cast<float>(cap) - step.unit;
    const size_t saturated = fourteenBit ? kRawCodeCount : kTwelveBitCodes;
    for (size_t i = 0; i < saturated; ++i) {
        if (static_cast<float>(lookupTable_[i]) >= threshold) {
            lookupTable_[i] = cap;
        }
    }
}

RawFrameUnpacker::Outcome AlderFrameUnpacker::unpack(const RawFrame& in, const RawLayout& layout, uint16_t* dst,
                                                     uint8_t& bits) {
    const bool convertsDepth = in.pixelType == TQ_PIXEL_TYPE_D2D_DEPTH;
    if ((in.format == TQ_FORMAT_Y14 || in.format == TQ_FORMAT_Y12) && convertsDepth) {
        calculate_y12_y14_lookup_table(in.format, in.valueScale);
    } else {
        tableValid_ = false;
    }
    const CodeMap table = CodeMap::lookup(lookupTable_);
    switch (layout.kind) {
        case RawLayout::Kind::Packed:
            if (layout.bits == kPacked12Bits) {
                CodeMap map = CodeMap::fullScale(kTwelveBitAlignShift);
                if (leftAligns12Bit(in.type)) {
                    map = CodeMap::shifted(kTwelveBitAlignShift);
                } else if (tableValid_) {
                    map = table;
                }
                unpackPacked(in, layout, dst, map);
                bits = convertsDepth ? static_cast<uint8_t>(kPacked12Bits) : kFullWordBits;
            } else if (layout.bits == kPacked14Bits) {
                unpackPacked(in, layout, dst, tableValid_ ? table : CodeMap::shifted(kFourteenBitShift));
                bits = convertsDepth ? static_cast<uint8_t>(kPacked14Bits) : kFullWordBits;
            } else {
                unpackPacked(in, layout, dst, CodeMap::plain());
                bits = static_cast<uint8_t>(layout.bits);
            }
            return Outcome::Done;
        case RawLayout::Kind::RunLength:
            bits = kRunLengthBits;
            return rleToY16(in, dst) ? Outcome::Done : Outcome::Failed;
        default:
            return Outcome::Unsupported;
    }
}

}  // namespace codec
