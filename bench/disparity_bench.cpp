// The disparity-to-depth conversions on a 1280 x 800 frame: each kernel on its own (compiled in, it has
// no host dependency), and each filter through the host by name, where one output frame is made per
// call. Read them beside BM_Memcpy of the same bytes.
#include <cstdint>
#include <optional>
#include <vector>

#include "bench/bench_support.h"
#include "refine/kernels/depth_band.h"
#include "refine/kernels/disparity_map.h"
#include "refine/kernels/disparity_sampling.h"
#include "refine/kernels/disparity_table.h"
#include "support/disparity_frames.h"
#include "support/host_helpers.h"

namespace tqbench {
namespace {

// A 12-bit pack-mode-2 disparity image whose codes (16 x disparity) give the synthetic depth's texture.
std::vector<uint16_t> syntheticDisparity(int width, int height) {
    std::vector<uint16_t> codes = syntheticDepth(width, height, 5);
    for (uint16_t& code : codes) code = code == 0 ? 0 : static_cast<uint16_t>((25000u * 16u / code) & 0xFFF);
    return codes;
}

refine::DisparityTableInput stereoInput() {
    refine::DisparityTableInput in;
    in.baseline = 50.0f;
    in.fx = 500.0;
    in.bitSize = 12;
    in.unit = 1.0f;
    in.packMode = refine::kPackModeFixed8;
    in.maxDepth = 65535;
    in.minDepth = 1;
    return in;
}

std::vector<uint16_t> stereoTable(const refine::DisparityTableInput& in) {
    std::vector<uint16_t> table(refine::kDisparityTableEntries);
    refine::fillStereoDisparityTable(table.data(), in);
    return table;
}

// The frame size a benchmark runs at: its two arguments.
struct FrameSize {
    int width;
    int height;
};

FrameSize frameSize(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// Times one kernel call per iteration; `written` is the buffer the kernel writes, kept from being
// optimised away.
template <class Kernel>
void timeKernel(benchmark::State& state, const uint16_t* written, Kernel&& kernel) {
    for (auto _ : state) {
        kernel();
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    const FrameSize size = frameSize(state);
    reportFrames(state, size.width, size.height);
}

void BM_DisparityMapKernel(benchmark::State& state) {
    const FrameSize size = frameSize(state);
    const std::vector<uint16_t> table = stereoTable(stereoInput());
    const std::vector<uint16_t> src = syntheticDisparity(size.width, size.height);
    std::vector<uint16_t> dst(src.size());
    timeKernel(state, dst.data(),
               [&] { refine::mapDisparityToDepth(src.data(), dst.data(), src.size(), table.data()); });
}
BENCHMARK(BM_DisparityMapKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_DisparityMapZ16ConfidenceKernel(benchmark::State& state) {
    const FrameSize size = frameSize(state);
    refine::DisparityTableInput in = stereoInput();
    in.twelveBitDepth = true;
    const std::vector<uint16_t> table = stereoTable(in);
    std::vector<uint16_t> pixelTable(refine::kDisparityTableEntries);
    refine::prepareZ16ConfidenceTable(table.data(), pixelTable.data());
    std::vector<uint16_t> src = syntheticDisparity(size.width, size.height);
    for (uint16_t& v : src) v = static_cast<uint16_t>((v << 4) | (v & 0xF));
    std::vector<uint16_t> dst(src.size());
    timeKernel(state, dst.data(),
               [&] { refine::mapDisparityToDepth(src.data(), dst.data(), src.size(), pixelTable.data()); });
}
BENCHMARK(BM_DisparityMapZ16ConfidenceKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// Same-size sampling with a crop: the OpenNI path's per-pixel work.
void BM_DisparitySamplingKernel(benchmark::State& state) {
    const FrameSize size = frameSize(state);
    const std::vector<uint16_t> table = stereoTable(stereoInput());
    const std::vector<uint16_t> src = syntheticDisparity(size.width, size.height);
    std::vector<uint16_t> dst(src.size());
    refine::SamplingWindow window;
    window.dstWidth = size.width;
    window.dstHeight = size.height;
    window.scale = 1.0f;
    window.yCut = 8;
    timeKernel(state, dst.data(), [&] {
        refine::sampleDisparityToDepth(src.data(), size.width, size.height, dst.data(), window, table.data());
    });
}
BENCHMARK(BM_DisparitySamplingKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// The hardware correction clears pixels in place; a cleared pixel costs the same on the next run.
void BM_DepthBandKernel(benchmark::State& state) {
    const FrameSize size = frameSize(state);
    std::vector<uint16_t> depth = syntheticDepth(size.width, size.height, 6);
    timeKernel(state, depth.data(), [&] { refine::clearDepthBand(depth.data(), depth.size(), 1.0f, 1248.4, 1251.6); });
}
BENCHMARK(BM_DepthBandKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_TruncatedDepthKernel(benchmark::State& state) {
    const FrameSize size = frameSize(state);
    std::vector<uint16_t> depth = syntheticDepth(size.width, size.height, 6);
    timeKernel(state, depth.data(), [&] { refine::clearTruncatedDepth(depth.data(), depth.size(), 1.0f, 1250); });
}
BENCHMARK(BM_TruncatedDepthKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// One filter through the host, fed a frame of a 12-bit pack-mode-2 stereo stream (baseline 50, fx 500).
struct HostCase {
    const char* filter;
    TQPixelType pixelType;
    uint8_t packMode;
    std::optional<int64_t> searchOffset;
    // Disparity codes, or depth with the artefact the hardware correction clears.
    std::vector<uint16_t> (*pixels)(int width, int height);
};

std::vector<uint16_t> artefactDepth(int width, int height) {
    return syntheticDepth(width, height, 6);
}

const HostCase kDisparityTransform{"DisparityTransform", TQ_PIXEL_TYPE_DISPARITY, 2, {}, syntheticDisparity};
const HostCase kOpenNIDisparityTransform{
    "OpenNIDisparityTransform", TQ_PIXEL_TYPE_DISPARITY, 1, {}, syntheticDisparity};
// Offset 20: artefact depth 1250.
const HostCase kHardwareD2DCorrection{"HardwareD2DCorrectionFilter", TQ_PIXEL_TYPE_D2D_DEPTH, 2, 20, artefactDepth};

// tq_filter_process on the same frame every iteration, output released.
void runThroughHost(benchmark::State& state, const HostCase& c) {
    const FrameSize size = frameSize(state);
    tqtest::DisparityFrameFacts facts;
    facts.param = tqtest::stereoParam(50.0f, 500.0, 12, c.packMode);
    facts.width = static_cast<uint32_t>(size.width);
    facts.height = static_cast<uint32_t>(size.height);
    facts.pixelType = c.pixelType;
    facts.searchOffset = c.searchOffset;
    tqtest::FilterPtr filter = tqtest::createFilter(c.filter);
    tqtest::FramePtr input = tqtest::makeDisparityFrame(facts, c.pixels(size.width, size.height));
    if (!filter || !input) {
        state.SkipWithError("the host did not load librefine or refused the frame");
        return;
    }
    for (auto _ : state) {
        tqtest::ErrorSlot error;
        tqtest::FramePtr output(tq_filter_process(filter.get(), input.get(), &error));
        if (!output) {
            state.SkipWithError(error.message().c_str());
            break;
        }
        benchmark::DoNotOptimize(output.get());
    }
    reportFrames(state, size.width, size.height);
}

void BM_DisparityTransformHost(benchmark::State& state) {
    runThroughHost(state, kDisparityTransform);
}
BENCHMARK(BM_DisparityTransformHost)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_OpenNIDisparityTransformHost(benchmark::State& state) {
    runThroughHost(state, kOpenNIDisparityTransform);
}
BENCHMARK(BM_OpenNIDisparityTransformHost)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_HardwareD2DCorrectionHost(benchmark::State& state) {
    runThroughHost(state, kHardwareD2DCorrection);
}
BENCHMARK(BM_HardwareD2DCorrectionHost)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tqbench
