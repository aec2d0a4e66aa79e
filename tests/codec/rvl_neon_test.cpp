// The RVL NEON packet codec, built into the test: CRC-8/MAXIM, packets written by hand for each group
// form, every refusal with its message in the order the checks run, round trips through the encoder, and
// packets cut or corrupted anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/crc8.h"
#include "codec/rvl_neon_codec.h"
#include "codec/rvl_samples.h"

namespace {

using codec::RvlNeonCompression;
using tqtest::bytesOf;
using tqtest::pixelsFrom;

// Packets with this value at offset 4 go through the CRC, magic, geometry and size checks and
// carry the CRC byte at 256. AnotherVersionIsDecodedWithoutChecks shows that another value skips
// those checks and starts the payload at 256.
constexpr uint32_t kVersion = 0x03000001u;

// Writes little-endian at a byte offset without growing the vector, so the caller must have sized
// it already.
void put16(std::vector<unsigned char>& b, size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// Unlike put32, grows the vector, which is how payload words are built in order.
void append32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Zigzag maps a signed delta to an unsigned code so small magnitudes get small codes: 0→0, -1→1,
// 1→2, -5→9, 5→10. The extremes 16383 and -16384 give 32766 and 32767, the largest 15-bit codes.
uint32_t zz(int v) {
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}

// Seals a header: the CRC byte makes bytes 0-256 check to zero.
void seal(std::vector<unsigned char>& packet) {
    // The CRC covers the header only, so any header edit must be followed by seal or the decoder
    // stops at the CRC check. Payload damage is never caught here.
    packet[256] = codec::crc8Maxim(packet.data(), 256);
}

// A packet of the given payload with a header as the device writes it.
std::vector<unsigned char> packetOf(uint16_t width, uint16_t height, const std::vector<unsigned char>& payload) {
    // 257 header bytes (256 plus the CRC byte), then the payload; header fields not set below stay
    // zero.
    std::vector<unsigned char> packet(257 + payload.size(), 0);
    std::copy(payload.begin(), payload.end(), packet.begin() + 257);
    put32(packet, 0, 0xAABBCCDDu);
    put32(packet, 4, kVersion);
    // Offset 8 is the algorithm type; the refusal tests show that 1 is rejected as not RIL NEON.
    put16(packet, 8, 2);
    put16(packet, 10, width);
    put16(packet, 12, height);
    // Offset 14 is bytes per pixel; writing 1 gets the magic-and-dimension refusal.
    put16(packet, 14, 2);
    put16(packet, 24, 1);
    // Raw frame bytes over packet bytes. For the 7x5 frame with its 55-byte payload: 70 / 312 ≈
    // 0.224.
    const float ratio = 2.0f * width * height / static_cast<float>(packet.size());
    std::memcpy(packet.data() + 16, &ratio, 4);
    // The size field must equal the length handed to the decoder, or the package-size refusal is
    // printed.
    put32(packet, 26, static_cast<uint32_t>(packet.size()));
    seal(packet);
    return packet;
}

struct Decoded {
    int result;
    std::vector<uint16_t> pixels;
    std::string printed;
};

// The decoder is told the output is 2*pixels bytes, but the buffer has 64 more bytes of 0xA5 after
// that, so any write past the frame shows up as a changed guard byte. Stdout is captured so
// refusal messages can be compared exactly.
Decoded decode(RvlNeonCompression& codec, const std::vector<unsigned char>& packet, size_t pixels) {
    constexpr size_t kGuard = 64;
    std::vector<unsigned char> out(2 * pixels + kGuard, 0xA5);
    testing::internal::CaptureStdout();
    Decoded d;
    d.result = codec.decompressBuffer(packet.data(), static_cast<int>(packet.size()), out.data(),
                                      static_cast<int>(2 * pixels));
    d.printed = testing::internal::GetCapturedStdout();
    for (size_t i = 2 * pixels; i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0xA5) << "written past the frame at " << i;
    }
    // Pixels are read even after a refusal; callers compare them only when the result is success.
    d.pixels = pixelsFrom(out.data(), pixels);
    return d;
}

// The output is sized to maxPacketSize and then trimmed to the returned length. An error (-1)
// gives an empty vector and fails the 257-byte check.
std::vector<unsigned char> encode(RvlNeonCompression& codec, const std::vector<uint16_t>& pixels) {
    const std::vector<unsigned char> in = bytesOf(pixels);
    std::vector<unsigned char> out(codec.maxPacketSize());
    const int n =
        codec.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()));
    EXPECT_GE(n, 257);
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

