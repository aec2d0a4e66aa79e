// The false-positive engine through librefine's exports on the recorded 640x480 depth frame and that
// frame at 1280x800, plain and with a repetitive-pattern artefact (a grid of smooth patches at a wrong,
// nearer depth) pasted into its upper part: each rule alone and all rules on. Beside it, on the same
// frames: our full-resolution speckle search and OpenCV's filterSpeckles with the engine's speckle size
// and the join step of its nearest depth band (BM_SpeckleFrameCopy is the copy of the same bytes; run
// with --benchmark_filter='BM_(Fp|SpeckleFrameCopy)'). Every iteration restores the frame first,
// untimed; the engine is built once per size, as the filter keeps it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "bench/recorded_frame.h"
#include "refine/engines/fp_filter.h"
#include "refine/kernels/speckle.h"

#ifdef TQ_BENCH_OPENCV_SPECKLES
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#endif

namespace tqbench {
namespace {

enum Rule : int64_t {
    kEdgeBleed = 1,
    kTexture = 2,
    kPattern = 4,
    kGround = 8,
    kBox = 16,
    kAllRules = 31,
};

// The frame, with the pattern artefact when asked for.
Frame sceneOf(int width, int height, bool pattern) {
    Frame frame = frameOf(width, height);
    if (!pattern) return frame;
    const int cell = width / 16;
    const int side = cell / 3;
    for (int top = cell; top + side < height * 6 / 10; top += cell) {
        for (int left = cell / 2; left + side < width; left += cell) {
            for (int y = top; y < top + side; ++y) {
                for (int x = left; x < left + side; ++x) {
                    uint16_t& v = frame.pixels[static_cast<size_t>(y) * width + x];
                    v = static_cast<uint16_t>(900 + x % 2);
                }
            }
        }
    }
    return frame;
}

// The default record as FalsePositiveFilter scales it from 848 x 480 to the frame, with the rules asked
// for.
FalsePositiveFilterParams recordFor(int width, int height, int64_t rules) {
    FalsePositiveFilterParams p = refine::defaultFpFilterParams();
    const float sx = static_cast<float>(width) / p.width;
    const float sy = static_cast<float>(height) / p.height;
    const float s = sx * sy;
    p.width = static_cast<uint16_t>(width);
    p.height = static_cast<uint16_t>(height);
    p.max_size = static_cast<uint16_t>(p.max_size * s);
    p.textureSparsityFilterParams.max_size = static_cast<uint16_t>(p.textureSparsityFilterParams.max_size * s);
    p.patternAmbiguityFilterParams.max_size = static_cast<uint16_t>(p.patternAmbiguityFilterParams.max_size * s);
    p.groundBelowFilterParams.max_size = static_cast<uint16_t>(p.groundBelowFilterParams.max_size * s);
    p.boxSelectedFilterParams.max_size = static_cast<uint16_t>(p.boxSelectedFilterParams.max_size * s);
    p.edgeBleedFilterParams.bleed_num = static_cast<uint16_t>(p.edgeBleedFilterParams.bleed_num * sx);
    p.groundBelowFilterParams.fx = p.groundBelowFilterParams.fx * sx;
    p.groundBelowFilterParams.cx = p.groundBelowFilterParams.cx * sx;
    p.groundBelowFilterParams.fy = p.groundBelowFilterParams.fy * sy;
    p.groundBelowFilterParams.cy = p.groundBelowFilterParams.cy * sy;
    p.edgeBleedFilterParams.is_edgeBleedFilter_enable = (rules & kEdgeBleed) ? 1 : 0;
    p.textureSparsityFilterParams.is_textureSparsityFilter_enable = (rules & kTexture) ? 1 : 0;
    p.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable = (rules & kPattern) ? 1 : 0;
    p.groundBelowFilterParams.is_groundBelowFilter_enable = (rules & kGround) ? 1 : 0;
    p.boxSelectedFilterParams.is_boxSelectedFilter_enable = (rules & kBox) ? 1 : 0;
    return p;
}

// Times run(pixels) on the frame, restoring it before each iteration, untimed.
template <class Run>
void timeOnFrame(benchmark::State& state, const Frame& frame, Run run) {
    std::vector<uint16_t> work(frame.pixels.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), frame.pixels.data(), frame.pixels.size() * sizeof(uint16_t));
        state.ResumeTiming();
        run(work.data());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, frame.width, frame.height);
}

