// FrameUnpacker and AlderFrameUnpacker through the host by name: the worked values, every format against
// the bit-by-bit reference at sizes on and off the 16-pixel groups, the 12-bit left-aligned mode chosen by
// frame type, significant bit counts, AlderFrameUnpacker's depth table with its unit steps, cap and
// saturation, the run-length path with streams decoding one byte too many or too few, and refusals
// (framesets, unsupported formats, data too small for the resolution, configuration).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "codec/raw_formats_reference.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

constexpr const char* kFrameUnpacker = "FrameUnpacker";
constexpr const char* kAlder = "AlderFrameUnpacker";

struct RawFacts {
    TQFrameType type = TQ_FRAME_DEPTH;
    TQPixelType pixelType = TQ_PIXEL_TYPE_TOF_DEPTH;
    float valueScale = 1.0f;
};

// A raw frame of width x height in `format` whose data is exactly `bytes`.
FramePtr makeRawFrame(TQFormat format, uint32_t width, uint32_t height, const std::vector<uint8_t>& bytes,
                      const RawFacts& facts = {}) {
    ErrorSlot error;
    ProfilePtr profile(tq_create_video_stream_profile(facts.type, format, width, height, 30, error.out()));
    FramePtr frame(profile ? tq_create_frame_from_stream_profile(profile.get(), error.out()) : nullptr);
    if (!frame) {
        ADD_FAILURE() << "no raw frame: " << error.message();
        return nullptr;
    }
    tq_video_frame_set_pixel_type(frame.get(), facts.pixelType, error.out());
    tq_depth_frame_set_value_scale(frame.get(), facts.valueScale, error.out());
    tq_frame_set_index(frame.get(), 41, error.out());
    tq_frame_set_timestamp_us(frame.get(), 123456, error.out());
    tq_frame_update_data(frame.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), error.out());
    EXPECT_FALSE(error) << error.message();
    return frame;
}

struct Unpacked {
    std::vector<uint16_t> pixels;
    int bits = -1;
    TQFormat format = TQ_FORMAT_UNKNOWN;
    bool ok = false;
};

Unpacked unpackWith(tq_filter_t* filter, const tq_frame_t* input) {
    ErrorSlot error;
    FramePtr out(tq_filter_process(filter, input, error.out()));
    Unpacked result;
    EXPECT_TRUE(out) << error.message();
    EXPECT_FALSE(error) << error.message();
    if (!out) return result;
    result.ok = true;
    result.pixels = pixelsOf(out.get());
    result.bits = tq_video_frame_get_pixel_available_bit_size(out.get(), error.out());
    result.format = tq_frame_get_format(out.get(), error.out());
    EXPECT_EQ(tq_frame_get_index(out.get(), error.out()), 41u);
    EXPECT_EQ(tq_frame_get_timestamp_us(out.get(), error.out()), 123456u);
    return result;
}

Unpacked unpack(const char* name, const tq_frame_t* input) {
    FilterPtr filter = createFilter(name);
    EXPECT_TRUE(filter) << name;
    return filter ? unpackWith(filter.get(), input) : Unpacked{};
}

struct Refusal {
    std::string message, function, args;
    int type = -1;
    bool gaveFrame = false;
};

Refusal refusal(const char* name, const tq_frame_t* input) {
    FilterPtr filter = createFilter(name);
    ErrorSlot error;
    FramePtr out(tq_filter_process(filter.get(), input, error.out()));
    return {error.message(), error.function(), error.args(), error.type(), out != nullptr};
}

std::vector<uint16_t> times(const std::vector<uint32_t>& codes, uint32_t factor) {
    std::vector<uint16_t> out;
    for (uint32_t c : codes) out.push_back(static_cast<uint16_t>(c * factor));
    return out;
}

