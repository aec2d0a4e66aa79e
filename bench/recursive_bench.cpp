// OpenCV's domain-transform filter (recursive mode, two iterations, one thread) on a frame of 848 x 480:
// the figure two rounds of the band-table recursive passes (BM_SpatialRecursiveBands/848/480/2) and
// memcpy of the frame (BM_Memcpy/848/480) are read against.
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"

#ifdef TQ_BENCH_OPENCV_XIMGPROC
#include <opencv2/core.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>
#endif

namespace tqbench {
namespace {

#ifdef TQ_BENCH_OPENCV_XIMGPROC
// The rounds BM_SpatialRecursiveBands/848/480/2 runs.
constexpr int kRounds = 2;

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
        // The sigmas change what is smoothed, not the work: the recursive mode's cost is per pixel.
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
