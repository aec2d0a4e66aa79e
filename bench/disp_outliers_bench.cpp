// The disparity-outlier engine at 1280x800 (do_filter_impl on a handle made once, so nothing is
// allocated per frame) on a smooth scene (a sloped floor, a few objects, a few dozen outliers) and a noisy
// one (the blocks and holes of a random 320x200 outlier scene blown up to the frame, and per-pixel noise), with the filter's defaults scaled to the frame.
// Beside it on the same frames: a copy of the frame's bytes, the full-resolution speckle search
// (Softfilter_new) and OpenCV's filterSpeckles with the engine's speckle limits. Each iteration restores
// the frame first, untimed, since every one of them works in place. The engine's buffers per handle are
// reported as the counter handle_MB.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "refine/engines/disp_outliers_engine.h"
#include "refine/kernels/speckle.h"
#include "support/disp_outliers_scenes.h"

#ifdef TQ_BENCH_OPENCV_SPECKLES
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#endif

namespace tqbench {
namespace {

enum Scene { kSmooth = 0, kNoisy = 1 };

tqtest::DisparityScene sceneOf(int width, int height, int kind) {
    std::mt19937 rng(17);
    if (kind == kNoisy) {
        // Outliers of every size the filter's scaled limits judge: a scene of the filter's own 320 x 200
        // blown up to the frame, then noise on a third of the pixels.
        const tqtest::DisparityScene small = tqtest::randomOutlierScene(320, 200, 5, 1200);
        tqtest::DisparityScene s(width, height, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) s.at(x, y) = small.at(x * 320 / width, y * 200 / height);
        }
        for (uint16_t& v : s.pixels) {
            if (v != 0 && rng() % 3 == 0) v = static_cast<uint16_t>(v + rng() % 41 - 20);
        }
        return s;
    }
    tqtest::DisparityScene s(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) s.at(x, y) = static_cast<uint16_t>(600 + y + x / 8 + rng() % 3);
    }
    for (int k = 0; k < 6; ++k) {
        s.fill(static_cast<int>(rng() % width), static_cast<int>(rng() % height), 60 + static_cast<int>(rng() % 200),
               60 + static_cast<int>(rng() % 200), static_cast<uint16_t>(2000 + rng() % 800));
    }
    for (int k = 0; k < 40; ++k) {
        const int x = static_cast<int>(rng() % width);
        const int y = static_cast<int>(rng() % height);
        s.fill(x, y, 10 + static_cast<int>(rng() % 20), 10 + static_cast<int>(rng() % 20),
               static_cast<uint16_t>(s.at(x, y) + (k % 2 == 0 ? 700 : -450)));
    }
    return s;
}

// The filter's defaults for a frame of this width, as it scales them.
DispOutliersFilterParams recordFor(int width, int height) {
    DispOutliersFilterParams p = tqtest::outlierDefaults(false, width, height);
    const float s = static_cast<float>(width) / 320.0f;
    auto scale = [](float by, uint16_t v) {
        const float scaled = by * v;
        return static_cast<uint16_t>(scaled >= 65535.0f ? 65535.0f : scaled);
    };
    p.spec_params.max_speckle_size = scale(s * s, p.spec_params.max_speckle_size);
    p.dub_far_params.max_pixel_count = scale(s * s, p.dub_far_params.max_pixel_count);
    p.dub_near_params.max_pixel_count = scale(s * s, p.dub_near_params.max_pixel_count);
    p.dub_near_params.max_pixel_count_big_noise = scale(s * s, p.dub_near_params.max_pixel_count_big_noise);
    for (auto* iso : {&p.iso_far_params, &p.iso_near_params}) {
        iso->isolate_neighbor_dist = scale(s, iso->isolate_neighbor_dist);
        iso->isolate_neighbor_dist_second = scale(s, iso->isolate_neighbor_dist_second);
    }
    return p;
}