TEST(FrameUnpackers, WorkedValues) {
    FramePtr tenBit = makeRawFrame(TQ_FORMAT_Y10, 4, 1, {0xFF, 0xC0, 0x00, 0x00, 0x00});
    for (const char* name : {kFrameUnpacker, kAlder}) {
        SCOPED_TRACE(name);
        const Unpacked out = unpack(name, tenBit.get());
        EXPECT_EQ(out.pixels, (std::vector<uint16_t>{1023, 0, 0, 0}));
        EXPECT_EQ(out.bits, 10);
        EXPECT_EQ(out.format, TQ_FORMAT_Y16);
    }

    // 12-bit infrared data is left-aligned by both unpackers; depth is not by FrameUnpacker.
    RawFacts infrared;
    infrared.type = TQ_FRAME_IR;
    FramePtr ir = makeRawFrame(TQ_FORMAT_Y12, 2, 1, {0xAB, 0xCD, 0xEF}, infrared);
    for (const char* name : {kFrameUnpacker, kAlder}) {
        SCOPED_TRACE(name);
        const Unpacked out = unpack(name, ir.get());
        EXPECT_EQ(out.pixels, (std::vector<uint16_t>{43968, 57072}));
        EXPECT_EQ(out.bits, 16);
    }
    FramePtr depth = makeRawFrame(TQ_FORMAT_Y12, 2, 1, {0xAB, 0xCD, 0xEF});
    const Unpacked plain = unpack(kFrameUnpacker, depth.get());
    EXPECT_EQ(plain.pixels, (std::vector<uint16_t>{2748, 3567}));
    EXPECT_EQ(plain.bits, 12);
}

// A frame made directly rather than by a stream has no stream profile; it is unpacked all the same, into
// a 16-bit frame of its type and size.
TEST(FrameUnpackers, FramesWithoutAStreamProfile) {
    for (const char* name : {kFrameUnpacker, kAlder}) {
        SCOPED_TRACE(name);
        ErrorSlot error;
        FramePtr input(tq_create_video_frame(TQ_FRAME_IR, TQ_FORMAT_Y12, 2, 1, 0, error.out()));
        ASSERT_TRUE(input) << error.message();
        const std::vector<uint8_t> bytes = {0xAB, 0xCD, 0xEF};
        std::memcpy(tq_frame_get_data(input.get(), error.out()), bytes.data(), bytes.size());
        FilterPtr filter = createFilter(name);
        FramePtr out(tq_filter_process(filter.get(), input.get(), error.out()));
        ASSERT_TRUE(out) << error.message();
        EXPECT_EQ(pixelsOf(out.get()), (std::vector<uint16_t>{43968, 57072}));
        EXPECT_EQ(tq_frame_get_type(out.get(), error.out()), TQ_FRAME_IR);
        EXPECT_EQ(tq_frame_get_format(out.get(), error.out()), TQ_FORMAT_Y16);
        EXPECT_EQ(tq_video_frame_get_width(out.get(), error.out()), 2u);
        EXPECT_FALSE(error) << error.message();
    }
}

// The unpacked frame keeps the raw frame's facts, its value scale included for every frame type, and
// takes the 16-bit format.
TEST(FrameUnpackers, FrameFactsAreCarried) {
    for (const TQFrameType type : {TQ_FRAME_DEPTH, TQ_FRAME_IR}) {
        for (const char* name : {kFrameUnpacker, kAlder}) {
            SCOPED_TRACE(std::string(name) + " on frame type " + std::to_string(type));
            RawFacts facts;
            facts.type = type;
            facts.valueScale = 0.25f;
            FramePtr input = makeRawFrame(TQ_FORMAT_Y12, 2, 1, {0xAB, 0xCD, 0xEF}, facts);
            ASSERT_TRUE(input);
            ErrorSlot error;
            tq_frame_set_metadata_value(input.get(), 3, -7, error.out());
            ASSERT_FALSE(error) << error.message();
            FilterPtr filter = createFilter(name);
            FramePtr out(tq_filter_process(filter.get(), input.get(), error.out()));
            ASSERT_TRUE(out) << error.message();
            EXPECT_EQ(tq_frame_get_type(out.get(), error.out()), type);
            EXPECT_EQ(tq_frame_get_format(out.get(), error.out()), TQ_FORMAT_Y16);
            EXPECT_EQ(tq_video_frame_get_pixel_type(out.get(), error.out()), TQ_PIXEL_TYPE_TOF_DEPTH);
            EXPECT_FLOAT_EQ(tq_depth_frame_get_value_scale(out.get(), error.out()), 0.25f);
            EXPECT_TRUE(tq_frame_has_metadata(out.get(), 3, error.out()));
            EXPECT_EQ(tq_frame_get_metadata_value(out.get(), 3, error.out()), -7);
            EXPECT_FALSE(tq_frame_has_metadata(out.get(), 4, error.out()));
            EXPECT_FALSE(error) << error.message();
        }
    }
}

