// The RVL codec family on real depth: compressed size, encode and decode time of RVL, TC-RVL (threshold 9),
// both four-band packet codecs and the device packet codec, beside memcpy of the same bytes and beside the
// paper's own RVL coder. Times are wall-clock: the packet codecs spread a frame over threads.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/bench_support.h"
#include "codec/multi_thread_rvl.h"
#include "codec/rvl_codec.h"
#include "codec/rvl_neon_codec.h"
#include "codec/tc_rvl_codec.h"
#include "reference/rvl_reference.h"
#include "tools/tqdepth/image_io.h"

namespace tqbench {
namespace {

// Set on the single-frame TC-RVL coder and on the MTTCRvl packet codec, so both code at the same
// threshold.
constexpr int kThreshold = 9;
// Appended to TQ_DATA_DIR when the frame is read.
constexpr const char* kRealFrame = "/depth/kinect1_7scenes_redkitchen_seq/frame-000150.depth.png";

// A recorded 640x480 Kinect frame (millimetres), resampled to the asked size by nearest neighbour; the
// synthetic frame when the recording is not there.
std::vector<uint16_t> depthFrame(int width, int height, std::string& source) {
    // Read once per process. A missing or unreadable file gives an empty DepthImage instead of an
    // exception, and the check below then falls back to synthetic depth.
    static const tqdepth::DepthImage real = [] {
        try {
            return tqdepth::readDepthImage(std::string(TQ_DATA_DIR) + kRealFrame);
        } catch (const std::exception&) {
            return tqdepth::DepthImage{};
        }
    }();
    if (real.pixels.empty()) {
        source = "synthetic";
        return syntheticDepth(width, height, 7);
    }
    // The label that report attaches to every result, so a figure from the synthetic fallback can
    // be told apart from one on the recording.
    source = width == real.width && height == real.height ? "recorded" : "recorded, resampled";
    std::vector<uint16_t> frame(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Nearest neighbour in int arithmetic. For 1280x800 from 640x480, x = 1279 maps to
            // 1279 * 640 / 1280 = 639 and y = 799 to 479, so the index stays inside the recording.
            frame[static_cast<size_t>(y) * width + x] = real.at(x * real.width / width, y * real.height / height);
        }
    }
    return frame;
}

struct Frame {
    int width;
    int height;
    std::vector<uint16_t> pixels;
    std::string source;
    // The coders take the frame as raw bytes: each pixel's two bytes in memory order, 2 bytes per
    // pixel, so 1280x800 gives 2,048,000 bytes.
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(pixels.data()); }
    int byteCount() const { return static_cast<int>(pixels.size() * 2); }
};

// Width and height come from the first two Args of the registration.
Frame frameFor(benchmark::State& state) {
    Frame f;
    f.width = static_cast<int>(state.range(0));
    f.height = static_cast<int>(state.range(1));
    f.pixels = depthFrame(f.width, f.height, f.source);
    return f;
}

// The ratio is raw bytes over compressed bytes. For example, 640x480 is 614,400 bytes, and 204,800
// compressed bytes gives a ratio of 3.
void report(benchmark::State& state, const Frame& f, size_t compressed) {
    reportFrames(state, f.width, f.height);
    state.counters["compressed"] = static_cast<double>(compressed);
    state.counters["ratio"] = static_cast<double>(f.byteCount()) / static_cast<double>(compressed);
    state.SetLabel(std::to_string(f.width) + "x" + std::to_string(f.height) + " " + f.source);
}

// Reports the raw size as the compressed size, so its ratio is always 1.
void BM_CodecMemcpy(benchmark::State& state) {
    const Frame f = frameFor(state);
    std::vector<uint16_t> dst(f.pixels.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), f.pixels.data(), f.pixels.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    report(state, f, static_cast<size_t>(f.byteCount()));
}

