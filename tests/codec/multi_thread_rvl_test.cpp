// The four-band RVL and TC-RVL packet codecs, built into the test: the header fields, band sizes and
// their split, round trips over frames of every shape, and packets whose header or bands lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "codec/multi_thread_rvl.h"
#include "codec/rvl_codec.h"
#include "codec/rvl_samples.h"
#include "codec/tc_rvl_codec.h"

namespace {

using codec::kCodecError;
using codec::MTRvlCompression;
using codec::MTTCRvlCompression;
using tqtest::bytesOf;
using tqtest::decodeGuarded;

// Little-endian, as the packet header is read: bytes 0x34 0x12 give 0x1234.
uint16_t u16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t u32(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint32_t>(u16(b, at)) | (static_cast<uint32_t>(u16(b, at + 2)) << 16);
}
// Writes v little-endian at `at`, the inverse of u32.
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The buffer is sized to the codec's own bound. The 256-byte header comes before any band, so
// every packet is at least 256 bytes. A negative result becomes an empty packet, which later
// decodes see as cut short.
template <class Codec>
std::vector<unsigned char> compress(Codec& codec, const std::vector<uint16_t>& pixels) {
    const std::vector<unsigned char> in = bytesOf(pixels);
    std::vector<unsigned char> out(codec.maxPacketSize());
    const int n =
        codec.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()));
    EXPECT_GE(n, 256);
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// A successful decode returns the byte count of the frame, 2 per pixel.
TEST(MultiThreadRvl, RoundTripsEveryFrame) {
    for (const tqtest::SampleFrame& f : tqtest::sampleFrames()) {
        SCOPED_TRACE(f.name);
        MTRvlCompression rvl(f.width, f.height, 2);
        std::vector<uint16_t> back;
        EXPECT_EQ(decodeGuarded(rvl, compress(rvl, f.pixels), f.pixels.size(), back),
                  static_cast<int>(2 * f.pixels.size()));
        EXPECT_EQ(back, f.pixels);
        // TC-RVL with threshold 0 is lossless too.
        MTTCRvlCompression tc(f.width, f.height, 2);
        tc.setThreshold(0);
        EXPECT_EQ(decodeGuarded(tc, compress(tc, f.pixels), f.pixels.size(), back),
                  static_cast<int>(2 * f.pixels.size()));
        EXPECT_EQ(back, f.pixels);
    }
}

