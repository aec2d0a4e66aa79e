// FirPixelOffsetFix and ConfidenceEstimator through the host by name: their per-pixel rules, the frames
// they pass over without an error, and their refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

// The frame properties makeFrame applies. Defaults describe a Y16 depth frame of D2D depth pixels
// at value scale 1, and each case changes one field.
struct DepthFacts {
    TQFrameType type = TQ_FRAME_DEPTH;
    TQFormat format = TQ_FORMAT_Y16;
    TQPixelType pixelType = TQ_PIXEL_TYPE_D2D_DEPTH;
    float valueScale = 1.0f;
};

// Creates the frame from a stream profile so it carries type, format and size, then sets pixel
// type, value scale and data. Two bytes go in per value, so 12 values fill a 4x3 Y16 frame
// exactly. A failed creation is recorded as a failure and returns null.
FramePtr makeFrame(uint32_t width, uint32_t height, const std::vector<uint16_t>& pixels, const DepthFacts& facts) {
    ErrorSlot error;
    ProfilePtr profile(tq_create_video_stream_profile(facts.type, facts.format, width, height, 30, error.out()));
    FramePtr frame(profile ? tq_create_frame_from_stream_profile(profile.get(), error.out()) : nullptr);
    if (!frame) {
        ADD_FAILURE() << error.message();
        return nullptr;
    }
    tq_video_frame_set_pixel_type(frame.get(), facts.pixelType, error.out());
    tq_depth_frame_set_value_scale(frame.get(), facts.valueScale, error.out());
    tq_frame_update_data(frame.get(), reinterpret_cast<const uint8_t*>(pixels.data()),
                         static_cast<uint32_t>(pixels.size() * 2), error.out());
    EXPECT_FALSE(error) << error.message();
    return frame;
}

std::vector<uint8_t> bytesOf(const tq_frame_t* frame) {
    ErrorSlot error;
    const uint8_t* data = tq_frame_get_data(frame, error.out());
    const uint32_t size = tq_frame_get_data_size(frame, error.out());
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{};
}

// Twelve values for a 4x3 frame: zero, values below 4 that a 2-bit shift turns to 0, both ends of
// the 16-bit range and the pair around 32768.
const std::vector<uint16_t> kDepth = {4095, 3, 0, 65535, 1, 4, 65534, 1000, 32767, 32768, 2, 7};

TEST(FirPixelOffsetFix, DropsTheTwoLowBitsAndReports14Bits) {
    FilterPtr fix = createFilter("FirPixelOffsetFix");
    ASSERT_TRUE(fix);
    for (TQPixelType pixelType : {TQ_PIXEL_TYPE_D2D_DEPTH, TQ_PIXEL_TYPE_TOF_DEPTH}) {
        SCOPED_TRACE(pixelType);
        DepthFacts facts;
        facts.pixelType = pixelType;
        FramePtr input = makeFrame(4, 3, kDepth, facts);
        ErrorSlot error;
        FramePtr out(tq_filter_process(fix.get(), input.get(), error.out()));
        ASSERT_TRUE(out) << error.message();
        std::vector<uint16_t> expected;
        // Each output pixel is the input shifted right by 2: 4095 becomes 1023 and 3 becomes 0.
        for (uint16_t d : kDepth) expected.push_back(static_cast<uint16_t>(d >> 2));
        EXPECT_EQ(pixelsOf(out.get()), expected);
        EXPECT_EQ(pixelsOf(out.get())[0], 1023);
        EXPECT_EQ(pixelsOf(out.get())[1], 0);
        // The input keeps its pixels; the result is a separate frame.
        EXPECT_EQ(pixelsOf(input.get()), kDepth);
        // Dropping two of 16 bits leaves 14, which the output frame reports.
        EXPECT_EQ(tq_video_frame_get_pixel_available_bit_size(out.get(), error.out()), 14);
        EXPECT_EQ(tq_video_frame_get_width(out.get(), error.out()), 4u);
    }
}

TEST(FirPixelOffsetFix, PassesOverFramesItIsNotForWithoutAnError) {
    struct Case {
        const char* name;
        FramePtr input;
    };
    DepthFacts colour;
    colour.type = TQ_FRAME_COLOR;
    DepthFacts grey;
    grey.format = TQ_FORMAT_Y8;
    DepthFacts disparity;
    disparity.pixelType = TQ_PIXEL_TYPE_DISPARITY;
    FramePtr depth = makeFrame(4, 3, kDepth, {});
    // Each case is a frame the filter does not handle, including a frameset that wraps a valid
    // depth frame. It answers with no frame and leaves the error slot clear.
    Case cases[] = {
        {"colour frame", makeFrame(4, 3, kDepth, colour)},
        {"format 9", makeFrame(4, 3, kDepth, grey)},
        {"disparity codes", makeFrame(4, 3, kDepth, disparity)},
        {"frameset", framesetOf(depth.get())},
    };
    FilterPtr fix = createFilter("FirPixelOffsetFix");
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.input);
        ErrorSlot error;
        FramePtr out(tq_filter_process(fix.get(), c.input.get(), error.out()));
        EXPECT_FALSE(out);
        EXPECT_FALSE(error) << error.message();
    }
    ErrorSlot error;
    // Data that does not hold the resolution is refused instead of read past its end.
    FramePtr cut = makeFrame(4, 3, kDepth, {});
    ASSERT_TRUE(cutData(cut.get(), 10));
    FramePtr out(tq_filter_process(fix.get(), cut.get(), error.out()));
    EXPECT_FALSE(out);
    EXPECT_EQ(error.message(), "frame data size does not match its resolution");
    EXPECT_EQ(error.args(), "FirPixelOffsetFix");
}

