// The temporal kernel on one frame with a full history, reached through librefine's export.
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "support/plugin_library.h"

namespace tqbench {
namespace {

using TemporalFn = int (*)(uint16_t*, int, int, uint16_t*, float, float);

void BM_Temporal(benchmark::State& state) {
    // Static, so the library is opened on the first run and stays open for every later run; only
    // the symbol lookup repeats.
    static tqtest::PluginLibrary lib("librefine.so");
    // The export is called through TemporalFn, so this signature has to match the exported
    // function's.
    const auto kernel = lib.symbol<TemporalFn>("depth_api_temporal_filter");
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or depth_api_temporal_filter not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<uint16_t> frame = syntheticDepth(width, height, 2);
    std::vector<uint16_t> history = syntheticDepth(width, height, 3);
    // Neither frame nor history is restored between iterations, so from the second iteration on
    // the kernel works on whatever the previous call left in both buffers.
    for (auto _ : state) {
        kernel(frame.data(), width, height, history.data(), 0.1f, 0.4f);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
    reportVectorPath(state, width, height);
}
BENCHMARK(BM_Temporal)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tqbench
