// The single-thread RVL and TC-RVL coders, built into the test: round trips over frames of every shape,
// streams worked out by hand, byte-identity with the paper's coder and decoding each other's streams,
// the threshold rule, and streams that are corrupt, truncated or meet too small a buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "codec/rvl_codec.h"
#include "codec/tc_rvl_codec.h"
#include "codec/rvl_samples.h"
#include "reference/rvl_reference.h"

namespace {

using codec::kCodecError;
using codec::RvlCompression;
using codec::TCRvlCompression;
using tqtest::bytesOf;
using tqtest::decodeGuarded;

template <class Coder>
std::vector<unsigned char> encode(Coder& coder, const std::vector<uint16_t>& pixels) {
    const std::vector<unsigned char> in = bytesOf(pixels);
    std::vector<unsigned char> out(Coder::maxCompressedSize(pixels.size()));
    const int n =
        coder.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()));
    EXPECT_GE(n, 0);
    EXPECT_EQ(n % 4, 0) << "streams are whole words";
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// Every cut short of the whole stream ends inside a value or before the last pixel.
template <class Coder>
void expectEveryCutRefused(Coder& coder, const std::vector<unsigned char>& stream, size_t pixels) {
    std::vector<uint16_t> back;
    for (size_t cut = 0; cut < stream.size(); cut += 4) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(decodeGuarded(coder, std::vector<unsigned char>(stream.begin(), stream.begin() + cut), pixels, back),
                  kCodecError);
    }
}

std::vector<unsigned char> words(std::initializer_list<uint32_t> list) {
    std::vector<unsigned char> bytes;
    for (uint32_t w : list) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(w >> (8 * i)));
    }
    return bytes;
}

TEST(RvlCodec, RoundTripsEveryFrame) {
    for (const tqtest::SampleFrame& f : tqtest::sampleFrames()) {
        SCOPED_TRACE(f.name);
        RvlCompression coder(f.width, f.height, 2);
        const std::vector<unsigned char> stream = encode(coder, f.pixels);
        std::vector<uint16_t> back;
        EXPECT_EQ(decodeGuarded(coder, stream, f.pixels.size(), back), static_cast<int>(2 * f.pixels.size()));
        EXPECT_EQ(back, f.pixels);
    }
}