TEST(ConfidenceEstimator, MarksDepthInsideTheRangeOfItsUnit) {
    struct Case {
        float scale;
        uint16_t threshold;  // first depth that is no longer confident
    };
    // s * 65535 truncated, low 16 bits: 1.0 -> 65535, 0.5 -> 32767, 2.0 -> 131070 -> 65534.
    const Case cases[] = {{1.0f, 65535}, {0.5f, 32767}, {2.0f, 65534}, {0.001f, 65}};
    // For scale 0.001 the threshold is 65 (65.535 truncated), so only 3, 1, 4, 2 and 7 of kDepth
    // are marked. Zero is never marked at any scale.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        DepthFacts facts;
        facts.valueScale = c.scale;
        FramePtr input = makeFrame(4, 3, kDepth, facts);
        // One estimator per scale is reused for the bare frame and for the frameset, so a second
        // call on the same filter must give the same mask.
        FilterPtr estimator = createFilter("ConfidenceEstimator");
        ASSERT_TRUE(estimator);
        for (bool inFrameset : {false, true}) {
            SCOPED_TRACE(inFrameset ? "frameset" : "depth frame");
            FramePtr given = inFrameset ? framesetOf(input.get()) : nullptr;
            ErrorSlot error;
            FramePtr mask(tq_filter_process(estimator.get(), inFrameset ? given.get() : input.get(), error.out()));
            ASSERT_TRUE(mask) << error.message();
            EXPECT_EQ(tq_frame_get_type(mask.get(), error.out()), TQ_FRAME_CONFIDENCE);
            EXPECT_EQ(tq_frame_get_format(mask.get(), error.out()), TQ_FORMAT_Y8);
            EXPECT_EQ(tq_video_frame_get_width(mask.get(), error.out()), 4u);
            EXPECT_EQ(tq_video_frame_get_height(mask.get(), error.out()), 3u);
            std::vector<uint8_t> expected;
            // 255 marks a nonzero depth below the threshold, and 0 marks every other pixel.
            for (uint16_t d : kDepth) expected.push_back(d != 0 && d < c.threshold ? 255 : 0);
            EXPECT_EQ(bytesOf(mask.get()), expected);
        }
    }
}

TEST(ConfidenceEstimator, RefusesFramesWithoutDepth) {
    DepthFacts infrared;
    infrared.type = TQ_FRAME_IR;
    FramePtr ir = makeFrame(4, 3, kDepth, infrared);
    FramePtr emptySet = framesetOf(ir.get());
    // Neither the IR frame nor a frameset holding only it has depth. Both get error type 4 from
    // filter_process with the filter's name.
    for (const tq_frame_t* input : std::vector<const tq_frame_t*>{ir.get(), emptySet.get()}) {
        FilterPtr estimator = createFilter("ConfidenceEstimator");
        ErrorSlot error;
        FramePtr out(tq_filter_process(estimator.get(), input, error.out()));
        EXPECT_FALSE(out);
        EXPECT_EQ(error.message(), "Estimator confidence failed: doesn't have depth frame");
        EXPECT_EQ(error.function(), "filter_process");
        EXPECT_EQ(error.args(), "ConfidenceEstimator");
        EXPECT_EQ(error.type(), 4);
    }
}

TEST(ConfidenceEstimator, PassesOverOtherDepthAndRefusesShortData) {
    FilterPtr estimator = createFilter("ConfidenceEstimator");
    DepthFacts plain;
    plain.pixelType = TQ_PIXEL_TYPE_TOF_DEPTH;
    FramePtr tof = makeFrame(4, 3, kDepth, plain);
    ErrorSlot error;
    // A TOF depth frame is passed over with no mask and a clear error slot, unlike the frames
    // without depth, which are refused.
    FramePtr out(tq_filter_process(estimator.get(), tof.get(), error.out()));
    EXPECT_FALSE(out);
    EXPECT_FALSE(error) << error.message();

    FramePtr cut = makeFrame(4, 3, kDepth, {});
    // Two bytes short of the 24 a 4x3 Y16 frame needs is still refused with the size error.
    ASSERT_TRUE(cutData(cut.get(), 22));
    out.reset(tq_filter_process(estimator.get(), cut.get(), error.out()));
    EXPECT_FALSE(out);
    EXPECT_EQ(error.message(), "frame data size does not match its resolution");
}

}  // namespace
