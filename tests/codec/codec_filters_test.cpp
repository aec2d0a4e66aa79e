// CompressionFilter and DecompressionFilter as a caller of libcodecfilter uses them, through the
// plug-in's exported classes: frames to packets of format 26 and back, the source format stamped in the
// packet, frames passed on, and packets refused without a read outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/compression_filter.h"
#include "codec/decompression_filter.h"
#include "codec/multi_thread_rvl.h"
#include "codec/rvl_samples.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

// Reads the 16-bit field starting at a byte offset into the packet. memcpy is used so the offset
// need not be even. Bytes are joined in native order, so u16(packet, 40) combines bytes 40 and 41.
uint16_t u16(const std::vector<uint16_t>& words, size_t byteOffset) {
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(words.data()) + byteOffset, 2);
    return v;
}

// Copies a frame's data so frames can be compared by value. A null data pointer gives an empty
// vector instead of a read.
std::vector<unsigned char> bytesOfFrame(const tq_frame_t* frame) {
    ErrorSlot error;
    const uint8_t* data = tq_frame_get_data(frame, error.out());
    const uint32_t size = tq_frame_get_data_size(frame, error.out());
    return data != nullptr ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>{};
}

// Builds a video frame and fills it with bytes. Empty bytes leave the data as created. Any error
// set by either call makes the result null, which callers check before use.
FramePtr frameOf(TQFrameType type, TQFormat format, uint32_t width, uint32_t height,
                 const std::vector<unsigned char>& bytes) {
    ErrorSlot error;
    FramePtr frame(tq_create_video_frame(type, format, width, height, 0, error.out()));
    if (frame && !bytes.empty()) {
        tq_frame_update_data(frame.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), error.out());
    }
    return error ? nullptr : std::move(frame);
}

// gtest builds a fresh fixture for each TEST_F, so the compressor and decompressor start anew in
// every test. Within one test they carry state from one run call to the next.
class CodecFiltersTest : public ::testing::Test {
protected:
    struct Outcome {
        FramePtr frame;
        std::string printed;
        std::string error;
    };

    // Runs one filter call with stdout captured, because some failures are printed rather than set
    // as errors. GetCapturedStdout must follow CaptureStdout even when filter_process returns
    // null; the straight-line order here guarantees that.
    Outcome run(tqplugin::IPrivFilter& filter, const tq_frame_t* input) {
        ErrorSlot error;
        testing::internal::CaptureStdout();
        FramePtr out(filter.filter_process(input, error.out()));
        Outcome o{std::move(out), testing::internal::GetCapturedStdout(), error.message()};
        return o;
    }

    codec::CompressionFilter compressor;
    codec::DecompressionFilter decompressor;
};

// Neither filter offers a schema, and a one-argument update leaves the shared error slot clear.
TEST_F(CodecFiltersTest, HaveNoConfiguration) {
    ErrorSlot error;
    EXPECT_EQ(compressor.get_filter_config_schema(error.out()), nullptr);
    EXPECT_EQ(decompressor.get_filter_config_schema(error.out()), nullptr);
    const char* argv[] = {"1"};
    compressor.update_filter_config(1, argv, error.out());
    decompressor.update_filter_config(1, argv, error.out());
    EXPECT_FALSE(error);
}