// Every packed format and both frame kinds, at pixel counts on and off the 16-pixel groups, against the
// bit-by-bit reference.
TEST(FrameUnpackers, PackedFormatsMatchTheBitStream) {
    struct Format {
        TQFormat format;
        unsigned bits;
    };
    const Format formats[] = {{TQ_FORMAT_Y12_PACKED, 12}, {TQ_FORMAT_Y12, 12}, {TQ_FORMAT_Y12_VARIANT, 12},
                              {TQ_FORMAT_Y10, 10},        {TQ_FORMAT_Y11, 11}, {TQ_FORMAT_Y14, 14}};
    struct Size {
        uint32_t width, height;
    };
    const Size sizes[] = {{16, 4}, {64, 3}, {13, 3}, {7, 5}, {1, 1}, {40, 1}};
    const TQFrameType types[] = {TQ_FRAME_DEPTH, TQ_FRAME_IR_LEFT};
    for (const Format& f : formats) {
        for (const Size& s : sizes) {
            for (TQFrameType type : types) {
                SCOPED_TRACE(::testing::Message() << "format " << f.format << " " << s.width << "x" << s.height
                                                  << " type " << type);
                const std::vector<uint32_t> codes =
                    rawref::randomValues(size_t{s.width} * s.height, f.bits, f.format * 100 + s.width);
                RawFacts facts;
                facts.type = type;
                FramePtr input = makeRawFrame(f.format, s.width, s.height, rawref::packStream(codes, f.bits), facts);
                const bool leftAligned = f.bits == 12 && type != TQ_FRAME_DEPTH;

                const Unpacked generic = unpack(kFrameUnpacker, input.get());
                EXPECT_EQ(generic.pixels, times(codes, leftAligned ? 16 : 1));
                EXPECT_EQ(generic.bits, leftAligned ? 16 : static_cast<int>(f.bits));

                // Without depth from a disparity-based stream AlderFrameUnpacker uses no table: 12-bit codes
                // become 16-bit (the largest code full scale), 14-bit codes are multiplied by 4.
                const Unpacked alder = unpack(kAlder, input.get());
                std::vector<uint16_t> expected = times(codes, 1);
                if (f.bits == 12) {
                    expected = times(codes, 16);
                    if (!leftAligned) {
                        for (size_t i = 0; i < codes.size(); ++i) {
                            if (codes[i] == 4095) expected[i] = 65535;
                        }
                    }
                } else if (f.bits == 14) {
                    expected = times(codes, 4);
                }
                EXPECT_EQ(alder.pixels, expected);
                EXPECT_EQ(alder.bits, f.bits == 12 || f.bits == 14 ? 16 : static_cast<int>(f.bits));
            }
        }
    }
}

TEST(FrameUnpackers, TenBitWordsAreLeftAlignedByFrameUnpackerOnly) {
    const std::vector<uint16_t> words = {0, 1, 1023, 512, 3, 1000};
    std::vector<uint8_t> bytes(words.size() * 2);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    FramePtr input = makeRawFrame(TQ_FORMAT_Y10_16BIT, 3, 2, bytes);
    const Unpacked out = unpack(kFrameUnpacker, input.get());
    EXPECT_EQ(out.pixels, (std::vector<uint16_t>{0, 64, 65472, 32768, 192, 64000}));
    EXPECT_EQ(out.bits, 16);

    const Refusal alder = refusal(kAlder, input.get());
    EXPECT_FALSE(alder.gaveFrame);
    EXPECT_EQ(alder.message, "unsupported frame data format error");
    EXPECT_EQ(alder.type, 9);
}

