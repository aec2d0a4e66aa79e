/*
 * Shared benchmark support: a reproducible synthetic depth frame, the per-frame counters, and the
 * memcpy baseline the kernels are read against. syntheticDepth walks the pixels in row order with
 * one xorshift step each, so a given seed and size always give the same frame. Benchmarks call
 * reportFrames after their timing loop, once the iteration count is known.
 */
#include <cstring>

#include "bench/bench_support.h"

namespace tqbench {

std::vector<uint16_t> syntheticDepth(int width, int height, uint32_t seed) {
    std::vector<uint16_t> depth(static_cast<size_t>(width) * height);
    // Or-ing in 1 keeps the state nonzero; a zero state stays zero under xorshift, and since 0 %
    // 23 == 0 every pixel would then be a 0 hole.
    uint32_t state = seed | 1u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // A tilted plane from 800 to 3799; for example x = 10, y = 2 gives 800 + (30 + 10) %
            // 3000 = 840.
            const int surface = 800 + (x * 3 + y * 5) % 3000;
            // state % 21 spans 0..20, so the noise spans -10..10.
            const int noise = static_cast<int>(state % 21) - 10;
            // About one pixel in 23 becomes a 0 hole; the others stay within 790..3809, which fits
            // uint16_t.
            depth[static_cast<size_t>(y) * width + x] = state % 23 == 0 ? 0 : static_cast<uint16_t>(surface + noise);
        }
    }
    return depth;
}

void reportFrames(benchmark::State& state, int width, int height) {
    const double pixels = static_cast<double>(width) * height;
    // kIsIterationInvariantRate multiplies by the iteration count and divides by elapsed time,
    // giving pixels per second.
    state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
    // Two bytes per pixel, matching the 16-bit frame that BM_Memcpy copies.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels) * 2);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

namespace {

// The baseline every per-pixel kernel is read against: copying the frame's bytes once.
void BM_Memcpy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<uint16_t> src = syntheticDepth(width, height, 1);
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_Memcpy)->Args({1280, 800})->Args({848, 480})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tqbench

BENCHMARK_MAIN();