// Times work(pixels) on a fresh copy of the scene in every iteration.
template <class Work>
void timeInPlace(benchmark::State& state, const tqtest::DisparityScene& scene, Work work) {
    std::vector<uint16_t> pixels(scene.pixels.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(pixels.data(), scene.pixels.data(), pixels.size() * sizeof(uint16_t));
        state.ResumeTiming();
        work(pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, scene.width, scene.height);
}

// Arguments of every benchmark here: width, height, scene.
#define TQ_OUTLIER_SCENES ->Args({1280, 800, kSmooth})->Args({1280, 800, kNoisy})->Unit(benchmark::kMicrosecond)

void BM_DispOutliersFrameCopy(benchmark::State& state) {
    const tqtest::DisparityScene scene =
        sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    std::vector<uint16_t> copy(scene.pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), scene.pixels.data(), copy.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, scene.width, scene.height);
}
BENCHMARK(BM_DispOutliersFrameCopy) TQ_OUTLIER_SCENES;

void BM_DispOutliersEngine(benchmark::State& state) {
    const auto init = TQ_EXPORTED(do_filter_init);
    const auto impl = TQ_EXPORTED(do_filter_impl);
    const auto deinit = TQ_EXPORTED(do_filter_deinit);
    if (init == nullptr || impl == nullptr || deinit == nullptr) {
        state.SkipWithError("librefine.so or the engine's exports not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const tqtest::DisparityScene scene = sceneOf(width, height, static_cast<int>(state.range(2)));
    const DispOutliersFilterParams record = recordFor(width, height);
    DoFilterHandle* handle = init(record);
    if (handle == nullptr) {
        state.SkipWithError("no engine for the frame");
        return;
    }
    timeInPlace(state, scene, [&](uint16_t* pixels) { impl(handle, pixels, width, height, record); });
    deinit(handle);
    std::free(handle);
    const double pixels = static_cast<double>(width) * height;
    state.counters["handle_MB"] =
        pixels * (sizeof(int32_t) + kDispOutliersWorkBytesPerPixel + 5 * sizeof(DomainCharacter_farnoise)) / 1e6;
}
BENCHMARK(BM_DispOutliersEngine) TQ_OUTLIER_SCENES;

// The full-resolution speckle search with the engine's speckle limits.
void BM_DispOutliersSpeckleSearch(benchmark::State& state) {
    const auto search = TQ_EXPORTED(Softfilter_new);
    if (search == nullptr) {
        state.SkipWithError("librefine.so or Softfilter_new not found");
        return;
    }
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const tqtest::DisparityScene scene = sceneOf(width, height, static_cast<int>(state.range(2)));
    const DispOutliersFilterParams record = recordFor(width, height);
    std::vector<uint8_t> buffer(9 * scene.pixels.size());
    timeInPlace(state, scene, [&](uint16_t* pixels) {
        search(buffer.data(), pixels, width, height, record.spec_params.max_diff, record.spec_params.max_speckle_size,
               record.spec_params.new_val);
    });
}
BENCHMARK(BM_DispOutliersSpeckleSearch) TQ_OUTLIER_SCENES;

#ifdef TQ_BENCH_OPENCV_SPECKLES
// OpenCV's speckle filter on the same frame (as signed 16-bit, which holds these disparities) with the
// same limits and a work buffer kept across calls, on one thread.
void BM_DispOutliersOpenCVFilterSpeckles(benchmark::State& state) {
    cv::setNumThreads(1);
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const tqtest::DisparityScene scene = sceneOf(width, height, static_cast<int>(state.range(2)));
    const DispOutliersFilterParams record = recordFor(width, height);
    cv::Mat buffer;
    timeInPlace(state, scene, [&](uint16_t* pixels) {
        cv::Mat image(height, width, CV_16SC1, pixels);
        cv::filterSpeckles(image, record.spec_params.new_val, record.spec_params.max_speckle_size,
                           record.spec_params.max_diff, buffer);
    });
}
BENCHMARK(BM_DispOutliersOpenCVFilterSpeckles) TQ_OUTLIER_SCENES;
#endif

}  // namespace
}  // namespace tqbench