TEST(Crc8Maxim, MatchesTheCheckValue) {
    const char* text = "123456789";
    // 0xA1 is the published check value of CRC-8/MAXIM over "123456789". The static member and the
    // free function must agree.
    EXPECT_EQ(codec::crc8Maxim(reinterpret_cast<const unsigned char*>(text), 9), 0xA1);
    EXPECT_EQ(RvlNeonCompression::crc8_maxim(reinterpret_cast<const unsigned char*>(text), 9), 0xA1);
    // Empty input returns the initial value 0.
    EXPECT_EQ(codec::crc8Maxim(nullptr, 0), 0);
}

TEST(RvlNeon, DecodesEveryGroupForm) {
    // 2 zeros, then a run of 25: a narrow group (7-bit deltas from lanes at 0), a plain group (values, the
    // lanes untouched), a wide group (15-bit deltas from the narrow group's values) and one raw pixel;
    // then, with 8 pixels left, a zero run of 3, after which the last 5 pixels are raw.
    const std::vector<uint16_t> narrow = {5, 6, 7, 8, 9, 10, 11, 12};
    // Every value is at most 32767, so two fit in one 32-bit word as 15-bit fields.
    const std::vector<uint16_t> plain = {20000, 100, 32767, 1, 2, 3, 4, 5};
    const std::vector<int> wideDeltas = {1000, -5, 16383, -16384, 0, 3000, -2, 7};
    // A zero run of 2, then a non-zero run of 25. The 25 pixels are three groups of 8 plus one raw
    // pixel.
    std::vector<unsigned char> payload = {2, 25};
    // Narrow group: four 7-bit zigzag deltas in bits 0-27 of each word (zz(5)=10 ... zz(12)=24).
    // The group's form is in bits 30-31 of its first word: 3 here, 0 for plain, 2 for wide, and 1
    // is refused.
    append32(payload, zz(5) | zz(6) << 7 | zz(7) << 14 | zz(8) << 21 | 3u << 30);
    append32(payload, zz(9) | zz(10) << 7 | zz(11) << 14 | zz(12) << 21);
    // The plain group has flag 0: value 2j sits in bits 0-14 and value 2j+1 in bits 15-29, leaving
    // bits 30-31 clear.
    for (int j = 0; j < 4; ++j) append32(payload, plain[2 * j] | plain[2 * j + 1] << 15);
    for (int j = 0; j < 4; ++j) {
        // Wide group: two 15-bit zigzag deltas per word, flag 2 on the first word only. The deltas
        // apply to the narrow group's values, because the plain group left the lanes alone.
        append32(payload, zz(wideDeltas[2 * j]) | zz(wideDeltas[2 * j + 1]) << 15 | (j == 0 ? 2u << 30 : 0u));
    }
    payload.insert(payload.end(), {0x34, 0x12, 3});                             // raw 0x1234, then the zero run of 3
    // No count byte comes before these five pixels, because they are the last five of the frame.
    payload.insert(payload.end(), {0xFF, 0xFF, 0x00, 0x80, 1, 0, 2, 0, 3, 0});  // raw tail

    std::vector<uint16_t> expected = {0, 0};
    expected.insert(expected.end(), narrow.begin(), narrow.end());
    expected.insert(expected.end(), plain.begin(), plain.end());
    // Sums wrap in 16 bits: 8 + (-16384) gives 49160, and 7 + 16383 gives 16390.
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<uint16_t>(narrow[i] + wideDeltas[i]));
    expected.insert(expected.end(), {0x1234, 0, 0, 0, 65535, 32768, 1, 2, 3});
    // 2 + 8 + 8 + 8 + 1 + 3 + 5 pixels must fill the 7x5 frame exactly.
    ASSERT_EQ(expected.size(), 35u);

    RvlNeonCompression codec(7, 5, 2);
    const Decoded d = decode(codec, packetOf(7, 5, payload), expected.size());
    // Success returns the byte count of the frame: 35 pixels × 2.
    EXPECT_EQ(d.result, 70);
    EXPECT_EQ(d.printed, "");
    EXPECT_EQ(d.pixels, expected);
}

