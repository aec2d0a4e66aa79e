// A 1280x800 depth frame aligned at scales 1, 2, 0.5 and 1.5 (scale x 100 is the argument): through the
// host's DepthResize alone, and through the HardwareD2CProcessor that drives it and re-describes every
// frame it makes. The processor's settings keep the scale (first flag set), so both make the same target.
// Read beside BM_Memcpy of the source bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framepipe/framepipe.h"
#include "refine/kernels/resize_geometry.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace tqbench {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

tqtest::FramePtr benchFrame() {
    tqtest::FramePtr frame = tqtest::makeDepthFrame(kWidth, kHeight, syntheticDepth(kWidth, kHeight, 5));
    if (!frame) return nullptr;
    tqtest::ErrorSlot error;
    tqtest::ProfilePtr profile(tq_frame_get_stream_profile(frame.get(), &error));
    tq_video_stream_profile_set_intrinsic(profile.get(), TQCameraIntrinsic{640.0f, 640.0f, 640.0f, 400.0f, 1280, 800},
                                          &error);
    return error ? nullptr : std::move(frame);
}

float scaleOf(const benchmark::State& state) {
    return static_cast<float>(state.range(0)) / 100.0f;
}

// Runs process on the frame per iteration, releasing each output; a frame that fails ends the run.
template <class Process>
void runFrames(benchmark::State& state, const tq_frame_t* frame, Process&& process) {
    for (auto _ : state) {
        tqtest::ErrorSlot error;
        tqtest::FramePtr out(process(frame, &error));
        if (!out) {
            state.SkipWithError(("no frame: " + error.message()).c_str());
            return;
        }
        benchmark::DoNotOptimize(out.get());
    }
    reportFrames(state, kWidth, kHeight);
}

void BM_DepthResizeHost(benchmark::State& state) {
    const float scale = scaleOf(state);
    int64_t width = 0;
    int64_t height = 0;
    resize_geometry::resizedSize(kWidth, kHeight, scale, 0, 0, 0, 0, &width, &height);
    tqtest::FilterPtr resize = tqtest::createFilter("DepthResize");
    tqtest::FramePtr frame = benchFrame();
    if (!resize || !frame) {
        state.SkipWithError("the host has no DepthResize");
        return;
    }
    const std::string texts[] = {std::to_string(width), std::to_string(height), std::to_string(scale), "0", "0", "0",
                                 "0"};
    const char* argv[7];
    for (int i = 0; i < 7; ++i) argv[i] = texts[i].c_str();
    tqtest::ErrorSlot error;
    tq_filter_update_config(resize.get(), 7, argv, &error);
    if (error) {
        state.SkipWithError(error.message().c_str());
        return;
    }
    runFrames(state, frame.get(),
              [&](const tq_frame_t* in, tq_error** e) { return tq_filter_process(resize.get(), in, e); });
}

void BM_HardwareD2CProcessor(benchmark::State& state) {
    tqtest::ErrorSlot error;
    tq_filter_t* processor = priv_create_filter("HardwareD2CProcessor", &error);
    tqtest::FramePtr frame = benchFrame();
    if (processor == nullptr || !frame) {
        state.SkipWithError(("no processor: " + error.message()).c_str());
        return;
    }
    priv_filter_set_hardware_d2c_params(processor, TQCameraIntrinsic{900.0f, 900.0f, 640.0f, 400.0f, 1280, 800}, 0,
                                        scaleOf(state), 0, 0, 0, 0, true, false, &error);
    runFrames(state, frame.get(),
              [&](const tq_frame_t* in, tq_error** e) { return priv_filter_process(processor, in, e); });
    priv_delete_filter(processor, &error);
}

BENCHMARK(BM_DepthResizeHost)->Arg(100)->Arg(200)->Arg(50)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HardwareD2CProcessor)->Arg(100)->Arg(200)->Arg(50)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tqbench
