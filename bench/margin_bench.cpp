// Margin kernels through librefine's exports on a recorded 848x480 depth frame stretched to 1280x800
// (millimetres, with the invalid band its stereo camera leaves along the left edge; synthetic depth with a
// drawn border when the recording is absent), read against BM_Memcpy at 1280x800: the row strips alone,
// with the column strips, the chamfer-capped strips, and each kernel on a frame without a valid pixel.
// The kernels change the frame in place, so it is restored before each iteration, untimed.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_support.h"
#include "refine/kernels/margin.h"

namespace tqbench {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
// The Edge filter's defaults at 1280x800, and the Mgc filter's.
constexpr int kMarginX = 6;
constexpr int kMarginY = 6;
constexpr int kLimitX = 70;
constexpr int kLimitY = 30;
constexpr int kChamferSide = 80;
constexpr int kChamferRadius = 640;
constexpr int kChamferLimit = 120;

struct Recording {
    int width, height;
    std::vector<uint16_t> pixels;
};

// The 16-bit little-endian recording, or nothing.
Recording readRecording() {
#ifdef TQ_BENCH_MARGIN_FRAME
    constexpr int kRecordedWidth = 848;
    constexpr int kRecordedHeight = 480;
    std::ifstream in(TQ_BENCH_MARGIN_FRAME, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t count = static_cast<size_t>(kRecordedWidth) * kRecordedHeight;
    if (bytes.size() == 2 * count) {
        Recording r{kRecordedWidth, kRecordedHeight, std::vector<uint16_t>(count)};
        for (size_t i = 0; i < count; ++i) {
            r.pixels[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
        return r;
    }
#endif
    // A drawn border instead: 24 invalid columns on the left, 4 rows at the top.
    Recording r{kWidth, kHeight, syntheticDepth(kWidth, kHeight, 7)};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (x < 24 || y < 4) r.pixels[static_cast<size_t>(y) * kWidth + x] = 0;
        }
    }
    return r;
}

// The recording at 1280x800, nearest neighbour; `empty` gives a frame without a valid pixel.
std::vector<uint16_t> frame(bool empty) {
    std::vector<uint16_t> out(static_cast<size_t>(kWidth) * kHeight, 0);
    if (empty) return out;
    static const Recording source = readRecording();
    for (int y = 0; y < kHeight; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / kHeight);
        for (int x = 0; x < kWidth; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * source.width / kWidth);
            out[static_cast<size_t>(y) * kWidth + x] = source.pixels[static_cast<size_t>(sy) * source.width + sx];
        }
    }
    return out;
}

// Times kernel(pixels) on a restored copy of the frame.
template <class Kernel>
void timeKernel(benchmark::State& state, bool empty, Kernel kernel) {
    const std::vector<uint16_t> original = frame(empty);
    std::vector<uint16_t> work(original.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), original.data(), original.size() * sizeof(uint16_t));
        state.ResumeTiming();
        if (kernel(work.data()) != 0) {
            state.SkipWithError("the kernel failed");
            return;
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, kWidth, kHeight);
}

// Argument: 1 for the frame without a valid pixel.
void BM_MarginRows(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(depth_api_horizontal_margin_filter);
    if (kernel == nullptr) return state.SkipWithError("librefine.so or the kernel not found");
    timeKernel(state, state.range(0) != 0,
               [&](uint16_t* p) { return kernel(p, kWidth, kHeight, kMarginX, kLimitX); });
}
BENCHMARK(BM_MarginRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MarginRowsAndColumns(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(depth_api_margin_filter);
    if (kernel == nullptr) return state.SkipWithError("librefine.so or the kernel not found");
    timeKernel(state, state.range(0) != 0,
               [&](uint16_t* p) { return kernel(p, kWidth, kHeight, kMarginX, kMarginY, kLimitX, kLimitY); });
}
BENCHMARK(BM_MarginRowsAndColumns)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arguments: empty frame, margin_y (0 as the Mgc filter's default, or with column strips).
void BM_MarginChamfer(benchmark::State& state) {
    const auto init = TQ_EXPORTED(depth_api_init_margin_chamfer);
    const auto kernel = TQ_EXPORTED(depth_api_margin_filter_with_chamfer);
    if (init == nullptr || kernel == nullptr) return state.SkipWithError("librefine.so or the kernels not found");
    std::vector<uint16_t> table(2 * static_cast<size_t>(kHeight));
    init(table.data(), kWidth, kHeight, kChamferSide, kMarginX, kChamferSide, kChamferRadius);
    const int marginY = static_cast<int>(state.range(1));
    timeKernel(state, state.range(0) != 0, [&](uint16_t* p) {
        return kernel(p, kWidth, kHeight, marginY, kChamferLimit, kChamferLimit, table.data());
    });
}
BENCHMARK(BM_MarginChamfer)->Args({0, 0})->Args({0, kMarginY})->Args({1, kMarginY})->Unit(benchmark::kMicrosecond);

// Building the chamfer table, which the Mgc filter does once per frame size.
void BM_MarginChamferTable(benchmark::State& state) {
    const auto init = TQ_EXPORTED(depth_api_init_margin_chamfer);
    if (init == nullptr) return state.SkipWithError("librefine.so or the kernel not found");
    std::vector<uint16_t> table(2 * static_cast<size_t>(kHeight));
    for (auto _ : state) {
        init(table.data(), kWidth, kHeight, kChamferSide, kMarginX, kChamferSide, kChamferRadius);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MarginChamferTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tqbench
