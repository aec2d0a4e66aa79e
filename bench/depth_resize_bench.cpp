// The depth resize's sampling at the scales a device chain uses, on a 1280x800 frame, beside memcpy of
// the target's bytes and, when OpenCV is available, its nearest-neighbour resize to the same target on
// one thread. The third argument is the scale in hundredths.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "refine/kernels/depth_resize.h"

#ifdef TQ_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace tqbench {
namespace {

// The source size, the scale, and the target size derived from them by truncating width times
// scale and height times scale.
struct ResizeShape {
    int width, height;
    float scale;
    int dstWidth, dstHeight;
};

ResizeShape shapeOf(const benchmark::State& state) {
    ResizeShape s{};
    s.width = static_cast<int>(state.range(0));
    s.height = static_cast<int>(state.range(1));
    s.scale = static_cast<float>(state.range(2)) / 100.0f;
    // The cast truncates: 1280x800 at argument 150 gives scale 1.5 and a 1920x1200 target; at 50
    // it gives 640x400.
    s.dstWidth = static_cast<int>(static_cast<float>(s.width) * s.scale);
    s.dstHeight = static_cast<int>(static_cast<float>(s.height) * s.scale);
    return s;
}

void BM_DepthResize(benchmark::State& state) {
    const ResizeShape s = shapeOf(state);
    const std::vector<uint16_t> src = syntheticDepth(s.width, s.height, 2);
    std::vector<uint16_t> dst(static_cast<size_t>(s.dstWidth) * s.dstHeight);
    // Scratch for the kernel with one entry per target column, allocated once outside the timed
    // loop.
    std::vector<uint32_t> columns(static_cast<size_t>(s.dstWidth));
    const refine::ResizeParam param{s.scale, 0, 0, 0, 0};
    for (auto _ : state) {
        // Any result other than kResizeDone ends the run with an error rather than timing a
        // refused target.
        if (refine::resizeDepthNearest(src.data(), s.width, s.height, param, dst.data(), s.dstWidth, s.dstHeight,
                                       columns.data()) != refine::kResizeDone) {
            state.SkipWithError("the resize refused its target");
            return;
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // The target's size is reported, so the pixel rate counts written pixels, not source pixels.
    reportFrames(state, s.dstWidth, s.dstHeight);
}

// Copying the target's bytes once: the floor of any resize into that target.
void BM_DepthResizeMemcpy(benchmark::State& state) {
    const ResizeShape s = shapeOf(state);
    const size_t count = static_cast<size_t>(s.dstWidth) * s.dstHeight;
    // The source has the target's pixel count, since only that many bytes are copied; its values
    // do not affect the copy.
    const std::vector<uint16_t> src(count, 1000);
    std::vector<uint16_t> dst(count);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), count * sizeof(uint16_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, s.dstWidth, s.dstHeight);
}

#ifdef TQ_BENCH_OPENCV
void BM_OpenCVResizeNearest(benchmark::State& state) {
    cv::setNumThreads(1);
    const ResizeShape s = shapeOf(state);
    std::vector<uint16_t> src = syntheticDepth(s.width, s.height, 2);
    std::vector<uint16_t> dst(static_cast<size_t>(s.dstWidth) * s.dstHeight);
    // Both Mats wrap the vectors' memory. Because out already has the target's size and type,
    // cv::resize writes into dst instead of allocating.
    const cv::Mat in(s.height, s.width, CV_16UC1, src.data());
    cv::Mat out(s.dstHeight, s.dstWidth, CV_16UC1, dst.data());
    for (auto _ : state) {
        cv::resize(in, out, out.size(), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
    reportFrames(state, s.dstWidth, s.dstHeight);
}
#endif

// Each benchmark gets the same four 1280x800 cases: scales 1, 2, 0.5 and 1.5.
#define TQ_RESIZE_SCALES(bm) bm->Args({1280, 800, 100})->Args({1280, 800, 200})->Args({1280, 800, 50})->Args({1280, 800, 150})
TQ_RESIZE_SCALES(BENCHMARK(BM_DepthResize))->Unit(benchmark::kMicrosecond);
TQ_RESIZE_SCALES(BENCHMARK(BM_DepthResizeMemcpy))->Unit(benchmark::kMicrosecond);
#ifdef TQ_BENCH_OPENCV
TQ_RESIZE_SCALES(BENCHMARK(BM_OpenCVResizeNearest))->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace tqbench