TEST(RvlNeon, SmallFramesAreRawValues) {
    // Frames under 8 pixels are carried as bare little-endian pixels, with no run bytes at all.
    for (size_t n : {1, 3, 7}) {
        SCOPED_TRACE(n);
        std::vector<unsigned char> payload;
        std::vector<uint16_t> expected;
        for (size_t i = 0; i < n; ++i) {
            // Values are 0, 65534, 65533, ... so a zero and the top of the range both travel as
            // raw values.
            const uint16_t v = static_cast<uint16_t>(i == 0 ? 0 : 65535 - i);
            expected.push_back(v);
            payload.push_back(static_cast<unsigned char>(v));
            payload.push_back(static_cast<unsigned char>(v >> 8));
        }
        RvlNeonCompression codec(static_cast<int>(n), 1, 2);
        const std::vector<unsigned char> packet = packetOf(static_cast<uint16_t>(n), 1, payload);
        EXPECT_EQ(decode(codec, packet, n).pixels, expected);
        // The comparison covers the whole packet, so the encoder's header, ratio and CRC must
        // match packetOf byte for byte.
        EXPECT_EQ(encode(codec, expected), packet) << "the encoder writes such frames the same way";
    }
}

TEST(RvlNeon, RefusesWithTheMessageOfTheFirstFailingCheck) {
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(12, 4, 41);
    RvlNeonCompression codec(12, 4, 2);
    const std::vector<unsigned char> good = encode(codec, pixels);
    ASSERT_EQ(decode(codec, good, pixels.size()).pixels, pixels);

    struct Case {
        const char* name;
        void (*spoil)(std::vector<unsigned char>&);
        const char* message;
    };
    // The cases show the order of the checks. The algorithm type is checked before the CRC,
    // because the first case never reseals and still gets the type message. The CRC is checked
    // before the magic.
    const Case cases[] = {
        {"another algorithm", [](std::vector<unsigned char>& p) { put16(p, 8, 1); },
         "Error: The type of algorithm is not RIL NEON\n"},
        {"wrong CRC fails before the magic is read",
         [](std::vector<unsigned char>& p) {
             put32(p, 0, 0x12345678u);
             // Only the CRC message appears, even though the magic is also wrong.
             p[256] ^= 0x01;
         },
         "Error: crc-8 check failed!\n"},
        {"a header byte changed after sealing", [](std::vector<unsigned char>& p) { p[100] = 7; },
         "Error: crc-8 check failed!\n"},
        {"wrong magic",
         [](std::vector<unsigned char>& p) {
             put32(p, 0, 0xAABBCCDEu);
             // Resealing makes the header pass the CRC, so only the magic check can fail.
             seal(p);
         },
         "Error: magic num and dimention don't match\n"},
        {"another width",
         [](std::vector<unsigned char>& p) {
             // Width 13 against a codec built for width 12.
             put16(p, 10, 13);
             seal(p);
         },
         "Error: magic num and dimention don't match\n"},
        {"one byte per pixel",
         [](std::vector<unsigned char>& p) {
             put16(p, 14, 1);
             seal(p);
         },
         "Error: magic num and dimention don't match\n"},
        {"package size of another packet",
         [](std::vector<unsigned char>& p) {
             // One more than the received length.
             put32(p, 26, static_cast<uint32_t>(p.size() + 1));
             seal(p);
         },
         "Error: received package size don't match parsed package size!\n"},
        {"shorter than a header", [](std::vector<unsigned char>& p) { p.resize(200); },
         "Error: package is shorter than its header!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bad = good;
        c.spoil(bad);
        const Decoded d = decode(codec, bad, pixels.size());
        EXPECT_EQ(d.result, -1);
        EXPECT_EQ(d.printed, c.message);
    }
}

TEST(RvlNeon, RefusesAGroupWithFlagOne) {
    std::vector<unsigned char> payload = {0, 8};
    // Flag 1 in bits 30-31 of a group's first word is not a group form. The run byte 8 with 0
    // zeros makes this word a group start.
    append32(payload, 1u << 30);
    append32(payload, 0);
    RvlNeonCompression codec(8, 1, 2);
    const Decoded d = decode(codec, packetOf(8, 1, payload), 8);
    EXPECT_EQ(d.result, -1);
    EXPECT_EQ(d.printed, "Error: low bit flag is invalid!\n");
}

TEST(RvlNeon, AnotherVersionIsDecodedWithoutChecks) {
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(12, 4, 42);
    RvlNeonCompression codec(12, 4, 2);
    std::vector<unsigned char> packet = encode(codec, pixels);
    // No CRC byte: the payload starts at 256. Magic, geometry and size are not looked at.
    packet.erase(packet.begin() + 256);
    put32(packet, 4, 0x02000001u);
    // Zero magic, width 999 and size 5 would each be refused under kVersion; here the decode must
    // still succeed.
    put32(packet, 0, 0);
    put16(packet, 10, 999);
    put32(packet, 26, 5);
    const Decoded d = decode(codec, packet, pixels.size());
    EXPECT_EQ(d.result, static_cast<int>(2 * pixels.size()));
    EXPECT_EQ(d.printed, "");
    EXPECT_EQ(d.pixels, pixels);
}

TEST(RvlNeon, RoundTripsEveryFrame) {
    std::vector<tqtest::SampleFrame> frames = tqtest::sampleFrames();
    // Values of 32768 and above far from their lane fit no group form and go out as raw pixels.
    std::vector<uint16_t> jumps(24 * 5);
    // Pixels come in threes alternating between 3+i and 40000+i. For example, i=3..5 gives
    // 40003..40005, which is far from the lane and above 32767.
    for (size_t i = 0; i < jumps.size(); ++i) jumps[i] = static_cast<uint16_t>((i / 3) % 2 != 0 ? 40000 + i : 3 + i);
    frames.push_back({"jumps beyond 15 bits", 24, 5, jumps});
    for (const tqtest::SampleFrame& f : frames) {
        SCOPED_TRACE(f.name);
        RvlNeonCompression codec(f.width, f.height, 2);
        const std::vector<unsigned char> packet = encode(codec, f.pixels);
        // The packet must fit the advertised bound, and getPackageSize must report the length just
        // written.
        EXPECT_LE(packet.size(), codec.maxPacketSize());
        EXPECT_EQ(codec.getPackageSize(), packet.size());
        const Decoded d = decode(codec, packet, f.pixels.size());
        EXPECT_EQ(d.result, static_cast<int>(2 * f.pixels.size()));
        EXPECT_EQ(d.printed, "");
        EXPECT_EQ(d.pixels, f.pixels);
    }
}

TEST(RvlNeon, WritesTheHeader) {
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(30, 20, 43);
    RvlNeonCompression codec(30, 20, 2);
    const std::vector<unsigned char> packet = encode(codec, pixels);
    ASSERT_GT(packet.size(), 257u);
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(packet[at] | packet[at + 1] << 8); };
    // Little-endian 32-bit value built from two 16-bit halves.
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); };
    EXPECT_EQ(u32(0), 0xAABBCCDDu);
    EXPECT_EQ(u32(4), kVersion);
    EXPECT_EQ(u16(8), 2);
    EXPECT_EQ(u16(10), 30);
    EXPECT_EQ(u16(12), 20);
    EXPECT_EQ(u16(14), 2);
    float ratio;
    std::memcpy(&ratio, packet.data() + 16, 4);
    // 1200 is 30 × 20 pixels × 2 bytes.
    EXPECT_FLOAT_EQ(ratio, 1200.0f / static_cast<float>(packet.size()));
    EXPECT_EQ(u16(24), 1);
    EXPECT_EQ(u32(26), packet.size());
    // Including the CRC byte itself, the 257 header bytes check to zero.
    EXPECT_EQ(codec::crc8Maxim(packet.data(), 257), 0);

    testing::internal::CaptureStdout();
    codec.getVersion();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "RVL NEON compression version number is v1.0.0.3\n");
    // Built for 1x1 with 1 byte per pixel, this codec decodes the 30x20 frame only because
    // ReadInfo_LE took the geometry from the header.
    RvlNeonCompression other(1, 1, 1);
    other.ReadInfo_LE(packet.data());
    EXPECT_EQ(decode(other, packet, pixels.size()).pixels, pixels) << "geometry taken from the header";
}

