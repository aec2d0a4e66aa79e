// LarchDecompress through the host by name: device packets (format 27) to 16-bit frames, frames it
// passes on or drops, the packet size window, the decoder following the frame size, and every refusal
// with the lines it prints. Packets are made with the device codec built into the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codec/crc8.h"
#include "codec/rvl_neon_codec.h"
#include "codec/rvl_samples.h"
#include "support/filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

// Stores v little-endian, low byte first, at byte offset at; the helpers after it edit a packet
// header in place.
void put16(std::vector<unsigned char>& b, size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Stores v little-endian over four bytes at offset at; the tests use it for the magic at 0 and the
// packet size at 26.
void put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// The compression ratio sits as a native float at byte 16. Changing it moves the expected size
// that the filter checks against the packet length.
void putRatio(std::vector<unsigned char>& b, float ratio) {
    std::memcpy(b.data() + 16, &ratio, 4);
}
// The CRC-8 at byte 256 covers the first 256 bytes, so every header edit must come before this
// call. Otherwise the packet is refused with the CRC line.
void seal(std::vector<unsigned char>& packet) {
    packet[256] = codec::crc8Maxim(packet.data(), 256);
}

// Encodes 2-byte pixels with the device codec into a buffer of its largest packet size, then trims
// the buffer to the bytes written. A failed encode (n <= 0) yields an empty packet.
std::vector<unsigned char> devicePacket(int width, int height, const std::vector<uint16_t>& pixels) {
    codec::RvlNeonCompression encoder(width, height, 2);
    const std::vector<unsigned char> in = bytesOf(pixels);
    std::vector<unsigned char> out(encoder.maxPacketSize());
    const int n =
        encoder.compressBuffer(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// A depth frame of format 27 holding the packet, as the device delivers it.
FramePtr packetFrame(uint32_t width, uint32_t height, const std::vector<unsigned char>& packet, uint64_t index = 0) {
    ErrorSlot error;
    // A stream profile of the packet format lets the filter see a device frame rather than a bare
    // one.
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_RVL_NEON, width, height, 30, &error));
    FramePtr frame(tq_create_frame_from_stream_profile(profile.get(), &error));
    tq_frame_update_data(frame.get(), packet.data(), static_cast<uint32_t>(packet.size()), &error);
    tq_frame_set_index(frame.get(), index, &error);
    // Any failing step above makes the whole helper return null, which the callers assert on.
    return error ? nullptr : std::move(frame);
}

class LarchDecompressTest : public HostFilterTest {
protected:
    // filter_ is the LarchDecompress instance that every test in this fixture feeds.
    LarchDecompressTest() : HostFilterTest("LarchDecompress") {}

    struct Outcome {
        FramePtr frame;
        std::string printed;
        bool error;
    };

    Outcome decompress(const tq_frame_t* input) {
        ErrorSlot error;
        // Stdout is captured around the call because the filter reports refusals by printing
        // lines, not through the error slot.
        testing::internal::CaptureStdout();
        FramePtr out(tq_filter_process(filter_.get(), input, error.out()));
        // The error flag is kept apart from the frame, because the tests expect refusals to give
        // no frame and no error.
        Outcome o{std::move(out), testing::internal::GetCapturedStdout(), static_cast<bool>(error)};
        return o;
    }

    // Decodes a packet of the frame and checks the result is the frame again.
    void expectDecodes(int width, int height, const std::vector<uint16_t>& pixels) {
        // Index 17 is checked on the output to show that the decoded frame keeps the packet
        // frame's index.
        FramePtr input = packetFrame(width, height, devicePacket(width, height, pixels), 17);
        ASSERT_TRUE(input);
        Outcome o = decompress(input.get());
        ASSERT_TRUE(o.frame) << o.printed;
        // A good packet prints nothing at all, so any stray diagnostic fails the test.
        EXPECT_EQ(o.printed, "");
        ErrorSlot error;
        EXPECT_EQ(tq_frame_get_format(o.frame.get(), &error), TQ_FORMAT_Y16);
        EXPECT_EQ(tq_video_frame_get_width(o.frame.get(), &error), static_cast<uint32_t>(width));
        EXPECT_EQ(tq_video_frame_get_height(o.frame.get(), &error), static_cast<uint32_t>(height));
        EXPECT_EQ(tq_frame_get_index(o.frame.get(), &error), 17u);
        EXPECT_EQ(pixelsOf(o.frame.get()), pixels);
    }
};

TEST_F(LarchDecompressTest, DecodesDevicePackets) {
    for (const SampleFrame& f : sampleFrames()) {
        SCOPED_TRACE(f.name);
        expectDecodes(f.width, f.height, f.pixels);
    }
}

TEST_F(LarchDecompressTest, FollowsTheFrameSize) {
    // Each size needs a decoder of its own: a stale one would refuse the packet's dimensions.
    expectDecodes(32, 16, syntheticDepth(32, 16, 1));
    expectDecodes(32, 16, syntheticDepth(32, 16, 2));
    expectDecodes(48, 8, syntheticDepth(48, 8, 3));
    expectDecodes(32, 16, syntheticDepth(32, 16, 4));
}

TEST_F(LarchDecompressTest, PassesOrDropsOtherFrames) {
    // Not a depth frame: nothing, and no error.
    ErrorSlot error;
    // A colour frame of the packet format still counts as not depth.
    FramePtr colour(tq_create_video_frame(TQ_FRAME_COLOR, TQ_FORMAT_RVL_NEON, 4, 4, 0, error.out()));
    Outcome o = decompress(colour.get());
    EXPECT_FALSE(o.frame);
    EXPECT_FALSE(o.error);
    // A depth frame of another format: a copy.
    const std::vector<uint16_t> pixels = syntheticDepth(6, 5, 5);
    FramePtr depth = makeDepthFrame(6, 5, pixels);
    o = decompress(depth.get());
    ASSERT_TRUE(o.frame);
    // The frame is a new one, not the input handed back, though its pixels match.
    EXPECT_NE(o.frame.get(), depth.get());
    EXPECT_EQ(pixelsOf(o.frame.get()), pixels);
    // Null in, null out.
    EXPECT_FALSE(decompress(nullptr).frame);
}

TEST_F(LarchDecompressTest, AcceptsPacketsUpToFiveBytesShort) {
    // A 32x16 frame at ratio 1 stands for 1024 bytes, so E is 1025; the packet is padded to each size.
    std::vector<uint16_t> pixels(32 * 16);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(1000 + i);
    const std::vector<unsigned char> packet = devicePacket(32, 16, pixels);
    // The packet must be shorter than the smallest padded size, so that resize only ever pads.
    ASSERT_LT(packet.size(), 1019u);
    struct Case {
        size_t size;
        bool accepted;
    };
    // E is 1025. Sizes from 1020 to 1025 (up to five short) pass, while 1019 (six short) and 1026
    // (one over) are both refused.
    for (const Case c : {Case{1025, true}, Case{1020, true}, Case{1019, false}, Case{1026, false}}) {
        SCOPED_TRACE(c.size);
        std::vector<unsigned char> sized = packet;
        // The zero padding follows the payload. The header at 16 and 26 then says ratio 1 and the
        // padded length, and seal re-signs it.
        sized.resize(c.size, 0);
        putRatio(sized, 1.0f);
        put32(sized, 26, static_cast<uint32_t>(c.size));
        seal(sized);
        FramePtr input = packetFrame(32, 16, sized);
        Outcome o = decompress(input.get());
        EXPECT_FALSE(o.error);
        if (c.accepted) {
            ASSERT_TRUE(o.frame) << o.printed;
            EXPECT_EQ(pixelsOf(o.frame.get()), pixels);
        } else {
            EXPECT_FALSE(o.frame);
            EXPECT_EQ(o.printed,
                      "The difference between the packet length before compression and the desired length is "
                      "greater than 5. Width: 32, height: 16, bpp: 2, ratio: 1.000000, PacketSize: " +
                          std::to_string(c.size) + ", Expected Size: 1025.\n");
        }
    }
}

TEST_F(LarchDecompressTest, RefusesRatiosThatStandForNoSize) {
    const std::vector<unsigned char> packet = devicePacket(8, 4, syntheticDepth(8, 4, 7));
    // A zero, negative, NaN or tiny ratio gives no usable expected size, so each fails the
    // size-window check before any decoding.
    for (float ratio : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 1e-30f}) {
        SCOPED_TRACE(ratio);
        std::vector<unsigned char> bad = packet;
        putRatio(bad, ratio);
        seal(bad);
        FramePtr input = packetFrame(8, 4, bad);
        Outcome o = decompress(input.get());
        EXPECT_FALSE(o.frame);
        EXPECT_NE(o.printed.find("The difference between the packet length"), std::string::npos) << o.printed;
    }
}

