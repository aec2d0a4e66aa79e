// The disparity-to-depth conversions on a 1280 x 800 frame: each kernel on its own (compiled in, it has
// no host dependency), and each filter through the host by name, where one output frame is made per
// call. Read them beside BM_Memcpy of the same bytes.
#include <cstdint>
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

void BM_DisparityMapKernel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<uint16_t> table(refine::kDisparityTableEntries);
    refine::fillStereoDisparityTable(table.data(), stereoInput());
    const std::vector<uint16_t> src = syntheticDisparity(width, height);
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        refine::mapDisparityToDepth(src.data(), dst.data(), src.size(), table.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_DisparityMapKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_DisparityMapZ16ConfidenceKernel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    refine::DisparityTableInput in = stereoInput();
    in.twelveBitDepth = true;
    std::vector<uint16_t> table(refine::kDisparityTableEntries);
    refine::fillStereoDisparityTable(table.data(), in);
    std::vector<uint16_t> pixelTable(refine::kDisparityTableEntries);
    refine::prepareZ16ConfidenceTable(table.data(), pixelTable.data());
    std::vector<uint16_t> src = syntheticDisparity(width, height);
    for (uint16_t& v : src) v = static_cast<uint16_t>((v << 4) | (v & 0xF));
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        refine::mapDisparityToDepth(src.data(), dst.data(), src.size(), pixelTable.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_DisparityMapZ16ConfidenceKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// Same-size sampling with a crop: the OpenNI path's per-pixel work.
void BM_DisparitySamplingKernel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<uint16_t> table(refine::kDisparityTableEntries);
    refine::fillStereoDisparityTable(table.data(), stereoInput());
    const std::vector<uint16_t> src = syntheticDisparity(width, height);
    std::vector<uint16_t> dst(src.size());
    refine::SamplingWindow window;
    window.dstWidth = width;
    window.dstHeight = height;
    window.scale = 1.0f;
    window.yCut = 8;
    for (auto _ : state) {
        refine::sampleDisparityToDepth(src.data(), width, height, dst.data(), window, table.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_DisparitySamplingKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// The hardware correction clears pixels in place; a cleared pixel costs the same on the next run.
void BM_DepthBandKernel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<uint16_t> depth = syntheticDepth(width, height, 6);
    for (auto _ : state) {
        refine::clearDepthBand(depth.data(), depth.size(), 1.0f, 1248.4, 1251.6);
        benchmark::DoNotOptimize(depth.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_DepthBandKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_TruncatedDepthKernel(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<uint16_t> depth = syntheticDepth(width, height, 6);
    for (auto _ : state) {
        refine::clearTruncatedDepth(depth.data(), depth.size(), 1.0f, 1250);
        benchmark::DoNotOptimize(depth.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, width, height);
}
BENCHMARK(BM_TruncatedDepthKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// One filter through the host: tq_filter_process on the same frame every iteration, output released.
void runThroughHost(benchmark::State& state, const char* name, const tqtest::DisparityFrameFacts& facts,
                    const std::vector<uint16_t>& pixels) {
    tqtest::FilterPtr filter = tqtest::createFilter(name);
    tqtest::FramePtr input = tqtest::makeDisparityFrame(facts, pixels);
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
    reportFrames(state, static_cast<int>(facts.width), static_cast<int>(facts.height));
}

tqtest::DisparityFrameFacts benchFacts(int width, int height, TQPixelType pixelType) {
    tqtest::DisparityFrameFacts facts;
    facts.param = tqtest::stereoParam(50.0f, 500.0, 12, 2);
    facts.width = static_cast<uint32_t>(width);
    facts.height = static_cast<uint32_t>(height);
    facts.pixelType = pixelType;
    return facts;
}

void BM_DisparityTransformHost(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    runThroughHost(state, "DisparityTransform", benchFacts(width, height, TQ_PIXEL_TYPE_DISPARITY),
                   syntheticDisparity(width, height));
}
BENCHMARK(BM_DisparityTransformHost)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_OpenNIDisparityTransformHost(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    tqtest::DisparityFrameFacts facts = benchFacts(width, height, TQ_PIXEL_TYPE_DISPARITY);
    facts.param.packMode = 1;
    runThroughHost(state, "OpenNIDisparityTransform", facts, syntheticDisparity(width, height));
}
BENCHMARK(BM_OpenNIDisparityTransformHost)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_HardwareD2DCorrectionHost(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    tqtest::DisparityFrameFacts facts = benchFacts(width, height, TQ_PIXEL_TYPE_D2D_DEPTH);
    facts.searchOffset = 20;  // artefact depth 1250
    runThroughHost(state, "HardwareD2DCorrectionFilter", facts, syntheticDepth(width, height, 6));
}
BENCHMARK(BM_HardwareD2DCorrectionHost)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tqbench