TEST_F(CodecFiltersTest, RoundTripDepthFrames) {
    for (const SampleFrame& f : sampleFrames()) {
        SCOPED_TRACE(f.name);
        FramePtr depth = makeDepthFrame(f.width, f.height, f.pixels);
        ASSERT_TRUE(depth);
        ErrorSlot error;
        // Index 42 is stamped on the input so the decompressed frame can show the index travels
        // through both filters.
        tq_frame_set_index(depth.get(), 42, error.out());
        Outcome packed = run(compressor, depth.get());
        ASSERT_TRUE(packed.frame) << packed.error;
        EXPECT_EQ(tq_frame_get_format(packed.frame.get(), error.out()), TQ_FORMAT_RVL);
        EXPECT_EQ(tq_frame_get_type(packed.frame.get(), error.out()), TQ_FRAME_DEPTH);
        EXPECT_EQ(tq_video_frame_get_width(packed.frame.get(), error.out()), static_cast<uint32_t>(f.width));
        EXPECT_EQ(tq_video_frame_get_height(packed.frame.get(), error.out()), static_cast<uint32_t>(f.height));
        // The packet frame holds the packet, whose bytes 40-41 name the source format.
        const std::vector<uint16_t> packet = pixelsOf(packed.frame.get());
        // The header is 256 bytes and the fields read below lie inside it. A shorter packet would
        // make those reads run past the vector.
        ASSERT_GE(packet.size() * 2, 256u);
        EXPECT_EQ(u16(packet, 8), 0) << "multi-thread RVL";
        EXPECT_EQ(u16(packet, 40), TQ_FORMAT_Y16);
        uint32_t bands = 0;
        // Four 32-bit band sizes sit at bytes 24, 28, 32 and 36. Their sum plus the 256-byte
        // header must equal the whole packet, so nothing follows the last band.
        for (int k = 0; k < 4; ++k) {
            uint32_t size;
            std::memcpy(&size, reinterpret_cast<const unsigned char*>(packet.data()) + 24 + 4 * k, 4);
            bands += size;
        }
        EXPECT_EQ(bytesOfFrame(packed.frame.get()).size(), 256u + bands);

        Outcome back = run(decompressor, packed.frame.get());
        ASSERT_TRUE(back.frame) << back.printed << back.error;
        EXPECT_EQ(tq_frame_get_format(back.frame.get(), error.out()), TQ_FORMAT_Y16);
        EXPECT_EQ(tq_video_frame_get_width(back.frame.get(), error.out()), static_cast<uint32_t>(f.width));
        EXPECT_EQ(tq_frame_get_index(back.frame.get(), error.out()), 42u);
        // Every sample frame must come back pixel for pixel.
        EXPECT_EQ(pixelsOf(back.frame.get()), f.pixels);
        EXPECT_FALSE(error) << error.message();
    }
}

TEST_F(CodecFiltersTest, RoundTripEightBitFrames) {
    // Two 8-bit pixels travel as one 16-bit pixel; the frame comes back 8-bit.
    std::vector<unsigned char> bytes(10 * 6);
    // i * 37 % 251 spreads the 60 bytes over many values, so neighbouring bytes differ and a swap
    // inside a 16-bit pixel would show.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 % 251);
    FramePtr grey = frameOf(TQ_FRAME_IR, TQ_FORMAT_Y8, 10, 6, bytes);
    ASSERT_TRUE(grey);
    Outcome packed = run(compressor, grey.get());
    ASSERT_TRUE(packed.frame) << packed.error;
    EXPECT_EQ(u16(pixelsOf(packed.frame.get()), 40), TQ_FORMAT_Y8);
    EXPECT_EQ(u16(pixelsOf(packed.frame.get()), 10), 5) << "coded at half the width";
    Outcome back = run(decompressor, packed.frame.get());
    ASSERT_TRUE(back.frame) << back.printed << back.error;
    ErrorSlot error;
    EXPECT_EQ(tq_frame_get_format(back.frame.get(), error.out()), TQ_FORMAT_Y8);
    EXPECT_EQ(tq_frame_get_type(back.frame.get(), error.out()), TQ_FRAME_IR);
    EXPECT_EQ(bytesOfFrame(back.frame.get()), bytes);
    // A 16-bit frame of the same size after it rebuilds the codec at the full width.
    const std::vector<uint16_t> pixels = syntheticDepth(10, 6, 3);
    FramePtr depth = makeDepthFrame(10, 6, pixels);
    // The same filter objects now meet a Y16 frame of unchanged resolution, which must not be
    // coded with the half-width codec built for the 8-bit frame.
    packed = run(compressor, depth.get());
    ASSERT_TRUE(packed.frame) << packed.error;
    back = run(decompressor, packed.frame.get());
    ASSERT_TRUE(back.frame) << back.printed;
    EXPECT_EQ(pixelsOf(back.frame.get()), pixels);
}

