// The run-length unpack of the device's 14-bit format on streams from outside: records in both byte
// orders into an output of a length taken from the input (empty included), then the planar combination
// of what decoded.
#include <cstdlib>
#include <vector>

#include "codec/run_length.h"
#include "fuzz/fuzz_input.h"

namespace {
constexpr uint32_t kMaxOutputBytes = 1 << 20;
constexpr uint32_t kMaxWidth = 4096;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tqfuzz::FuzzInput in(data, size);
    const bool swapped = in.byte() & 1;
    const uint32_t width = 4 * (in.u16() % (kMaxWidth / 4));  // 0 asks for an empty output
    const uint32_t height = width == 0 ? 0 : in.side(kMaxOutputBytes / width);
    const uint64_t planarBytes = codec::planarImageSize(width, height);
    if (planarBytes > kMaxOutputBytes) {
        return 0;
    }
    const std::vector<uint8_t> stream = in.rest();
    std::vector<uint8_t> planar(planarBytes);
    const bool ok = swapped ? codec::rleUnpackSwapped(stream.data(), stream.size(), planar.data(), planar.size())
                            : codec::rleUnpack(stream.data(), stream.size(), planar.data(), planar.size());
    if (ok && width > 0) {
        if (!codec::planarWidthSupported(width)) {
            std::abort();
        }
        std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
        codec::combine14BitPixel(planar.data(), width, height, pixels.data());
    }
    return 0;
}