TEST(RvlCodec, WritesThePublishedStream) {
    struct Case {
        const char* name;
        std::vector<uint16_t> pixels;
        std::vector<unsigned char> stream;
    };
    const Case cases[] = {
        // zeros 4, non-zeros 0: one zero run and an empty non-zero run.
        {"all zero", {0, 0, 0, 0}, words({0x40000000})},
        // zeros 2, non-zeros 2, deltas +5 (zigzag 10: nibbles A 1) and +2 (4), zeros 1, non-zeros 0.
        {"ends in zeros", {0, 0, 5, 7, 0}, words({0x22A14100})},
        // zeros 0, non-zeros 3, deltas +3 (6), -1 (1), +8 (16: nibbles 8 2); no trailing zero run.
        {"ends non-zero", {3, 2, 10}, words({0x03618200})},
        // zeros 0, non-zeros 1, delta +65535 read unsigned (zigzag 131070: nibbles E F F F F 3).
        {"largest value", {65535}, words({0x01EFFFF3})},
        // A run count of 300 takes three nibbles (C, D, 4): 300 = 4 + 8 * (5 + 8 * 4), bit 3 set on all
        // but the last.
        {"run of 300", std::vector<uint16_t>(300, 0), words({0xCD400000})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RvlCompression coder(static_cast<int>(c.pixels.size()), 1, 2);
        EXPECT_EQ(encode(coder, c.pixels), c.stream);
        std::vector<uint16_t> back;
        EXPECT_EQ(decodeGuarded(coder, c.stream, c.pixels.size(), back), static_cast<int>(2 * c.pixels.size()));
        EXPECT_EQ(back, c.pixels);
    }
}

TEST(RvlCodec, MatchesThePapersCoderBelow32768) {
    for (const tqtest::SampleFrame& f : tqtest::sampleFrames()) {
        SCOPED_TRACE(f.name);
        std::vector<int16_t> signedPixels(f.pixels.begin(), f.pixels.end());
        bool below32768 = true;
        for (uint16_t v : f.pixels) below32768 = below32768 && v < 32768;

        tqtest::ReferenceRvl reference;
        std::vector<unsigned char> theirs(RvlCompression::maxCompressedSize(f.pixels.size()) + 64);
        theirs.resize(static_cast<size_t>(
            reference.compress(signedPixels.data(), theirs.data(), static_cast<int>(signedPixels.size()))));
        RvlCompression coder(f.width, f.height, 2);
        const std::vector<unsigned char> ours = encode(coder, f.pixels);
        if (below32768) {
            EXPECT_EQ(ours, theirs) << "the stream must be byte-identical to the paper's";
        }
        // Whatever the values, each side decodes the other's stream to the same bits.
        std::vector<uint16_t> fromTheirs;
        EXPECT_EQ(decodeGuarded(coder, theirs, f.pixels.size(), fromTheirs), static_cast<int>(2 * f.pixels.size()));
        EXPECT_EQ(fromTheirs, f.pixels);
        std::vector<int16_t> fromOurs(f.pixels.size());
        reference.decompress(ours.data(), fromOurs.data(), static_cast<int>(fromOurs.size()));
        EXPECT_EQ(std::vector<uint16_t>(fromOurs.begin(), fromOurs.end()), f.pixels);
    }
}

TEST(RvlCodec, CodesWhatTheInputHolds) {
    RvlCompression coder(4, 1, 2);
    unsigned char out[16];
    // No pixels: nothing written.
    EXPECT_EQ(coder.compressBuffer(nullptr, 0, out, sizeof out), 0);
    // Three bytes hold one 16-bit pixel.
    const unsigned char odd[3] = {5, 0, 9};
    EXPECT_EQ(coder.compressBuffer(odd, 3, out, sizeof out), 4);
    // One byte per pixel would make the coder read two bytes for each: refused, not read past.
    RvlCompression narrow(4, 1, 1);
    EXPECT_EQ(narrow.compressBuffer(odd, 3, out, sizeof out), kCodecError);
}

TEST(RvlCodec, RefusesTooSmallAnOutput) {
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(64, 8, 3);
    RvlCompression coder(64, 8, 2);
    const std::vector<unsigned char> stream = encode(coder, pixels);
    const std::vector<unsigned char> in = bytesOf(pixels);
    // Exactly the stream fits; a word less does not, and nothing is written past the given size.
    std::vector<unsigned char> out(stream.size() + 8, 0xA5);
    EXPECT_EQ(coder.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(stream.size())),
              static_cast<int>(stream.size()));
    std::fill(out.begin(), out.end(), 0xA5);
    EXPECT_EQ(
        coder.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(stream.size()) - 4),
        kCodecError);
    for (size_t i = stream.size() - 4; i < out.size(); ++i) EXPECT_EQ(out[i], 0xA5) << i;
    // A frame may decode only into a buffer that holds it.
    std::vector<unsigned char> frame(in.size() - 2);
    EXPECT_EQ(coder.decompressBuffer(stream.data(), static_cast<int>(stream.size()), frame.data(),
                                     static_cast<int>(frame.size())),
              kCodecError);
}

TEST(RvlCodec, WorstCaseFitsTheBound) {
    // Alternating extremes and lone pixels between zeros cost the most per pixel.
    std::vector<uint16_t> extremes(1001);
    for (size_t i = 0; i < extremes.size(); ++i) extremes[i] = (i % 2) != 0 ? 1 : 65535;
    std::vector<uint16_t> lone(1001);
    for (size_t i = 0; i < lone.size(); ++i) lone[i] = (i % 2) != 0 ? 0 : static_cast<uint16_t>(i % 4 ? 1 : 65535);
    for (const auto* pixels : {&extremes, &lone}) {
        RvlCompression rvl(static_cast<int>(pixels->size()), 1, 2);
        TCRvlCompression tc(static_cast<int>(pixels->size()), 1, 2);
        tc.set_threshold(0);
        std::vector<uint16_t> back;
        EXPECT_EQ(decodeGuarded(rvl, encode(rvl, *pixels), pixels->size(), back), static_cast<int>(2 * pixels->size()));
        EXPECT_EQ(back, *pixels);
        EXPECT_EQ(decodeGuarded(tc, encode(tc, *pixels), pixels->size(), back), static_cast<int>(2 * pixels->size()));
        EXPECT_EQ(back, *pixels);
    }
}

TEST(RvlCodec, RefusesCorruptAndTruncatedStreams) {
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(40, 12, 4);
    RvlCompression coder(40, 12, 2);
    const std::vector<unsigned char> stream = encode(coder, pixels);
    expectEveryCutRefused(coder, stream, pixels.size());
    std::vector<uint16_t> back;
    struct Case {
        const char* name;
        std::vector<unsigned char> stream;
    };
    const Case corrupt[] = {
        {"zero run past the frame", words({0x9F000000})},      // zeros 15 of 4 pixels
        {"non-zero run past the frame", words({0x05000000})},  // non-zeros 5 of 4 pixels
        {"value longer than 32 bits", words({0x0FFFFFFF, 0xFFFFFFFF})},
        {"stream ends inside a run", words({0x02220000})},  // two of four pixels, then padding
    };
    RvlCompression four(4, 1, 2);
    for (const Case& c : corrupt) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeGuarded(four, c.stream, 4, back), kCodecError);
    }
}