TEST_F(CodecFiltersTest, FollowTheFrameSize) {
    for (int round = 0; round < 2; ++round) {
        // Each round visits 16x8, 24x13 and 16x8 again, so a resize and a return to an earlier
        // size both reach the same filters; 13 rows is odd. The seed differs per round (10, then
        // 11).
        for (const auto& size : {std::pair{16, 8}, std::pair{24, 13}, std::pair{16, 8}}) {
            const std::vector<uint16_t> pixels = syntheticDepth(size.first, size.second, 10 + round);
            FramePtr depth = makeDepthFrame(size.first, size.second, pixels);
            Outcome packed = run(compressor, depth.get());
            ASSERT_TRUE(packed.frame) << packed.error;
            Outcome back = run(decompressor, packed.frame.get());
            ASSERT_TRUE(back.frame) << back.printed;
            EXPECT_EQ(pixelsOf(back.frame.get()), pixels);
        }
        ErrorSlot error;
        // The second round starts from reset filters and must round-trip exactly as the first did.
        compressor.reset_filter(error.out());
        decompressor.reset_filter(error.out());
    }
}

TEST_F(CodecFiltersTest, DecodeThresholdClusteredPackets) {
    const std::vector<uint16_t> pixels = syntheticDepth(20, 9, 12, 1500, 3);
    // The packet is made with the codec class directly, with threshold 4 set, so the decompressor
    // filter meets a thresholded packet.
    codec::MTTCRvlCompression coder(20, 9, 2);
    coder.setThreshold(4);
    const std::vector<unsigned char> raw = bytesOf(pixels);
    std::vector<unsigned char> packet(coder.maxPacketSize());
    packet.resize(static_cast<size_t>(coder.compressBuffer(raw.data(), static_cast<int>(raw.size()), packet.data(),
                                                           static_cast<int>(packet.size()))));
    // With a threshold the coding need not return the input exactly. The expectation is therefore
    // the coder's own decoding, which must still fill all 360 bytes (20 * 9 * 2).
    std::vector<unsigned char> expected(raw.size());
    ASSERT_EQ(coder.decompressBuffer(packet.data(), static_cast<int>(packet.size()), expected.data(),
                                     static_cast<int>(expected.size())),
              static_cast<int>(raw.size()));
    // Writes Y16 into the source-format field at byte 40 so the decompressor rebuilds a 16-bit
    // frame; only byte 40 is set.
    packet[40] = TQ_FORMAT_Y16;
    FramePtr input = frameOf(TQ_FRAME_DEPTH, TQ_FORMAT_RVL, 20, 9, packet);
    Outcome back = run(decompressor, input.get());
    ASSERT_TRUE(back.frame) << back.printed;
    EXPECT_EQ(bytesOfFrame(back.frame.get()), expected);
}

TEST_F(CodecFiltersTest, PassOnFramesTheyDoNotCode) {
    // A colour frame is not compressed; a frame of a format other than 26 is not decompressed.
    std::vector<unsigned char> rgb(4 * 3 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i + 1);
    FramePtr colour = frameOf(TQ_FRAME_COLOR, TQ_FORMAT_RGB, 4, 3, rgb);
    const std::vector<uint16_t> pixels = syntheticDepth(8, 4, 13);
    FramePtr depth = makeDepthFrame(8, 4, pixels);
    for (tqplugin::IPrivFilter* filter :
         {static_cast<tqplugin::IPrivFilter*>(&compressor), static_cast<tqplugin::IPrivFilter*>(&decompressor)}) {
        // The compressor gets the colour frame and the decompressor the Y16 depth frame; neither
        // is a frame that filter codes.
        const tq_frame_t* input = filter == &compressor ? colour.get() : depth.get();
        Outcome o = run(*filter, input);
        ASSERT_TRUE(o.frame) << o.error;
        // Passing a frame on means returning a new frame with the same bytes, not the input
        // pointer.
        EXPECT_NE(o.frame.get(), input);
        EXPECT_EQ(bytesOfFrame(o.frame.get()), bytesOfFrame(input));
    }
    // A null input gives no frame from either filter.
    EXPECT_FALSE(run(compressor, nullptr).frame);
    EXPECT_FALSE(run(decompressor, nullptr).frame);
}

