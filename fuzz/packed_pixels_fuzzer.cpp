// The packed-pixel unpack on streams from outside: any bit depth (packed or not), a pixel count and a
// code map taken from the input, and a stream that may be shorter than the pixels need.
#include <vector>

#include "codec/packed_pixels.h"
#include "fuzz/fuzz_input.h"

namespace {
constexpr uint32_t kMaxPixels = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tqfuzz::FuzzInput in(data, size);
    const unsigned bits = in.choice(17);
    const uint32_t pixels = (static_cast<uint32_t>(in.u16()) << 4 | in.choice(16)) % kMaxPixels;
    const unsigned mapKind = in.choice(4);
    const unsigned shift = in.choice(16);
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(codec::kRawCodeCount);
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint16_t>(i * 4 + 1);
        return t;
    }();
    codec::CodeMap map;
    switch (mapKind) {
        case 0: map = codec::CodeMap::plain(); break;
        case 1: map = codec::CodeMap::shifted(shift); break;
        case 2: map = codec::CodeMap::fullScale(shift); break;
        default: map = codec::CodeMap::lookup(table.data()); break;
    }
    const std::vector<uint8_t> stream = in.rest();
    std::vector<uint16_t> out(pixels);
    codec::unpackPackedPixels(bits, stream.data(), stream.size(), out.data(), out.size(), map);
    return 0;
}
