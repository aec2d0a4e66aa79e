// Speckle removal through librefine's exports on a recorded 640x480 depth frame (millimetres; synthetic
// depth when the recording is absent) and on that frame stretched to 1280x800: the full-resolution search
// (Softfilter_new), the anchor search that depth_api_softfilter picks for these sizes, and OpenCV's
// filterSpeckles with the same limits when it is available. Every iteration restores the frame first,
// untimed, since the search changes it in place; BM_SpeckleFrameCopy times a copy of the frame's bytes,
// the baseline every kernel is read against.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "bench/recorded_frame.h"
#include "refine/kernels/speckle.h"

#ifdef TQ_BENCH_OPENCV_SPECKLES
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#endif

namespace tqbench {
namespace {

// Limits of a 640x480 depth stream in millimetres: regions of up to 480 pixels (120 anchors) whose
// neighbours step by at most 32 mm.
constexpr int kMaxSpeckle = 480;
constexpr unsigned kMaxDiff = 32;

void BM_SpeckleFrameCopy(benchmark::State& state) {
    const Frame frame = frameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint16_t> work(frame.pixels.size());
    for (auto _ : state) {
        std::memcpy(work.data(), frame.pixels.data(), frame.pixels.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, frame.width, frame.height);
}
BENCHMARK(BM_SpeckleFrameCopy)->Args({640, 480})->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// Times search(work buffer, pixels) on the frame, which it changes in place: the frame is restored before
// each iteration, untimed. The work buffer has the 9 bytes per pixel the searches ask for.
template <class Search>
void timeSearch(benchmark::State& state, const Frame& frame, Search search) {
    std::vector<uint16_t> work(frame.pixels.size());
    std::vector<uint8_t> buffer(9 * frame.pixels.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), frame.pixels.data(), frame.pixels.size() * sizeof(uint16_t));
        state.ResumeTiming();
        search(buffer.data(), work.data());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, frame.width, frame.height);
}

// Every pixel searched, one limit.
void BM_SpeckleFullSearch(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(Softfilter_new);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or Softfilter_new not found");
        return;
    }
    const Frame frame = frameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    timeSearch(state, frame, [&](void* buffer, uint16_t* pixels) {
        kernel(buffer, pixels, frame.width, frame.height, kMaxDiff, kMaxSpeckle, 0);
    });
}
BENCHMARK(BM_SpeckleFullSearch)->Args({640, 480})->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// The anchor search depth_api_softfilter picks for 640- and 1280-wide frames, with the same limit (a
// quarter of it in anchors) and threshold; arguments: width, height, band table (0 or 1).
void BM_SpecklePyramidSearch(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(depth_api_softfilter);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or depth_api_softfilter not found");
        return;
    }
    const Frame frame = frameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Depth steps of a stereo stream in millimetres by band of 512 mm.
    const uint16_t bands[7] = {6, 25, 56, 100, 156, 225, 306};
    const bool banded = state.range(2) != 0;
    timeSearch(state, frame, [&](void* buffer, uint16_t* pixels) {
        kernel(buffer, pixels, nullptr, frame.width, frame.height, banded ? bands : nullptr, 9, banded ? 7 : 0,
               kMaxDiff, kMaxSpeckle, 4, 4, 0, 1);
    });
}
BENCHMARK(BM_SpecklePyramidSearch)
    ->Args({640, 480, 0})
    ->Args({1280, 800, 0})
    ->Args({1280, 800, 1})
    ->Unit(benchmark::kMicrosecond);

#ifdef TQ_BENCH_OPENCV_SPECKLES
// OpenCV's speckle filter on the same frame (as signed 16-bit, which holds these depths) with the same
// limits and a work buffer kept across calls, on one thread.
void BM_OpenCVFilterSpeckles(benchmark::State& state) {
    cv::setNumThreads(1);
    const Frame frame = frameOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint16_t> work(frame.pixels.size());
    cv::Mat image(frame.height, frame.width, CV_16SC1, work.data());
    cv::Mat buffer;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), frame.pixels.data(), frame.pixels.size() * sizeof(uint16_t));
        state.ResumeTiming();
        cv::filterSpeckles(image, 0, kMaxSpeckle, kMaxDiff, buffer);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, frame.width, frame.height);
}
BENCHMARK(BM_OpenCVFilterSpeckles)->Args({640, 480})->Args({1280, 800})->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace tqbench
