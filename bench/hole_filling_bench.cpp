// The hole-filling kernel, through librefine's export, per rule on one frame with holes. The kernel
// fills in place, so every iteration starts from a fresh copy of the frame made outside the timing; read
// each rule beside BM_Memcpy of the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "refine/kernels/hole_filling.h"

namespace tqbench {
namespace {

void BM_HoleFilling(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(depth_api_hole_filling_filter);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or depth_api_hole_filling_filter not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int mode = static_cast<int>(state.range(2));
    const std::vector<uint16_t> frame = syntheticDepth(width, height, 2);
    std::vector<uint16_t> work(frame.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), frame.data(), frame.size() * sizeof(uint16_t));
        state.ResumeTiming();
        kernel(work.data(), width, height, mode);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
// Third argument: 0 top, 1 nearest, 2 farthest.
BENCHMARK(BM_HoleFilling)
    ->Args({1280, 800, kHoleFillTop})
    ->Args({1280, 800, kHoleFillNearest})
    ->Args({1280, 800, kHoleFillFarthest})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tqbench