TEST(TcRvlCodec, ThresholdZeroIsLossless) {
    for (const tqtest::SampleFrame& f : tqtest::sampleFrames()) {
        SCOPED_TRACE(f.name);
        TCRvlCompression coder(f.width, f.height, 2);
        coder.set_threshold(0);
        std::vector<uint16_t> back;
        EXPECT_EQ(decodeGuarded(coder, encode(coder, f.pixels), f.pixels.size(), back),
                  static_cast<int>(2 * f.pixels.size()));
        EXPECT_EQ(back, f.pixels);
    }
}

TEST(TcRvlCodec, FollowsTheThresholdRule) {
    struct Case {
        const char* name;
        int threshold;
        std::vector<uint16_t> pixels;
        std::vector<unsigned char> stream;
        std::vector<uint16_t> decoded;
    };
    const Case cases[] = {
        // 12 and 13 stay within 2 of the running mean (10, then 11) and join; 20 starts a run. Runs: 3 of
        // mean 35 / 3 sent as 11 (zigzag 22: nibbles E 2), then 1 of 20 (+9, zigzag 18: nibbles A 2).
        {"difference equal to the threshold joins", 2, {10, 12, 13, 20}, words({0x3E21A200}), {11, 11, 11, 20}},
        // Runs: 2 of 10 (zigzag 20: nibbles C 2), 1 of 11 (+1, zigzag 2).
        {"threshold 0 keeps equal values only", 0, {10, 10, 11}, words({0x2C212000}), {10, 10, 11}},
        // The mean is truncated: 10 and 11 give 10.5, sent as 10.
        {"mean truncated", 1, {10, 11}, words({0x2C200000}), {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCRvlCompression coder(static_cast<int>(c.pixels.size()), 1, 2);
        coder.set_threshold(c.threshold);
        EXPECT_EQ(encode(coder, c.pixels), c.stream);
        std::vector<uint16_t> back;
        EXPECT_EQ(decodeGuarded(coder, c.stream, c.pixels.size(), back), static_cast<int>(2 * c.pixels.size()));
        EXPECT_EQ(back, c.decoded);
    }
}

TEST(TcRvlCodec, DefaultThresholdStaysNearTheInput) {
    // Surfaces whose noise stays within the threshold.
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(160, 120, 21, 1500, 4);
    TCRvlCompression coder(160, 120, 2);
    EXPECT_EQ(coder.getThreshold(), 9);
    const std::vector<unsigned char> stream = encode(coder, pixels);
    RvlCompression lossless(160, 120, 2);
    EXPECT_LT(stream.size(), encode(lossless, pixels).size()) << "clustering must pay on noisy surfaces";
    std::vector<uint16_t> back;
    ASSERT_EQ(decodeGuarded(coder, stream, pixels.size(), back), static_cast<int>(2 * pixels.size()));
    // A pixel joins a run only within the threshold of the mean at that moment; the mean then moves by
    // less than that, so smooth surfaces come back close. Zeros and isolated extremes come back exactly.
    size_t exact = 0;
    for (size_t i = 0; i < pixels.size(); ++i) exact += back[i] == pixels[i];
    EXPECT_GT(exact, pixels.size() / 20);
}

TEST(TcRvlCodec, RefusesCorruptAndTruncatedStreams) {
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(40, 12, 5);
    TCRvlCompression coder(40, 12, 2);
    const std::vector<unsigned char> stream = encode(coder, pixels);
    expectEveryCutRefused(coder, stream, pixels.size());
    std::vector<uint16_t> back;
    TCRvlCompression four(4, 1, 2);
    EXPECT_EQ(decodeGuarded(four, words({0x52000000}), 4, back), kCodecError) << "a run of 5 in a frame of 4";
    EXPECT_EQ(decodeGuarded(four, words({0x0FFFFFFF, 0xFFFFFFFF}), 4, back), kCodecError) << "a length past 32 bits";
}

}  // namespace

namespace {

TEST(RvlCodec, SurvivesRandomDamage) {
    // Damaged streams decode to a whole frame or are refused, never touching memory outside the buffers.
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(31, 9, 6);
    RvlCompression rvl(31, 9, 2);
    TCRvlCompression tc(31, 9, 2);
    tqtest::expectDamageDecodesOrIsRefused(rvl, encode(rvl, pixels), tc, encode(tc, pixels), pixels.size(), 7,
                                           [](std::vector<unsigned char>& bad, std::mt19937& rng) {
                                               for (int i = 1 + static_cast<int>(rng() % 6); i > 0; --i) {
                                                   bad[rng() % bad.size()] = static_cast<unsigned char>(rng());
                                               }
                                           });
}

}  // namespace