// The depth table of AlderFrameUnpacker, for depth converted from a disparity-based stream.
TEST(AlderFrameUnpacker, DepthTableFollowsTheValueScale) {
    RawFacts stereo;
    stereo.pixelType = TQ_PIXEL_TYPE_D2D_DEPTH;
    const std::vector<uint32_t> codes = {0, 1, 1000, 16379, 16380, 16383, 8191, 3};

    // Scale 1.0 on 14-bit data: one code is 1.6 units, capped at 26208; entries from cap - 1.6 saturate.
    FramePtr fourteen = makeRawFrame(TQ_FORMAT_Y14, 8, 1, rawref::packStream(codes, 14), stereo);
    FilterPtr filter = createFilter(kAlder);
    const Unpacked atOne = unpackWith(filter.get(), fourteen.get());
    EXPECT_EQ(atOne.pixels, (std::vector<uint16_t>{0, 2, 1600, 26206, 26208, 26208, 13106, 5}));
    EXPECT_EQ(atOne.bits, 14);

    // A new scale rebuilds the table on the same filter: 3.0 has a unit of 3.2 and a cap of 52416 / 3.
    stereo.valueScale = 3.0f;
    FramePtr rescaled = makeRawFrame(TQ_FORMAT_Y14, 8, 1, rawref::packStream(codes, 14), stereo);
    const Unpacked atThree = unpackWith(filter.get(), rescaled.get());
    const float ratio = 3.2f / 3.0f;
    std::vector<uint16_t> expected;
    for (uint32_t c : codes) {
        const uint16_t v = static_cast<uint16_t>(static_cast<float>(c) * ratio + 0.5f);
        expected.push_back(static_cast<float>(v) >= 17472.0f - 3.2f ? 17472 : v);
    }
    EXPECT_EQ(atThree.pixels, expected);
    // And back: the first table again.
    EXPECT_EQ(unpackWith(filter.get(), fourteen.get()).pixels, atOne.pixels);

    // 12-bit depth at scale 1.0: unit 1.6, cap 6552.
    stereo.valueScale = 1.0f;
    const std::vector<uint32_t> codes12 = {2748, 3567, 4095, 4093, 4094, 100};
    FramePtr twelve = makeRawFrame(TQ_FORMAT_Y12, 6, 1, rawref::packStream(codes12, 12), stereo);
    const Unpacked out12 = unpackWith(filter.get(), twelve.get());
    EXPECT_EQ(out12.pixels, (std::vector<uint16_t>{4397, 5707, 6552, 6549, 6550, 160}));
    EXPECT_EQ(out12.bits, 12);

    // Format 3 is 12-bit too but has no table: codes become 16-bit, the largest full scale.
    FramePtr variant = makeRawFrame(TQ_FORMAT_Y12_PACKED, 6, 1, rawref::packStream(codes12, 12), stereo);
    EXPECT_EQ(unpackWith(filter.get(), variant.get()).pixels,
              (std::vector<uint16_t>{43968, 57072, 65535, 65488, 65504, 1600}));
}