TEST_F(CodecFiltersTest, CompressionRefusesDataThatIsNotTheFrame) {
    // An 8x4 depth frame whose data holds 40 bytes instead of 64.
    FramePtr depth = makeDepthFrame(8, 4, syntheticDepth(8, 4, 14));
    ASSERT_TRUE(cutData(depth.get(), 40));
    Outcome o = run(compressor, depth.get());
    EXPECT_FALSE(o.frame);
    EXPECT_EQ(o.error, "frame data size does not match its resolution");
    // An 8-bit frame of odd width cannot be coded as 16-bit pixels.
    FramePtr grey = frameOf(TQ_FRAME_IR, TQ_FORMAT_Y8, 7, 4, std::vector<unsigned char>(28, 9));
    o = run(compressor, grey.get());
    EXPECT_FALSE(o.frame);
    EXPECT_EQ(o.error, "frame data size does not match its resolution");
    // A one-pixel-wide 8-bit frame holds no whole 16-bit pixel: with its data or without any, it is refused
    // rather than coded as a packet of width 0.
    for (size_t bytes : {size_t{4}, size_t{0}}) {
        SCOPED_TRACE(bytes);
        // Width 1 halves to zero 16-bit pixels. Both the 4-byte data and data cut to 0 bytes must
        // get the size error.
        FramePtr narrow = frameOf(TQ_FRAME_IR, TQ_FORMAT_Y8, 1, 4, std::vector<unsigned char>(4, 9));
        ASSERT_TRUE(narrow && cutData(narrow.get(), bytes));
        o = run(compressor, narrow.get());
        EXPECT_FALSE(o.frame);
        EXPECT_EQ(o.error, "frame data size does not match its resolution");
    }
}

TEST_F(CodecFiltersTest, DecompressionRefusesBrokenPackets) {
    const std::vector<uint16_t> pixels = syntheticDepth(16, 10, 15);
    FramePtr depth = makeDepthFrame(16, 10, pixels);
    Outcome packed = run(compressor, depth.get());
    ASSERT_TRUE(packed.frame);
    // Every broken packet below starts as a copy of this valid one.
    const std::vector<unsigned char> good = bytesOfFrame(packed.frame.get());

    // Too short for a header: nothing.
    FramePtr shortPacket =
        frameOf(TQ_FRAME_DEPTH, TQ_FORMAT_RVL, 16, 10, std::vector<unsigned char>(good.begin(), good.begin() + 200));
    Outcome o = run(decompressor, shortPacket.get());
    EXPECT_FALSE(o.frame);
    // Another magic: printed, and the frame passed on as it came.
    std::vector<unsigned char> bad = good;
    // Changing byte 0 changes the magic. The message prints the magic as a signed int, so the
    // expected text passes the same number through static_cast<int>.
    bad[0] = 0x11;
    FramePtr wrongMagic = frameOf(TQ_FRAME_DEPTH, TQ_FORMAT_RVL, 16, 10, bad);
    o = run(decompressor, wrongMagic.get());
    ASSERT_TRUE(o.frame);
    EXPECT_EQ(bytesOfFrame(o.frame.get()), bad);
    EXPECT_EQ(o.printed, "Frame with invalid magic number: " + std::to_string(static_cast<int>(0xAABBCC11u)) + " \n");

    // at is the byte offset to change, value what goes there, and keep a length to cut the packet
    // to; a keep of 0 means no cut.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        size_t keep;
    };
    const Case cases[] = {
        {"band size past the packet", 24, 0x7FFFFFFF, 0},
        {"last band cut short", 0, 0, good.size() - 6},
        {"packet of another width", 10, 17, 0},
        {"one byte per pixel", 14, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bad = good;
        // A nonzero keep truncates the packet. Offset 24 takes a whole 32-bit band size. Any other
        // offset takes a 16-bit field written as the value's low byte followed by 0.
        if (c.keep != 0) {
            bad.resize(c.keep);
        } else if (c.at == 24) {
            std::memcpy(bad.data() + c.at, &c.value, 4);
        } else {
            bad[c.at] = static_cast<unsigned char>(c.value);
            bad[c.at + 1] = 0;
        }
        FramePtr input = frameOf(TQ_FRAME_DEPTH, TQ_FORMAT_RVL, 16, 10, bad);
        o = run(decompressor, input.get());
        // Each broken packet gives no frame and an empty error; the failure shows only as a
        // printed line. rfind from position 0 can match only at the start, so this checks a
        // prefix.
        EXPECT_FALSE(o.frame);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.printed.rfind("Decompression failed! uncompressedSize=", 0), 0u) << o.printed;
    }
}

}  // namespace