TEST(RvlNeon, RefusesCutAndCorruptPayloads) {
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(40, 10, 44);
    RvlNeonCompression codec(40, 10, 2);
    const std::vector<unsigned char> good = encode(codec, pixels);
    // Cut short anywhere in the payload (the size field follows the cut, so only the payload is short).
    for (size_t cut = 257; cut < good.size(); cut += 3) {
        SCOPED_TRACE(cut);
        std::vector<unsigned char> bad(good.begin(), good.begin() + cut);
        put32(bad, 26, static_cast<uint32_t>(cut));
        seal(bad);
        const Decoded d = decode(codec, bad, pixels.size());
        EXPECT_EQ(d.result, -1);
        EXPECT_EQ(d.printed, "Error: package payload is corrupt or truncated!\n");
    }
    // Runs longer than the frame, in one byte or through a chain of 255s.
    for (const std::vector<unsigned char>& payload :
         {std::vector<unsigned char>{200}, std::vector<unsigned char>{0, 255, 255, 3},
          std::vector<unsigned char>(5000, 255)}) {
        const Decoded d = decode(codec, packetOf(40, 10, payload), pixels.size());
        EXPECT_EQ(d.result, -1);
        EXPECT_EQ(d.printed, "Error: package payload is corrupt or truncated!\n");
    }
    // The output must hold the frame.
    std::vector<unsigned char> small(2 * pixels.size() - 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(codec.decompressBuffer(good.data(), static_cast<int>(good.size()), small.data(),
                                     static_cast<int>(small.size())),
              -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: output buffer cannot hold the frame!\n");
}

TEST(RvlNeon, EncoderRefusesWhatItCannotHold) {
    RvlNeonCompression codec(8, 2, 2);
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(8, 2, 45);
    const std::vector<unsigned char> in = bytesOf(pixels);
    std::vector<unsigned char> out(codec.maxPacketSize());
    EXPECT_EQ(
        codec.compressBuffer(in.data(), static_cast<int>(in.size()) - 2, out.data(), static_cast<int>(out.size())), -1)
        << "input smaller than the frame";
    const int n =
        codec.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()));
    ASSERT_GT(n, 257);
    // n is the exact packet length. The encoder needs room for the whole packet, not for
    // maxPacketSize, and refuses even one byte less.
    EXPECT_EQ(codec.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), n - 1), -1)
        << "output one byte short of the packet";
}

}  // namespace

