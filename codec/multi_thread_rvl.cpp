#include "codec/multi_thread_rvl.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>
#include <type_traits>

#include "codec/rvl_codec.h"
#include "codec/rvl_packet.h"
#include "codec/tc_rvl_codec.h"

namespace codec {

namespace {

using packet::Band;
using packet::kBands;
using packet::kHeaderBytes;

// What one packet call works with: the codec's geometry, checked once.
struct Geometry {
    size_t width;
    size_t height;
    size_t bytesPerPixel;
    size_t frameBytes;
};

// False when the geometry cannot be written to the header's 16-bit fields or its frame does not fit the
// int byte counts of the interface.
bool checkGeometry(int width, int height, int bytesPerPixel, Geometry& g) {
    if (width < 0 || height < 0 || bytesPerPixel <= 0 || width > packet::kMaxSide || height > packet::kMaxSide ||
        bytesPerPixel > packet::kMaxSide) {
        return false;
    }
    g.width = static_cast<size_t>(width);
    g.height = static_cast<size_t>(height);
    g.bytesPerPixel = static_cast<size_t>(bytesPerPixel);
    g.frameBytes = g.width * g.height * g.bytesPerPixel;
    return g.frameBytes <= INT_MAX && 2 * g.width * g.height <= INT_MAX;
}

// Runs job(k) for the four bands, one worker per processor core up to four: the calling thread and at
// most three threads started for the call and joined before it returns. Starting a thread costs more
// than coding a band on a machine with fewer cores than bands, so no more threads run than cores can
// take. Workers deal the bands out among themselves, each taking the next one not yet taken: bands
// differ in how long they take, and a started thread begins late, so fixed shares would leave one core
// idle while the other still codes. A thread that cannot start is reported and the others code its
// share; the result is the same either way.
template <class Job>
void runBands(Job&& job) {
    const unsigned cores = std::thread::hardware_concurrency();
    const int workers = cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kBands));
    std::array<std::thread, kBands> threads;
    std::array<bool, kBands> started{};
    std::atomic<int> next{0};
    auto runWorker = [&job, &next] {
        for (int k = next.fetch_add(1); k < kBands; k = next.fetch_add(1)) {
            job(k);
        }
    };
    for (int j = 1; j < workers; ++j) {
        try {
            threads[j] = std::thread(runWorker);
            started[j] = true;
        } catch (const std::exception&) {
            std::printf("Error: could not start a band thread; its bands run on the calling thread\n");
        }
    }
    runWorker();
    for (int j = 1; j < workers; ++j) {
        if (started[j]) {
            threads[j].join();
        }
    }
}

// The worst-case stream of every band, back to back.
std::array<size_t, kBands + 1> scratchRegions(const std::array<Band, kBands>& bands) {
    std::array<size_t, kBands + 1> offsets{};
    for (int k = 0; k < kBands; ++k) {
        offsets[k + 1] = offsets[k] + RvlCompression::maxCompressedSize(bands[k].pixels);
    }
    return offsets;
}

size_t maxPacketFor(int width, int height, int bytesPerPixel) {
    Geometry g{};
    if (!checkGeometry(width, height, bytesPerPixel, g)) {
        return 0;
    }
    return kHeaderBytes + scratchRegions(packet::splitBands(g.width, g.height, g.bytesPerPixel))[kBands];
}

void writeHeader(unsigned char* header, uint16_t algorithm, const Geometry& g, uint32_t threshold,
                 const uint32_t (&sizes)[kBands], uint32_t version) {
    // Bytes the header does not define are zero, so equal frames give equal packets.
    std::memset(header, 0, kHeaderBytes);
    uint64_t sum = 0;
    for (uint32_t s : sizes) {
        sum += s;
    }
    const float ratio = sum == 0 ? 0.0f
                                 : static_cast<float>(g.bytesPerPixel) * static_cast<float>(g.height * g.width) /
                                       static_cast<float>(sum);
    packet::write32(header + packet::kMagicOffset, packet::kMagic);
    packet::write32(header + packet::kVersionOffset, version);
    packet::write16(header + packet::kAlgorithmOffset, algorithm);
    packet::write16(header + packet::kWidthOffset, static_cast<uint16_t>(g.width));
    packet::write16(header + packet::kHeightOffset, static_cast<uint16_t>(g.height));
    packet::write16(header + packet::kBytesPerPixelOffset, static_cast<uint16_t>(g.bytesPerPixel));
    packet::writeFloat(header + packet::kRatioOffset, ratio);
    packet::write32(header + packet::kThresholdOffset, threshold);
    for (int k = 0; k < kBands; ++k) {
        packet::write32(header + packet::kBandSizesOffset + 4 * k, sizes[k]);
    }
}

