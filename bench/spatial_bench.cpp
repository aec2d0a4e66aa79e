// The spatial smoothing kernels on one frame, reached through librefine's exports, beside OpenCV's
// medianBlur on the same 16-bit frame when OpenCV is available. The in-place kernels run on their own
// output from the second iteration on; their vector paths take the same time whatever the values.
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "refine/kernels/spatial_average.h"
#include "refine/kernels/spatial_median.h"
#include "refine/kernels/spatial_recursive.h"

#ifdef TQ_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace tqbench {
namespace {

// The band table and shift a depth stream in millimetres gets: 160/256 pixel of disparity at
// baseline x focal length 25000.
const uint16_t kBandTable[7] = {6, 25, 56, 100, 156, 225, 306};
constexpr uint8_t kBandShift = 9;

void BM_SpatialRecursive(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(depth_api_spatial_filter_origin);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or depth_api_spatial_filter_origin not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<uint16_t> frame = syntheticDepth(width, height, 2);
    for (auto _ : state) {
        kernel(frame.data(), width, height, 1, 2, 1, 1, 0.5f, 160.0f);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
    reportVectorPath(state, width, height);
}
BENCHMARK(BM_SpatialRecursive)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_SpatialRecursiveBands(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(depth_api_spatial_filter_origin_lut);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or depth_api_spatial_filter_origin_lut not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int rounds = static_cast<int>(state.range(2));
    std::vector<uint16_t> frame = syntheticDepth(width, height, 2);
    for (auto _ : state) {
        kernel(frame.data(), width, height, kBandTable, kBandShift, 7, rounds, 2, 1, 1, 0.5f);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
    reportVectorPath(state, width, height);
}
// Arguments: width, height, rounds. Two rounds at 848 x 480 are read beside OpenCV's domain-transform
// filter (recursive_bench.cpp).
BENCHMARK(BM_SpatialRecursiveBands)->Args({1280, 800, 1})->Args({848, 480, 2})->Unit(benchmark::kMicrosecond);

// Arguments: width, height, radius.
void BM_SpatialAverage(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(depth_api_average_filter);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or depth_api_average_filter not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int radius = static_cast<int>(state.range(2));
    std::vector<uint16_t> frame = syntheticDepth(width, height, 2);
    for (auto _ : state) {
        kernel(frame.data(), radius, width, height, 1, kBandTable, kBandShift, 7, 160);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_SpatialAverage)->Args({1280, 800, 5})->Args({1280, 800, 3})->Unit(benchmark::kMicrosecond);

// Arguments: width, height, window (3 or 5).
void BM_SpatialMedian(benchmark::State& state) {
    const int window = static_cast<int>(state.range(2));
    const auto kernel = window == 3 ? TQ_EXPORTED(depth_api_medianSmooth3x3) : TQ_EXPORTED(depth_api_medianSmooth5x5);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or its median kernels not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<uint16_t> src = syntheticDepth(width, height, 2);
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        kernel(src.data(), dst.data(), width, height);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
    reportVectorPath(state, width, height);
}
BENCHMARK(BM_SpatialMedian)->Args({1280, 800, 3})->Args({1280, 800, 5})->Unit(benchmark::kMicrosecond);

#ifdef TQ_BENCH_OPENCV
// OpenCV's median of the same 16-bit frame on one thread: the figure the median kernels are read against.
void BM_OpenCVMedianBlur(benchmark::State& state) {
    cv::setNumThreads(1);
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int window = static_cast<int>(state.range(2));
    std::vector<uint16_t> src = syntheticDepth(width, height, 2);
    std::vector<uint16_t> dst(src.size());
    const cv::Mat in(height, width, CV_16UC1, src.data());
    cv::Mat out(height, width, CV_16UC1, dst.data());
    for (auto _ : state) {
        cv::medianBlur(in, out, window);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_OpenCVMedianBlur)->Args({1280, 800, 3})->Args({1280, 800, 5})->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace tqbench