TEST_F(LarchDecompressTest, PrintsWhyAPacketIsRefused) {
    const std::vector<uint16_t> pixels = syntheticDepth(16, 8, 8);
    const std::vector<unsigned char> good = devicePacket(16, 8, pixels);
    struct Case {
        const char* name;
        void (*spoil)(std::vector<unsigned char>&);
        std::string printed;
    };
    // Each spoil changes one field and, where needed, re-signs with seal, so that only the named
    // check fails.
    const Case cases[] = {
        {"shorter than a header", [](std::vector<unsigned char>& p) { p.resize(255); }, ""},
        {"wrong magic", [](std::vector<unsigned char>& p) { put32(p, 0, 1234); },
         "Frame with invalid magic number: 1234 \n "},
        // One byte per pixel makes an 8-bit frame, which a decoder of 16-bit pixels cannot fill.
        {"one byte per pixel",
         [](std::vector<unsigned char>& p) {
             put16(p, 14, 1);
             // At 16x8 and one byte per pixel there are 128 raw bytes. Setting the ratio to 128
             // over about the packet size keeps the size window satisfied, so the refusal comes
             // from the later dimension check.
             putRatio(p, 128.0f / static_cast<float>(p.size() + 1.5));
             seal(p);
         },
         "Error: magic num and dimention don't match\nDecompression failed! code = -1\n"},
        {"wrong CRC", [](std::vector<unsigned char>& p) { p[256] ^= 0x10; },
         "Error: crc-8 check failed!\nDecompression failed! code = -1\n"},
        {"another algorithm",
         [](std::vector<unsigned char>& p) {
             // Offset 8 holds the algorithm field. Zeroing it and re-sealing leaves the CRC valid,
             // so only the algorithm check fails.
             put16(p, 8, 0);
             seal(p);
         },
         "Error: The type of algorithm is not RIL NEON\nDecompression failed! code = -1\n"},
        {"three bytes per pixel",
         [](std::vector<unsigned char>& p) {
             put16(p, 14, 3);
             // 16x8 pixels at three bytes each is 384 bytes, so the ratio is again chosen to pass
             // the size window.
             putRatio(p, 384.0f / static_cast<float>(p.size() + 1.5));
             seal(p);
         },
         "Decompression failed! unsupported bytes per pixel: 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bad = good;
        c.spoil(bad);
        FramePtr input = packetFrame(16, 8, bad);
        Outcome o = decompress(input.get());
        EXPECT_FALSE(o.frame);
        EXPECT_FALSE(o.error);
        EXPECT_EQ(o.printed, c.printed);
    }
}

TEST_F(LarchDecompressTest, RefusesCutPayloads) {
    const std::vector<uint16_t> pixels = syntheticDepth(20, 10, 9);
    const std::vector<unsigned char> good = devicePacket(20, 10, pixels);
    // Cuts start at 258, past the 256-byte header and its CRC byte, and step by 7 up to just below
    // the full packet.
    for (size_t cut = 258; cut < good.size(); cut += 7) {
        SCOPED_TRACE(cut);
        std::vector<unsigned char> bad(good.begin(), good.begin() + cut);
        // 20x10 pixels at two bytes is 400 raw bytes. Setting the ratio to 400/cut and the size
        // field to cut keeps the size window satisfied, so only the truncated payload is reported.
        putRatio(bad, 400.0f / static_cast<float>(cut));
        put32(bad, 26, static_cast<uint32_t>(cut));
        seal(bad);
        FramePtr input = packetFrame(20, 10, bad);
        Outcome o = decompress(input.get());
        EXPECT_FALSE(o.frame);
        EXPECT_EQ(o.printed, "Error: package payload is corrupt or truncated!\nDecompression failed! code = -1\n");
    }
}

}  // namespace