// Compresses the four bands with coders made by makeCoder() into the scratch, then writes the packet.
template <class MakeCoder>
int compressPacket(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes,
                   const Geometry& g, uint16_t algorithm, uint32_t threshold, uint32_t version,
                   std::vector<unsigned char>& scratch, uint32_t (&sizes)[kBands], MakeCoder&& makeCoder) {
    if (inputBytes < 0 || static_cast<size_t>(inputBytes) < g.frameBytes || outputBytes < 0 || output == nullptr ||
        (g.frameBytes > 0 && input == nullptr)) {
        return kCodecError;
    }
    const std::array<Band, kBands> bands = packet::splitBands(g.width, g.height, g.bytesPerPixel);
    const std::array<size_t, kBands + 1> regions = scratchRegions(bands);
    if (scratch.size() < regions[kBands]) {
        scratch.resize(regions[kBands]);
    }
    std::array<int, kBands> results{};
    int encoded[kBands] = {};
    auto coders = std::array{makeCoder(), makeCoder(), makeCoder(), makeCoder()};
    runBands([&](int k) {
        results[k] = coders[k].mcompressBuffer(input + bands[k].byteOffset, static_cast<int>(bands[k].bytes),
                                               scratch.data() + regions[k],
                                               static_cast<int>(regions[k + 1] - regions[k]), encoded[k]);
    });
    size_t total = kHeaderBytes;
    for (int k = 0; k < kBands; ++k) {
        if (results[k] < 0) {
            return kCodecError;
        }
        sizes[k] = static_cast<uint32_t>(encoded[k]);
        total += sizes[k];
    }
    if (total > static_cast<size_t>(outputBytes)) {
        return kCodecError;
    }
    writeHeader(output, algorithm, g, threshold, sizes, version);
    unsigned char* cursor = output + kHeaderBytes;
    for (int k = 0; k < kBands; ++k) {
        // An empty band leaves the scratch unsized, so there is nothing (and no pointer) to copy from.
        if (sizes[k] > 0) {
            std::memcpy(cursor, scratch.data() + regions[k], sizes[k]);
        }
        cursor += sizes[k];
    }
    return static_cast<int>(total);
}

template <class MakeCoder>
int decompressPacket(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes,
                     const Geometry& g, uint16_t algorithm, uint32_t (&sizes)[kBands], uint32_t (&decoded)[kBands],
                     MakeCoder&& makeCoder) {
    if (input == nullptr || inputBytes < static_cast<int>(kHeaderBytes) || outputBytes < 0 ||
        (g.frameBytes > 0 && output == nullptr)) {
        return kCodecError;
    }
    // The bands write two bytes per pixel at offsets of bytesPerPixel per pixel; fewer than two would
    // make them overlap.
    if (g.bytesPerPixel < 2 || packet::read16(input + packet::kAlgorithmOffset) != algorithm ||
        packet::read16(input + packet::kWidthOffset) != g.width ||
        packet::read16(input + packet::kHeightOffset) != g.height ||
        packet::read16(input + packet::kBytesPerPixelOffset) != g.bytesPerPixel) {
        return kCodecError;
    }
    std::array<size_t, kBands> starts{};
    uint64_t cursor = kHeaderBytes;
    for (int k = 0; k < kBands; ++k) {
        sizes[k] = packet::read32(input + packet::kBandSizesOffset + 4 * k);
        starts[k] = static_cast<size_t>(cursor);
        cursor += sizes[k];
    }
    if (cursor > static_cast<uint64_t>(inputBytes)) {
        return kCodecError;
    }
    const std::array<Band, kBands> bands = packet::splitBands(g.width, g.height, g.bytesPerPixel);
    for (const Band& band : bands) {
        if (band.byteOffset + 2 * band.pixels > static_cast<size_t>(outputBytes)) {
            return kCodecError;
        }
    }
    std::array<int, kBands> results{};
    int produced[kBands] = {};
    auto coders = std::array{makeCoder(), makeCoder(), makeCoder(), makeCoder()};
    runBands([&](int k) {
        results[k] = coders[k].mdecompressBuffer(input + starts[k], static_cast<int>(sizes[k]),
                                                 static_cast<int>(bands[k].pixels), output + bands[k].byteOffset,
                                                 outputBytes - static_cast<int>(bands[k].byteOffset), produced[k]);
    });
    int total = 0;
    for (int k = 0; k < kBands; ++k) {
        if (results[k] < 0) {
            return kCodecError;
        }
        decoded[k] = static_cast<uint32_t>(produced[k]);
        total += produced[k];
    }
    return total;
}