// At a scale equal to a step's raw unit every code is its own depth, the top of the range saturates to
// the cap (the step's maximum over the scale in the table's single precision: 4095 for 12-bit data,
// 16380 for 14-bit data), and the codes within one unit below the cap join it.
TEST(AlderFrameUnpacker, NativeScalesKeepTheTopCode) {
    struct Case {
        const char* name;
        TQFormat format;
        float scale;
        std::vector<uint32_t> codes;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"12-bit at 1.6", TQ_FORMAT_Y12, 1.6f, {4092, 4093, 4094, 4095}, {4092, 4093, 4095, 4095}},
        {"12-bit at 3.2", TQ_FORMAT_Y12, 3.2f, {4090, 4091, 4092, 4095}, {4090, 4091, 4095, 4095}},
        {"12-bit at 6.4", TQ_FORMAT_Y12, 6.4f, {4087, 4088, 4089, 4095}, {4087, 4088, 4095, 4095}},
        {"12-bit at 12.8", TQ_FORMAT_Y12, 12.8f, {4081, 4082, 4083, 4095}, {4081, 4082, 4095, 4095}},
        {"14-bit at 0.4", TQ_FORMAT_Y14, 0.4f, {16378, 16379, 16380, 16383}, {16378, 16379, 16380, 16380}},
        {"14-bit at 0.8", TQ_FORMAT_Y14, 0.8f, {16378, 16379, 16380, 16383}, {16378, 16379, 16380, 16380}},
        {"14-bit at 1.6", TQ_FORMAT_Y14, 1.6f, {16377, 16378, 16379, 16383}, {16377, 16378, 16380, 16380}},
        {"14-bit at 3.2", TQ_FORMAT_Y14, 3.2f, {16375, 16376, 16377, 16383}, {16375, 16376, 16380, 16380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFacts stereo;
        stereo.pixelType = TQ_PIXEL_TYPE_D2D_DEPTH;
        stereo.valueScale = c.scale;
        const int bits = c.format == TQ_FORMAT_Y12 ? 12 : 14;
        FramePtr frame = makeRawFrame(c.format, 4, 1, rawref::packStream(c.codes, bits), stereo);
        EXPECT_EQ(unpack(kAlder, frame.get()).pixels, c.expected);
    }
}

// A run-length frame of width x height: the planar image of the codes, as records, as the device stores
// them.
std::vector<uint8_t> runLengthBytes(const std::vector<uint32_t>& codes, uint32_t width, uint32_t height) {
    std::vector<uint8_t> records = rawref::encodeRecords(rawref::planarOf(codes, width, height));
    if (records.size() % 2 != 0) records.push_back(0);  // an empty literal fills the last word
    return rawref::swapWords(records);
}

TEST(FrameUnpackers, RunLengthFramesDecodeToTheirCodes) {
    struct Size {
        uint32_t width, height;
    };
    for (TQFormat format : {TQ_FORMAT_RLE, TQ_FORMAT_RLE_14BIT}) {
        for (Size s : {Size{4, 1}, Size{8, 3}, Size{20, 7}, Size{64, 16}}) {
            SCOPED_TRACE(::testing::Message() << "format " << format << " " << s.width << "x" << s.height);
            std::vector<uint32_t> codes = rawref::randomValues(size_t{s.width} * s.height, 14, s.width + format);
            std::fill(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(codes.size() / 2), 777u);
            FramePtr input = makeRawFrame(format, s.width, s.height, runLengthBytes(codes, s.width, s.height));
            for (const char* name : {kFrameUnpacker, kAlder}) {
                SCOPED_TRACE(name);
                const Unpacked out = unpack(name, input.get());
                EXPECT_EQ(out.pixels, times(codes, 1));
                EXPECT_EQ(out.bits, 14);
            }
        }
    }
}

TEST(FrameUnpackers, RunLengthStreamsMustDecodeToExactlyOneImage) {
    // 4x1 pixels: seven planar bytes. The record 0x83 0x07 (stored 0x07 0x83) gives three bytes of 7.
    struct Case {
        const char* name;
        std::vector<uint8_t> stored;
        bool ok;
    };
    // Read in record order: 83 07 | 04 11 22 33 44 | 00 (an empty literal ends the stream).
    const Case cases[] = {
        {"exactly seven bytes", {0x07, 0x83, 0x11, 0x04, 0x33, 0x22, 0x00, 0x44}, true},
        {"one byte too many", {0x07, 0x83, 0x11, 0x05, 0x33, 0x22, 0x66, 0x44}, false},
        {"one byte too few", {0x07, 0x83, 0x11, 0x03, 0x33, 0x22, 0x00, 0x00}, false},
        {"a record cut off", {0x07, 0x83, 0x11, 0x04, 0x33, 0x22}, false},
        {"an empty stream", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePtr input = makeRawFrame(TQ_FORMAT_RLE_14BIT, 4, 1, c.stored);
        for (const char* name : {kFrameUnpacker, kAlder}) {
            SCOPED_TRACE(name);
            if (c.ok) {
                // Planes: A = 7 7 7 0x11, B = 0x22 0x33, C = 0x44.
                const std::vector<uint32_t> a = {7, 7, 7, 0x11};
                const std::vector<uint32_t> b = {0x2, 0x2, 0x3, 0x3};
                const std::vector<uint32_t> cc = {1, 0, 1, 0};
                std::vector<uint16_t> expected;
                for (size_t x = 0; x < 4; ++x) expected.push_back(static_cast<uint16_t>(a[x] * 64 + cc[x] * 16 + b[x]));
                EXPECT_EQ(unpack(name, input.get()).pixels, expected);
            } else {
                const Refusal r = refusal(name, input.get());
                EXPECT_FALSE(r.gaveFrame);
                EXPECT_EQ(r.message, "Frame unpack failed");
                EXPECT_EQ(r.function, "filter_process");
                EXPECT_EQ(r.args, "unpack");
                EXPECT_EQ(r.type, 0);
            }
        }
    }
}

TEST(FrameUnpackers, Refusals) {
    struct Case {
        const char* name;
        const char* filter;
        FramePtr input;
        const char* message;
        const char* args;
        int type;
    };
    std::vector<Case> cases;
    FramePtr tenBit = makeRawFrame(TQ_FORMAT_Y10, 16, 2, std::vector<uint8_t>(40, 0x5A));
    for (const char* filter : {kFrameUnpacker, kAlder}) {
        cases.push_back({"format 9", filter, makeRawFrame(TQ_FORMAT_Y8, 4, 2, std::vector<uint8_t>(8, 1)),
                         "unsupported frame data format error", "tqformat", 9});
        cases.push_back({"format 8", filter, makeRawFrame(TQ_FORMAT_Y16, 4, 2, std::vector<uint8_t>(16, 1)),
                         "unsupported frame data format error", "tqformat", 9});
        cases.push_back({"frameset", filter, framesetOf(tenBit.get()), "Error:the frame is a frameset", "frame", 4});
        cases.push_back({"10-bit data one byte short", filter,
                         makeRawFrame(TQ_FORMAT_Y10, 16, 2, std::vector<uint8_t>(39, 0x5A)),
                         "frame data size is smaller than its resolution and format need", filter, 4});
        cases.push_back({"14-bit data of half the frame", filter,
                         makeRawFrame(TQ_FORMAT_Y14, 13, 3, std::vector<uint8_t>(35, 0x5A)),
                         "frame data size is smaller than its resolution and format need", filter, 4});
        // The planes of a row whose width is not a multiple of 4 hold no whole bytes.
        cases.push_back({"run-length width of 6", filter,
                         makeRawFrame(TQ_FORMAT_RLE_14BIT, 6, 2, rawref::swapWords({0x95, 0x01})),
                         "Frame unpack failed", "unpack", 0});
    }
    cases.push_back({"10-bit words short", kFrameUnpacker,
                     makeRawFrame(TQ_FORMAT_Y10_16BIT, 4, 2, std::vector<uint8_t>(15, 1)),
                     "frame data size is smaller than its resolution and format need", kFrameUnpacker, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + ": " + c.name);
        ASSERT_TRUE(c.input);
        const Refusal r = refusal(c.filter, c.input.get());
        EXPECT_FALSE(r.gaveFrame);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.function, "filter_process");
        EXPECT_EQ(r.args, c.args);
        EXPECT_EQ(r.type, c.type);
    }
}

TEST(FrameUnpackers, TakeNoConfiguration) {
    for (const char* name : {kFrameUnpacker, kAlder}) {
        SCOPED_TRACE(name);
        FilterPtr filter = createFilter(name);
        ASSERT_TRUE(filter);
        ErrorSlot error;
        const char* argv[] = {"1"};
        tq_filter_update_config(filter.get(), 1, argv, error.out());
        EXPECT_EQ(error.message(), "the number of params error");
        EXPECT_EQ(error.args(), "argc");
        EXPECT_EQ(error.type(), 9);
    }
}

}  // namespace
