// The raw-frame unpack kernels (compiled in: they are internal to libcodecfilter), the unpackers and the
// device corrections through the host, and LarchDepthCorrection from libcodecfilter's export. Read each
// against BM_Memcpy (two bytes per pixel: the unpacked frame) or BM_MaskMemcpy (one byte per pixel: the
// confidence mask) of the same run.
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "codec/depth_words.h"
#include "codec/larch_depth_correction.h"
#include "codec/packed_pixels.h"
#include "codec/raw_formats_reference.h"
#include "codec/run_length.h"
#include "support/host_helpers.h"
#include "support/plugin_library.h"
#include "tequra/tequra.h"

namespace tqbench {
namespace {

// Frame geometry from a benchmark's first two arguments; pixels() multiplies in size_t rather than
// int.
struct Size {
    int width;
    int height;
    size_t pixels() const { return static_cast<size_t>(width) * height; }
};

// Reads range(0) as width and range(1) as height, so every benchmark using it registers its Args
// width first.
Size sizeOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// Keeps the low `bits` bits of each sample as its raw code; with bits 10, depth 1500 becomes 1500
// & 1023 = 476. bits must stay below 32 for the shift to be defined.
std::vector<uint32_t> codesOf(const std::vector<uint16_t>& depth, unsigned bits) {
    std::vector<uint32_t> codes(depth.size());
    for (size_t i = 0; i < depth.size(); ++i) codes[i] = depth[i] & ((1u << bits) - 1);
    return codes;
}

// The stream of a depth-like image at the bit depth.
std::vector<uint8_t> packedFrame(Size size, unsigned bits) {
    // Seed 11 gives every bit depth the same image, so the packed benchmarks differ only in bits
    // and map.
    return rawref::packStream(codesOf(syntheticDepth(size.width, size.height, 11), bits), bits);
}

// The run-length stream of a depth-like image: with the synthetic depth's pixel noise (short records,
// the decoder's worst case), or of the same surfaces without it (long runs in the high-bit plane).
std::vector<uint8_t> runLengthFrame(Size size, bool noisy) {
    // The noisy stream keeps seed 12's 14-bit codes, holes and noise included.
    std::vector<uint32_t> codes = codesOf(syntheticDepth(size.width, size.height, 12), 14);
    if (!noisy) {
        for (size_t i = 0; i < codes.size(); ++i) {
            const size_t x = i % static_cast<size_t>(size.width);
            const size_t y = i / static_cast<size_t>(size.width);
            // The plane formula of syntheticDepth without noise or holes, so neighbouring codes
            // change by a few units and runs grow long.
            codes[i] = static_cast<uint32_t>(800 + (x * 3 + y * 5) % 3000);
        }
    }
    std::vector<uint8_t> records = rawref::encodeRecords(
        rawref::planarOf(codes, static_cast<size_t>(size.width), static_cast<size_t>(size.height)));
    // The record stream is padded to a whole number of two-byte words before swapWords; the
    // decoder is given the padded length.
    if (records.size() % 2 != 0) records.push_back(0);
    return rawref::swapWords(records);
}

void BM_MaskMemcpy(benchmark::State& state) {
    const Size size = sizeOf(state);
    // A constant fill; memcpy's cost does not depend on the bytes.
    const std::vector<uint8_t> src(size.pixels(), 7);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        // DoNotOptimize and ClobberMemory keep the compiler from dropping the copy as unused.
        benchmark::ClobberMemory();
    }
    reportFrames(state, size.width, size.height);
}
BENCHMARK(BM_MaskMemcpy)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// Packed stream of range(2) bits through a map: 0 plain, 1 full-scale 12-bit (x16), 2 table.
void BM_UnpackPacked(benchmark::State& state) {
    const Size size = sizeOf(state);
    const unsigned bits = static_cast<unsigned>(state.range(2));
    const std::vector<uint8_t> src = packedFrame(size, bits);
    std::vector<uint16_t> table(codec::kRawCodeCount);
    // One entry per raw code, each i * 8 / 5 in integer arithmetic; code 1000 maps to 1600.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i * 8 / 5);
    const codec::CodeMap maps[] = {codec::CodeMap::plain(), codec::CodeMap::fullScale(4),
                                   codec::CodeMap::lookup(table.data())};
    // range(3) indexes maps directly, so it must be 0, 1 or 2.
    const codec::CodeMap map = maps[state.range(3)];
    std::vector<uint16_t> dst(size.pixels());
    for (auto _ : state) {
        // The packed stream and map are built outside the loop, so each iteration times only the
        // unpack.
        codec::unpackPackedPixels(bits, src.data(), src.size(), dst.data(), dst.size(), map);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, size.width, size.height);
    // Called after reportFrames, this SetLabel replaces the plain size label with one that also
    // names the instruction set.
    reportVectorPath(state, size.width, size.height);
}
BENCHMARK(BM_UnpackPacked)
    ->ArgNames({"w", "h", "bits", "map"})
    ->Args({1280, 800, 10, 0})
    ->Args({1280, 800, 11, 0})
    ->Args({1280, 800, 12, 0})
    ->Args({1280, 800, 12, 1})
    ->Args({1280, 800, 14, 0})
    ->Args({1280, 800, 14, 2})
    ->Args({1280, 800, 12, 2})
    ->Unit(benchmark::kMicrosecond);

// The run-length path: records of the swapped stream decoded to planes, planes combined. range(2): 1 for
// the noisy stream, 0 for the smooth one.
void BM_UnpackRunLength(benchmark::State& state) {
    const Size size = sizeOf(state);
    const std::vector<uint8_t> src = runLengthFrame(size, state.range(2) != 0);
    // The planar buffer is sized once from the geometry and reused by every iteration.
    std::vector<uint8_t> planar(codec::planarImageSize(size.width, size.height));
    std::vector<uint16_t> dst(size.pixels());
    for (auto _ : state) {
        // Decoding and combining are timed together. ok is only kept from being optimized away, so
        // a false result does not stop the run.
        const bool ok = codec::rleUnpackSwapped(src.data(), src.size(), planar.data(), planar.size());
        codec::combine14BitPixel(planar.data(), size.width, size.height, dst.data());
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Reports the encoded length, so the noisy and smooth streams can be compared by input size as
    // well as time.
    state.counters["stream bytes"] = static_cast<double>(src.size());
    reportFrames(state, size.width, size.height);
}
BENCHMARK(BM_UnpackRunLength)
    ->ArgNames({"w", "h", "noisy"})
    ->Args({1280, 800, 1})
    ->Args({1280, 800, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_UnpackTenBitWords(benchmark::State& state) {
    const Size size = sizeOf(state);
    const std::vector<uint16_t> src = syntheticDepth(size.width, size.height, 13);
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        // Reads a 16-bit frame and writes a frame of the same size, timed against BM_Memcpy.
        codec::leftAlignY16_10Bit(src.data(), dst.data(), size.width, size.height);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, size.width, size.height);
}
BENCHMARK(BM_UnpackTenBitWords)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_PixelOffsetFixKernel(benchmark::State& state) {
    const Size size = sizeOf(state);
    const std::vector<uint16_t> src = syntheticDepth(size.width, size.height, 14);
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        // Takes a count of samples rather than a width and height.
        codec::dropPixelOffsetBits(src.data(), dst.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, size.width, size.height);
}
BENCHMARK(BM_PixelOffsetFixKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_ConfidenceMaskKernel(benchmark::State& state) {
    const Size size = sizeOf(state);
    const std::vector<uint16_t> src = syntheticDepth(size.width, size.height, 15);
    std::vector<uint8_t> mask(src.size());
    for (auto _ : state) {
        // The only output is the one-byte-per-pixel mask, so this one is read against
        // BM_MaskMemcpy.
        codec::markConfidentDepth(src.data(), src.size(), 3000, mask.data());
        benchmark::DoNotOptimize(mask.data());
        benchmark::ClobberMemory();
    }
    reportFrames(state, size.width, size.height);
}
BENCHMARK(BM_ConfidenceMaskKernel)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// A frame of the format and facts, with `bytes` as its data.
tqtest::FramePtr rawFrame(TQFormat format, Size size, const std::vector<uint8_t>& bytes, TQPixelType pixelType,
                          float scale) {
    // One slot serves every host call below; it is checked only once, at the end, so a failure
    // does not stop the later calls.
    tqtest::ErrorSlot error;
    tqtest::ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, format, static_cast<uint32_t>(size.width),
                                                              static_cast<uint32_t>(size.height), 30, error.out()));
    // A null profile gives a null frame without a further host call.
    tqtest::FramePtr frame(profile ? tq_create_frame_from_stream_profile(profile.get(), error.out()) : nullptr);
    if (!frame) return nullptr;
    tq_video_frame_set_pixel_type(frame.get(), pixelType, error.out());
    tq_depth_frame_set_value_scale(frame.get(), scale, error.out());
    tq_frame_update_data(frame.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), error.out());
    // Null when any of the calls left an error in the slot.
    return error ? nullptr : std::move(frame);
}

std::vector<uint8_t> bytesOf(const std::vector<uint16_t>& words) {
    // The words' bytes in host order, two per pixel, as the TQ_FORMAT_Y16 frames take them.
    std::vector<uint8_t> bytes(words.size() * 2);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// tq_filter_process over the frames in turn, output released. Alternating frames of two scales make
// AlderFrameUnpacker rebuild its table every frame.
void runFilter(benchmark::State& state, const char* name, const std::vector<tqtest::FramePtr>& frames) {
    const Size size = sizeOf(state);
    tqtest::FilterPtr filter = tqtest::createFilter(name);
    // Only the first and last frames are checked; for the one or two frames these benchmarks pass,
    // that covers every one.
    if (!filter || frames.empty() || !frames.front() || !frames.back()) {
        state.SkipWithError("the host did not load libcodecfilter or refused the frame");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        tqtest::ErrorSlot error;
        tqtest::FramePtr output(tq_filter_process(filter.get(), frames[next].get(), &error));
        if (!output) {
            // The first failing call stops the run, with the host's message when the slot holds
            // one.
            state.SkipWithError(error ? error.message().c_str() : "no frame");
            break;
        }
        benchmark::DoNotOptimize(output.get());
        // Cycles through the frames; with two frames, consecutive calls alternate between them.
        next = (next + 1) % frames.size();
    }
    // Runs even after a skipped iteration, so the counters are set either way.
    reportFrames(state, size.width, size.height);
}

void BM_FrameUnpackerHost12Bit(benchmark::State& state) {
    const Size size = sizeOf(state);
    std::vector<tqtest::FramePtr> frames;
    // A single packed 12-bit frame, sent again on every call.
    frames.push_back(rawFrame(TQ_FORMAT_Y12, size, packedFrame(size, 12), TQ_PIXEL_TYPE_TOF_DEPTH, 1.0f));
    runFilter(state, "FrameUnpacker", frames);
}
BENCHMARK(BM_FrameUnpackerHost12Bit)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// range(2): 0 the same scale every frame (the table is kept), 1 two scales in turn (rebuilt every frame).
void BM_AlderFrameUnpackerHost14Bit(benchmark::State& state) {
    const Size size = sizeOf(state);
    const std::vector<uint8_t> bytes = packedFrame(size, 14);
    std::vector<tqtest::FramePtr> frames;
    frames.push_back(rawFrame(TQ_FORMAT_Y14, size, bytes, TQ_PIXEL_TYPE_D2D_DEPTH, 1.0f));
    // Both frames share one byte buffer and differ only in scale, 1.0 against 3.0.
    // AlderFrameUnpacker keeps its table while format and scale hold within 1e-6, so with rescale
    // 0 only the first call builds the table, and with rescale 1 every call rebuilds it.
    if (state.range(2) == 1) frames.push_back(rawFrame(TQ_FORMAT_Y14, size, bytes, TQ_PIXEL_TYPE_D2D_DEPTH, 3.0f));
    runFilter(state, "AlderFrameUnpacker", frames);
}
BENCHMARK(BM_AlderFrameUnpackerHost14Bit)
    ->ArgNames({"w", "h", "rescale"})
    ->Args({1280, 800, 0})
    ->Args({1280, 800, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_FirPixelOffsetFixHost(benchmark::State& state) {
    const Size size = sizeOf(state);
    std::vector<tqtest::FramePtr> frames;
    // The unpacked 16-bit frame, as bytes.
    frames.push_back(rawFrame(TQ_FORMAT_Y16, size, bytesOf(syntheticDepth(size.width, size.height, 16)),
                              TQ_PIXEL_TYPE_D2D_DEPTH, 1.0f));
    runFilter(state, "FirPixelOffsetFix", frames);
}
BENCHMARK(BM_FirPixelOffsetFixHost)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

void BM_ConfidenceEstimatorHost(benchmark::State& state) {
    const Size size = sizeOf(state);
    std::vector<tqtest::FramePtr> frames;
    frames.push_back(rawFrame(TQ_FORMAT_Y16, size, bytesOf(syntheticDepth(size.width, size.height, 17)),
                              TQ_PIXEL_TYPE_D2D_DEPTH, 0.05f));
    runFilter(state, "ConfidenceEstimator", frames);
}
BENCHMARK(BM_ConfidenceEstimatorHost)->Args({1280, 800})->Unit(benchmark::kMicrosecond);

// LarchDepthCorrection made and destroyed through libcodecfilter's exported constructor and destructor.
// The library is loaded as the host loads plug-ins, not linked: linked, its exports would stand in for the
// host's functions of the same names.
class LarchInstance {
public:
    LarchInstance() {
        // The function-local static opens the library once per process and keeps it loaded; each
        // instance looks its two symbols up again.
        static tqtest::PluginLibrary lib("libcodecfilter.so");
        construct_ = lib.symbol<Construct>("_ZN5codec20LarchDepthCorrectionC1Ej");
        destroy_ = lib.symbol<Destroy>("_ZN5codec20LarchDepthCorrectionD1Ev");
    }
    // False when the library or either symbol could not be found; make and destroy need both.
    bool available() const { return construct_ != nullptr && destroy_ != nullptr; }
    codec::LarchDepthCorrection* make(uint32_t seed) {
        // Constructs in place into storage_, so make and destroy must alternate, with one object
        // living at a time.
        construct_(storage_, seed);
        return reinterpret_cast<codec::LarchDepthCorrection*>(storage_);
    }
    // Runs the destructor in place and leaves storage_ free for the next make.
    void destroy() { destroy_(storage_); }

private:
    using Construct = void (*)(void*, uint32_t);
    using Destroy = void (*)(void*);
    Construct construct_ = nullptr;
    Destroy destroy_ = nullptr;
    // Sized and aligned from this program's header for the type, so the library's constructor
    // writes into memory laid out for it.
    alignas(codec::LarchDepthCorrection) unsigned char storage_[sizeof(codec::LarchDepthCorrection)];
};

// Drawing the 2,048,000-entry noise table: the whole cost of making the filter.
void BM_LarchDepthCorrectionConstruction(benchmark::State& state) {
    LarchInstance instance;
    if (!instance.available()) {
        state.SkipWithError("libcodecfilter.so or LarchDepthCorrection not found");
        return;
    }
    for (auto _ : state) {
        codec::LarchDepthCorrection* correction = instance.make(7u);
        // Keeping the noise table's address alive stops the construction from being optimized
        // away.
        benchmark::DoNotOptimize(correction->noiseTable());
        // Each iteration both constructs and destroys, so both costs are in the time.
        instance.destroy();
    }
}
BENCHMARK(BM_LarchDepthCorrectionConstruction)->Unit(benchmark::kMillisecond);

void BM_LarchDepthCorrectionFrame(benchmark::State& state) {
    // The geometry comes from the class's constants, not from benchmark arguments; this benchmark
    // registers none.
    const Size size{static_cast<int>(codec::LarchDepthCorrection::kWidth),
                    static_cast<int>(codec::LarchDepthCorrection::kHeight)};
    LarchInstance instance;
    tqtest::FramePtr frame = rawFrame(TQ_FORMAT_Y16, size, bytesOf(syntheticDepth(size.width, size.height, 18)),
                                      TQ_PIXEL_TYPE_D2D_DEPTH, 1.0f);
    if (!instance.available() || !frame) {
        state.SkipWithError("libcodecfilter.so or LarchDepthCorrection not found");
        return;
    }
    // Made once before the loop, so only filter_process is timed.
    codec::LarchDepthCorrection* correction = instance.make(7u);
    for (auto _ : state) {
        tqtest::ErrorSlot error;
        // Called directly on the object built by the library's constructor, not through the host's
        // filter lookup.
        tqtest::FramePtr output(correction->filter_process(frame.get(), &error));
        if (!output) {
            state.SkipWithError("no frame");
            break;
        }
        benchmark::DoNotOptimize(output.get());
    }
    // Destroyed after the loop, whether the run finished or was skipped.
    instance.destroy();
    reportFrames(state, size.width, size.height);
}
BENCHMARK(BM_LarchDepthCorrectionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tqbench