// Arguments: width, height, scene (0 plain, 1 pattern).
Frame benchFrame(const benchmark::State& state) {
    return sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
}

// Arguments: width, height, scene, rules (a mask of Rule).
void BM_FpEngine(benchmark::State& state) {
    const auto init = TQ_EXPORTED(fp_filter_init);
    const auto impl = TQ_EXPORTED(fp_filter_Impl);
    const auto deinit = TQ_EXPORTED(fp_filter_deinit);
    if (init == nullptr || impl == nullptr || deinit == nullptr) {
        state.SkipWithError("librefine.so or the false-positive engine not found");
        return;
    }
    const Frame frame = benchFrame(state);
    const FalsePositiveFilterParams record = recordFor(frame.width, frame.height, state.range(3));
    FpFilterHandle* engine = init(&record);
    if (engine == nullptr) {
        state.SkipWithError("no engine for this size");
        return;
    }
    timeOnFrame(state, frame, [&](uint16_t* pixels) {
        if (impl(engine, pixels, frame.width, frame.height, &record) != 0) state.SkipWithError("engine failed");
    });
    deinit(engine);
    std::free(engine);
}

// Our full-resolution speckle search with the engine's speckle size and its nearest band's join step.
void BM_FpSpeckleFullSearch(benchmark::State& state) {
    const auto kernel = TQ_EXPORTED(Softfilter_new);
    if (kernel == nullptr) {
        state.SkipWithError("librefine.so or Softfilter_new not found");
        return;
    }
    const Frame frame = benchFrame(state);
    const FalsePositiveFilterParams record = recordFor(frame.width, frame.height, 0);
    std::vector<uint8_t> buffer(9 * frame.pixels.size());
    timeOnFrame(state, frame, [&](uint16_t* pixels) {
        kernel(buffer.data(), pixels, frame.width, frame.height, record.array[0], record.max_size, 0);
    });
}

#ifdef TQ_BENCH_OPENCV_SPECKLES
void BM_FpOpenCVFilterSpeckles(benchmark::State& state) {
    cv::setNumThreads(1);
    const Frame frame = benchFrame(state);
    const FalsePositiveFilterParams record = recordFor(frame.width, frame.height, 0);
    cv::Mat buffer;
    timeOnFrame(state, frame, [&](uint16_t* pixels) {
        cv::Mat image(frame.height, frame.width, CV_16SC1, pixels);
        cv::filterSpeckles(image, 0, record.max_size, record.array[0], buffer);
    });
}
#endif

void sizesAndScenes(benchmark::internal::Benchmark* b) {
    for (int64_t scene : {0, 1}) {
        b->Args({640, 480, scene});
        b->Args({1280, 800, scene});
    }
    b->Unit(benchmark::kMicrosecond);
}

void engineCases(benchmark::internal::Benchmark* b) {
    for (int64_t scene : {0, 1}) {
        for (int64_t rules : {int64_t{0}, int64_t{kEdgeBleed}, int64_t{kTexture}, int64_t{kPattern},
                              int64_t{kGround}, int64_t{kBox}, int64_t{kAllRules}}) {
            b->Args({640, 480, scene, rules});
            b->Args({1280, 800, scene, rules});
        }
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FpSpeckleFullSearch)->Apply(sizesAndScenes);
#ifdef TQ_BENCH_OPENCV_SPECKLES
BENCHMARK(BM_FpOpenCVFilterSpeckles)->Apply(sizesAndScenes);
#endif
BENCHMARK(BM_FpEngine)->Apply(engineCases);

}  // namespace
}  // namespace tqbench
