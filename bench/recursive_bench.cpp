// Two rounds of the band-table recursive passes on a frame of 848 x 480, the size the spatial filters
// run at most, read beside memcpy of the frame and OpenCV's domain-transform filter (recursive mode, two
// iterations, one thread) on the same depth.
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "refine/kernels/spatial_recursive.h"

#ifdef TQ_BENCH_OPENCV_XIMGPROC
#include <opencv2/core.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>
#endif

namespace tqbench {
namespace {

constexpr int kRounds = 2;
// The band table and shift of a depth stream in millimetres (as the other spatial benchmarks use).
const uint16_t kBands[7] = {6, 25, 56, 100, 156, 225, 306};
constexpr uint8_t kBandsShift = 9;

void BM_RecursiveTwoRounds(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(depth_api_spatial_filter_origin_lut);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or depth_api_spatial_filter_origin_lut not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // In place: from the second iteration on the passes run on their own output, which costs the same.
    std::vector<uint16_t> frame = syntheticDepth(width, height, 2);
    for (auto _ : state) {
        kernel(frame.data(), width, height, kBands, kBandsShift, 7, kRounds, 2, 1, 1, 0.5f);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_RecursiveTwoRounds)->Args({848, 480})->Unit(benchmark::kMicrosecond);

#ifdef TQ_BENCH_OPENCV_XIMGPROC
// The filter takes 8-bit or float images: the depth is converted once, outside the timing.
void BM_OpenCVDtFilterRecursive(benchmark::State& state) {
    cv::setNumThreads(1);
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<uint16_t> depth = syntheticDepth(width, height, 2);
    cv::Mat in;
    cv::Mat(height, width, CV_16UC1, depth.data()).convertTo(in, CV_32F);
    cv::Mat out;
    for (auto _ : state) {
        cv::ximgproc::dtFilter(in, in, out, 10.0, 50.0, cv::ximgproc::DTF_RF, kRounds);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_OpenCVDtFilterRecursive)->Args({848, 480})->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace tqbench