namespace {

TEST(RvlNeon, SurvivesRandomDamage) {
    // Whatever the damage, a packet decodes to a whole frame or is refused, and nothing outside the
    // packet or the frame is touched (the sanitizer build watches the reads; the guard zone the writes).
    const std::vector<uint16_t> pixels = tqtest::syntheticDepth(37, 11, 46);
    RvlNeonCompression codec(37, 11, 2);
    const std::vector<unsigned char> good = encode(codec, pixels);
    std::mt19937 rng(47);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<unsigned char> bad = good;
        // Between 1 and 8 payload bytes are replaced. The header, below 257, is left as it was.
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            bad[257 + rng() % (bad.size() - 257)] = static_cast<unsigned char>(rng());
        }
        if (trial % 3 == 0) {
            // Every third trial is also cut to a length between 257 and one byte short of the
            // damaged size.
            bad.resize(257 + rng() % (bad.size() - 257));
        }
        // Resetting the size and resealing lets the header pass every check, so the damaged
        // payload always reaches the group decoder.
        put32(bad, 26, static_cast<uint32_t>(bad.size()));
        seal(bad);
        const Decoded d = decode(codec, bad, pixels.size());
        // Pixels are not compared, since damage can still form a valid but different frame; only a
        // whole frame or a refusal is allowed.
        EXPECT_TRUE(d.result == -1 || d.result == static_cast<int>(2 * pixels.size())) << d.result;
    }
}

}  // namespace
