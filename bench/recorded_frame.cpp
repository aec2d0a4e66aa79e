/*
 * Supplies the depth frame the speckle benchmarks share and copies of it at other sizes.
 * recordedFrame builds the frame once, on first use: the recording named by TQ_BENCH_DEPTH_FRAME
 * when that is compiled in, reads without throwing and is 640x480, otherwise syntheticDepth(640,
 * 480, 3). frameOf resamples that one frame by nearest neighbour and returns its own copy.
 */
#include "bench/recorded_frame.h"

#include <exception>

#include "bench/bench_support.h"
#include "tools/tqdepth/image_io.h"

namespace tqbench {

const Frame& recordedFrame() {
    // A function-local static, so every caller gets a reference to the same frame.
    static const Frame frame = [] {
#ifdef TQ_BENCH_DEPTH_FRAME
        // Read with the tool's image reader, which the benchmark program is built with.
        try {
            const tqdepth::DepthImage image = tqdepth::readDepthImage(TQ_BENCH_DEPTH_FRAME);
            // A recording of any other size falls through to the synthetic frame, as a failed read
            // does.
            if (image.width == 640 && image.height == 480) return Frame{image.width, image.height, image.pixels};
        } catch (const std::exception&) {
        }
#endif
        return Frame{640, 480, syntheticDepth(640, 480, 3)};
    }();
    return frame;
}

Frame frameOf(int width, int height) {
    const Frame& source = recordedFrame();
    if (width == source.width && height == source.height) return source;
    Frame frame{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        // The 64-bit product keeps y * source.height from overflowing int. For 800 rows from 480,
        // y = 799 maps to 799 * 480 / 800 = 479, the last source row.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * source.width / width);
            frame.pixels[static_cast<size_t>(y) * width + x] =
                source.pixels[static_cast<size_t>(sy) * source.width + sx];
        }
    }
    return frame;
}

}  // namespace tqbench