// Header layout checked here: magic at 0, version word at 4, algorithm at 8 (0 RVL, 1 TC-RVL),
// width at 10, height at 12, bytes per pixel at 14, ratio float at 16, threshold at 20, four band
// sizes at 24..39, zeros up to 255, and the bands from byte 256.
TEST(MultiThreadRvl, WritesTheHeaderAndBands) {
    // Height 7: bands of 1, 1, 1 and 4 rows.
    const int width = 20;
    const int height = 7;
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(width, height, 31);
    struct Case {
        const char* name;
        uint16_t algorithm;
        uint32_t threshold;
    };
    for (const Case c : {Case{"RVL", 0, 0}, Case{"TC-RVL", 1, 5}}) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> packet;
        if (c.algorithm == 0) {
            MTRvlCompression codec(width, height, 2);
            packet = compress(codec, pixels);
        } else {
            MTTCRvlCompression codec(width, height, 2);
            codec.setThreshold(static_cast<int>(c.threshold));
            packet = compress(codec, pixels);
        }
        ASSERT_GE(packet.size(), 256u);
        EXPECT_EQ(u32(packet, 0), 0xAABBCCDDu);
        EXPECT_EQ(u32(packet, 4), 0x03000001u);
        EXPECT_EQ(u16(packet, 8), c.algorithm);
        EXPECT_EQ(u16(packet, 10), width);
        EXPECT_EQ(u16(packet, 12), height);
        EXPECT_EQ(u16(packet, 14), 2);
        EXPECT_EQ(u32(packet, 20), c.threshold);
        // Each band is the band coder's stream of its rows, back to back from byte 256.
        const int rows[4] = {1, 1, 1, 4};
        size_t at = 256;
        uint64_t sum = 0;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            // Band k starts at row k only because bands 0 to 2 have one row each in this split.
            const std::vector<uint16_t> band(pixels.begin() + k * width, pixels.begin() + (k + rows[k]) * width);
            const std::vector<unsigned char> raw = bytesOf(band);
            std::vector<unsigned char> stream(codec::RvlCompression::maxCompressedSize(band.size()));
            int n = 0;
            if (c.algorithm == 0) {
                codec::RvlCompression coder(width, rows[k], 2);
                n = coder.compressBuffer(raw.data(), static_cast<int>(raw.size()), stream.data(),
                                         static_cast<int>(stream.size()));
            } else {
                codec::TCRvlCompression coder(width, rows[k], 2);
                coder.set_threshold(static_cast<int>(c.threshold));
                n = coder.compressBuffer(raw.data(), static_cast<int>(raw.size()), stream.data(),
                                         static_cast<int>(stream.size()));
            }
            ASSERT_GT(n, 0);
            // Each band size field holds the length of that band's stream.
            EXPECT_EQ(u32(packet, 24 + 4 * k), static_cast<uint32_t>(n));
            ASSERT_LE(at + n, packet.size());
            // Each band matches the stand-alone coder's output for its rows, so bands are coded
            // independently of one another.
            EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + n, packet.begin() + at));
            at += n;
            sum += n;
        }
        // No bytes follow the last band.
        EXPECT_EQ(at, packet.size());
        float ratio;
        std::memcpy(&ratio, packet.data() + 16, 4);
        // Raw bytes over band bytes, with the header not counted: here 2 * 20 * 7 = 280 divided by
        // the sum of the four sizes.
        EXPECT_FLOAT_EQ(ratio, 2.0f * width * height / static_cast<float>(sum));
        for (size_t i = 40; i < 256; ++i) EXPECT_EQ(packet[i], 0) << "undefined header byte " << i;
    }
}

// getVersion prints to stdout, so the text is captured and compared whole.
TEST(MultiThreadRvl, PrintsItsVersion) {
    testing::internal::CaptureStdout();
    MTRvlCompression(4, 4, 2).getVersion();
    MTTCRvlCompression(4, 4, 2).getVersion();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Multi thread RVL compression version number is v1.0.0.3\n"
              "Multi thread TCRVL compression version number is v1.0.0.3\n");
}

// 9 rows split as 2, 2, 2 and 3. A reader that parses the header then writes back the same first
// 40 bytes and reports the writer's band sizes.
TEST(MultiThreadRvl, ReadInfoTakesTheBandSizes) {
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(16, 9, 32);
    MTRvlCompression writer(16, 9, 2);
    const std::vector<unsigned char> packet = compress(writer, pixels);
    MTRvlCompression reader(16, 9, 2);
    reader.ReadInfo_LE(packet.data());
    std::vector<unsigned char> header(256);
    reader.WriteInfo_LE(header.data());
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(reader.segmentSize(k), writer.segmentSize(k));
        EXPECT_EQ(u32(header, 24 + 4 * k), u32(packet, 24 + 4 * k));
    }
    EXPECT_TRUE(std::equal(header.begin(), header.begin() + 40, packet.begin()));
}