// The coders compared: each encodes into a buffer of its worst case and decodes a frame.
template <class Coder>
void encodeLoop(benchmark::State& state, Coder& coder, const Frame& f, size_t capacity) {
    // Capacity is the caller's worst case for this coder. If it is too small, compressBuffer's
    // result is what decides whether the run fails.
    std::vector<unsigned char> out(capacity);
    int n = 0;
    for (auto _ : state) {
        n = coder.compressBuffer(f.bytes(), f.byteCount(), out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Only the last iteration's result is checked, after the timed loop, so a failing coder is
    // timed in full before the run is marked as an error.
    if (n <= 0) {
        state.SkipWithError("compression failed");
        return;
    }
    report(state, f, static_cast<size_t>(n));
}

// Compresses once, untimed, so only decompressBuffer is timed. The run counts as good only if the
// last decode returned exactly the raw byte count.
template <class Coder>
void decodeLoop(benchmark::State& state, Coder& coder, const Frame& f, size_t capacity) {
    std::vector<unsigned char> packed(capacity);
    const int n = coder.compressBuffer(f.bytes(), f.byteCount(), packed.data(), static_cast<int>(packed.size()));
    std::vector<unsigned char> out(static_cast<size_t>(f.byteCount()));
    int decoded = 0;
    for (auto _ : state) {
        decoded = coder.decompressBuffer(packed.data(), n, out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (n <= 0 || decoded != f.byteCount()) {
        state.SkipWithError("decompression failed");
        return;
    }
    report(state, f, static_cast<size_t>(n));
}

// Runs the library coder and the reference coder once, untimed, and times nothing unless the two
// give the same length and bytes. The reference is given the pixel count, not the byte count, and
// reads the pixels as int16.
void BM_RvlEncode(benchmark::State& state) {
    const Frame f = frameFor(state);
    codec::RvlCompression coder(f.width, f.height, 2);
    // The stream must be the paper's, byte for byte, for the times to be comparable.
    std::vector<unsigned char> ours(codec::RvlCompression::maxCompressedSize(f.pixels.size()));
    std::vector<unsigned char> theirs(ours.size());
    const int a = coder.compressBuffer(f.bytes(), f.byteCount(), ours.data(), static_cast<int>(ours.size()));
    tqtest::ReferenceRvl reference;
    const int b = reference.compress(reinterpret_cast<const int16_t*>(f.pixels.data()), theirs.data(),
                                     static_cast<int>(f.pixels.size()));
    if (a != b || std::memcmp(ours.data(), theirs.data(), static_cast<size_t>(a)) != 0) {
        state.SkipWithError("stream differs from the paper's coder");
        return;
    }
    encodeLoop(state, coder, f, ours.size());
}

void BM_RvlDecode(benchmark::State& state) {
    const Frame f = frameFor(state);
    codec::RvlCompression coder(f.width, f.height, 2);
    decodeLoop(state, coder, f, codec::RvlCompression::maxCompressedSize(f.pixels.size()));
}

// The paper's coder on the same frame, as the library's RVL must keep up with it.
void BM_ReferenceRvlEncode(benchmark::State& state) {
    // Its result n is reported without a check. The output buffer borrows the library RVL's
    // worst-case size.
    const Frame f = frameFor(state);
    tqtest::ReferenceRvl reference;
    std::vector<unsigned char> out(codec::RvlCompression::maxCompressedSize(f.pixels.size()));
    int n = 0;
    for (auto _ : state) {
        n = reference.compress(reinterpret_cast<const int16_t*>(f.pixels.data()), out.data(),
                               static_cast<int>(f.pixels.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, f, static_cast<size_t>(n));
}

// Decompresses into int16 pixels and ignores decompress's result. Only the size from the one
// untimed compress is reported.
void BM_ReferenceRvlDecode(benchmark::State& state) {
    const Frame f = frameFor(state);
    tqtest::ReferenceRvl reference;
    std::vector<unsigned char> packed(codec::RvlCompression::maxCompressedSize(f.pixels.size()));
    const int n = reference.compress(reinterpret_cast<const int16_t*>(f.pixels.data()), packed.data(),
                                     static_cast<int>(f.pixels.size()));
    std::vector<int16_t> out(f.pixels.size());
    for (auto _ : state) {
        reference.decompress(packed.data(), out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, f, static_cast<size_t>(n));
}

// The threshold is set before any coding. The decode benchmark compresses with the same configured
// coder, so both directions use the same threshold.
void BM_TcRvlEncode(benchmark::State& state) {
    const Frame f = frameFor(state);
    codec::TCRvlCompression coder(f.width, f.height, 2);
    coder.set_threshold(kThreshold);
    encodeLoop(state, coder, f, codec::TCRvlCompression::maxCompressedSize(f.pixels.size()));
}

void BM_TcRvlDecode(benchmark::State& state) {
    const Frame f = frameFor(state);
    codec::TCRvlCompression coder(f.width, f.height, 2);
    coder.set_threshold(kThreshold);
    decodeLoop(state, coder, f, codec::TCRvlCompression::maxCompressedSize(f.pixels.size()));
}

// A packet codec for the frame (TC-RVL at the compared threshold) measured one way, into or out of a
// buffer of its largest packet.
enum class Way { Encode, Decode };

// Only MTTCRvlCompression gets a threshold. The if constexpr means the other packet codecs need no
// setThreshold member to compile. Both ways size the buffer with the codec's maxPacketSize.
template <class Codec>
void packetLoop(benchmark::State& state, Way way) {
    const Frame f = frameFor(state);
    Codec coder(f.width, f.height, 2);
    if constexpr (std::is_same_v<Codec, codec::MTTCRvlCompression>) {
        coder.setThreshold(kThreshold);
    }
    if (way == Way::Encode) {
        encodeLoop(state, coder, f, coder.maxPacketSize());
    } else {
        decodeLoop(state, coder, f, coder.maxPacketSize());
    }
}

void BM_MtRvlEncode(benchmark::State& state) {
    packetLoop<codec::MTRvlCompression>(state, Way::Encode);
}

void BM_MtRvlDecode(benchmark::State& state) {
    packetLoop<codec::MTRvlCompression>(state, Way::Decode);
}

void BM_MtTcRvlEncode(benchmark::State& state) {
    packetLoop<codec::MTTCRvlCompression>(state, Way::Encode);
}

void BM_MtTcRvlDecode(benchmark::State& state) {
    packetLoop<codec::MTTCRvlCompression>(state, Way::Decode);
}

void BM_RvlNeonEncode(benchmark::State& state) {
    packetLoop<codec::RvlNeonCompression>(state, Way::Encode);
}

void BM_RvlNeonDecode(benchmark::State& state) {
    packetLoop<codec::RvlNeonCompression>(state, Way::Decode);
}

// Registers every codec at 640x480 and 1280x800. UseRealTime makes the reported time wall-clock,
// so work a codec hands to other threads is counted.
#define RVL_BENCH(name) \
    BENCHMARK(name)->Args({640, 480})->Args({1280, 800})->Unit(benchmark::kMicrosecond)->UseRealTime()

RVL_BENCH(BM_CodecMemcpy);
RVL_BENCH(BM_RvlEncode);
RVL_BENCH(BM_ReferenceRvlEncode);
RVL_BENCH(BM_RvlDecode);
RVL_BENCH(BM_ReferenceRvlDecode);
RVL_BENCH(BM_TcRvlEncode);
RVL_BENCH(BM_TcRvlDecode);
RVL_BENCH(BM_MtRvlEncode);
RVL_BENCH(BM_MtRvlDecode);
RVL_BENCH(BM_MtTcRvlEncode);
RVL_BENCH(BM_MtTcRvlDecode);
RVL_BENCH(BM_RvlNeonEncode);
RVL_BENCH(BM_RvlNeonDecode);

}  // namespace
}  // namespace tqbench