// The header fields and version line that tell the two packet kinds apart.
template <class BandCoder>
struct PacketKind;

template <>
struct PacketKind<RvlCompression> {
    static constexpr uint16_t kAlgorithm = packet::kAlgorithmRvl;
    static constexpr const char* kVersionPrefix = "Multi thread RVL compression";
};

template <>
struct PacketKind<TCRvlCompression> {
    static constexpr uint16_t kAlgorithm = packet::kAlgorithmTcRvl;
    static constexpr const char* kVersionPrefix = "Multi thread TCRVL compression";
};

}  // namespace

template <class BandCoder>
MultiThreadRvl<BandCoder>::MultiThreadRvl(int width, int height, int bytesPerPixel, int threshold)
    : width(width), height(height), bytesPerPixel(bytesPerPixel), threshold(threshold), version(packet::kVersion) {}

template <class BandCoder>
BandCoder MultiThreadRvl<BandCoder>::makeCoder() const {
    BandCoder coder(width, height, bytesPerPixel);
    if constexpr (std::is_same_v<BandCoder, TCRvlCompression>) {
        coder.set_threshold(threshold);
    }
    return coder;
}

template <class BandCoder>
int MultiThreadRvl<BandCoder>::compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                              int outputBytes) {
    Geometry g{};
    if (!checkGeometry(width, height, bytesPerPixel, g)) {
        return kCodecError;
    }
    return compressPacket(input, inputBytes, output, outputBytes, g, PacketKind<BandCoder>::kAlgorithm,
                          static_cast<uint32_t>(threshold), version, scratch, encodedSizes,
                          [&] { return makeCoder(); });
}

template <class BandCoder>
int MultiThreadRvl<BandCoder>::decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                                int outputBytes) {
    Geometry g{};
    if (!checkGeometry(width, height, bytesPerPixel, g)) {
        return kCodecError;
    }
    return decompressPacket(input, inputBytes, output, outputBytes, g, PacketKind<BandCoder>::kAlgorithm, encodedSizes,
                            decodedSizes, [&] { return makeCoder(); });
}

template <class BandCoder>
void MultiThreadRvl<BandCoder>::WriteInfo_LE(unsigned char* header) const {
    Geometry g{static_cast<size_t>(width), static_cast<size_t>(height), static_cast<size_t>(bytesPerPixel), 0};
    writeHeader(header, PacketKind<BandCoder>::kAlgorithm, g, static_cast<uint32_t>(threshold), encodedSizes, version);
}

template <class BandCoder>
void MultiThreadRvl<BandCoder>::ReadInfo_LE(const unsigned char* header) {
    for (int k = 0; k < kBands; ++k) {
        encodedSizes[k] = packet::read32(header + packet::kBandSizesOffset + 4 * k);
    }
}

template <class BandCoder>
void MultiThreadRvl<BandCoder>::getVersion() const {
    packet::printVersion(PacketKind<BandCoder>::kVersionPrefix, version);
}

template <class BandCoder>
size_t MultiThreadRvl<BandCoder>::maxPacketSize() const {
    return maxPacketFor(width, height, bytesPerPixel);
}

static_assert(MultiThreadRvl<RvlCompression>::kBandCount == kBands, "the codec's bands are the packet's bands");

template class MultiThreadRvl<RvlCompression>;
template class MultiThreadRvl<TCRvlCompression>;

MTRvlCompression::MTRvlCompression(int width, int height, int bytesPerPixel)
    : MultiThreadRvl(width, height, bytesPerPixel, 0) {}

MTTCRvlCompression::MTTCRvlCompression(int width, int height, int bytesPerPixel)
    : MultiThreadRvl(width, height, bytesPerPixel, TCRvlCompression::kDefaultThreshold) {}

}  // namespace codec