TEST(MultiThreadRvl, RefusesPacketsThatDoNotHoldTheFrame) {
    const int width = 24;
    const int height = 10;
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(width, height, 33);
    MTRvlCompression codec(width, height, 2);
    const std::vector<unsigned char> packet = compress(codec, pixels);
    std::vector<uint16_t> back;
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        bool wide;
    };
    // Bytes 8, 10, 12 and 14 are 16-bit fields, so those cases write two bytes. The band sizes at
    // 24..39 are 32-bit, so those cases write four. 10 rows split as 2, 2, 2 and 4.
    const Case lies[] = {
        {"band size past the packet", 24, 0x7FFFFFF0u, true},
        {"band sizes that overflow 32 bits together", 28, 0xFFFFFFF0u, true},
        {"last band longer than what is left", 36, 4096, true},
        {"width of another frame", 10, width + 1, false},
        {"height of another frame", 12, height - 1, false},
        {"one byte per pixel", 14, 1, false},
        {"TC-RVL packet", 8, 1, false},
    };
    for (const Case& c : lies) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bad = packet;
        if (c.wide) {
            put32(bad, c.at, c.value);
        } else {
            bad[c.at] = static_cast<unsigned char>(c.value);
            bad[c.at + 1] = static_cast<unsigned char>(c.value >> 8);
        }
        EXPECT_EQ(decodeGuarded(codec, bad, pixels.size(), back), kCodecError);
    }
    // Cut anywhere: the header or a band ends early.
    for (size_t cut : {size_t{0}, size_t{100}, size_t{255}, size_t{256}, packet.size() / 2, packet.size() - 4}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(
            decodeGuarded(codec, std::vector<unsigned char>(packet.begin(), packet.begin() + cut), pixels.size(), back),
            kCodecError);
    }
    // A band stream whose run overshoots its rows: band 0 (2 rows of 24) starts with a zero run of 975
    // (nibbles F 9 F 9 0: 7 + 1 * 8 + 7 * 64 + 1 * 512).
    std::vector<unsigned char> overshoot = packet;
    // The header's band sizes stay valid, so the refusal must come from the band decoder.
    put32(overshoot, 256, 0xF9F90000u);
    EXPECT_EQ(decodeGuarded(codec, overshoot, pixels.size(), back), kCodecError);
    // The output must hold the frame.
    std::vector<unsigned char> small(2 * pixels.size() - 2);
    EXPECT_EQ(codec.decompressBuffer(packet.data(), static_cast<int>(packet.size()), small.data(),
                                     static_cast<int>(small.size())),
              kCodecError);
}

TEST(MultiThreadRvl, RefusesWhatTheHeaderCannotHold) {
    std::vector<unsigned char> out(1024);
    const std::vector<unsigned char> in(4 * 2);
    // Sides beyond 16 bits do not fit the header.
    MTRvlCompression wide(70000, 1, 2);
    EXPECT_EQ(wide.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size())),
              kCodecError);
    // The input must hold the frame.
    MTRvlCompression frame(4, 2, 2);
    EXPECT_EQ(frame.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size())),
              kCodecError);
    // And the output the packet.
    MTRvlCompression fits(2, 2, 2);
    // The input holds the 2 x 2 frame, but 255 bytes cannot hold the 256-byte header.
    EXPECT_EQ(fits.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), 255), kCodecError);
}

}  // namespace

namespace {

TEST(MultiThreadRvl, SurvivesRandomDamage) {
    // Whatever the damage to a packet, it decodes to a whole frame or is refused without a read or write
    // outside the buffers.
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(29, 13, 34);
    MTRvlCompression rvl(29, 13, 2);
    MTTCRvlCompression tc(29, 13, 2);
    tqtest::expectDamageDecodesOrIsRefused(rvl, compress(rvl, pixels), tc, compress(tc, pixels), pixels.size(), 35,
                                           [](std::vector<unsigned char>& bad, std::mt19937& rng) {
                                               // One to six bytes are overwritten per damaged
                                               // packet. About one in four lands on the band size
                                               // fields at 24..39 and the rest on band bytes from
                                               // 256. The other header fields are left as written.
                                               const int flips = 1 + static_cast<int>(rng() % 6);
                                               for (int i = 0; i < flips; ++i) {
                                                   // Mostly the band streams, sometimes the band sizes.
                                                   const size_t at = rng() % 4 == 0 ? 24 + rng() % 16
                                                                                    : 256 + rng() % (bad.size() - 256);
                                                   bad[at] = static_cast<unsigned char>(rng());
                                               }
                                           });
}

}  // namespace
