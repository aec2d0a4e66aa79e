// HoleFillingFilter through the host by name: its schema and mode configuration with the texts it
// refuses, each mode on depth and on disparity frames (where nearest and farthest trade places), reset,
// framesets, and the frames it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/hole_filling_reference.h"
#include "refine/depth_samples.h"
#include "support/direct_context.h"
#include "support/filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

// 3 x 3 with only the centre a hole: 1000 above, 1200 below, 900 to the left.
const std::vector<uint16_t> kCross = {5, 1000, 5, 900, 0, 5, 5, 1200, 5};

class HoleFillingFilterTest : public HostFilterTest {
protected:
    HoleFillingFilterTest() : HostFilterTest("HoleFillingFilter") {}
    using HostFilterTest::run;

    // Builds a depth frame, sets its pixel type (ToF depth unless another is given) and runs the
    // filter. If the build fails it returns an empty vector, so the caller's comparison fails
    // instead of indexing nothing.
    std::vector<uint16_t> run(const std::vector<uint16_t>& pixels, uint32_t width, uint32_t height,
                              TQPixelType pixelType = TQ_PIXEL_TYPE_TOF_DEPTH) {
        FramePtr input = makeDepthFrame(width, height, pixels);
        EXPECT_TRUE(input);
        if (!input) return {};
        ErrorSlot error;
        tq_video_frame_set_pixel_type(input.get(), pixelType, &error);
        EXPECT_FALSE(error) << error.message();
        return run(input.get());
    }

    // The centre of kCross after the filter.
    uint16_t centre(TQPixelType pixelType = TQ_PIXEL_TYPE_TOF_DEPTH) {
        const std::vector<uint16_t> out = run(kCross, 3, 3, pixelType);
        // A short output yields 0, which no case expects, so the mismatch is reported instead of
        // being read out of range.
        return out.size() == kCross.size() ? out[4] : 0;
    }
};

TEST_F(HoleFillingFilterTest, PublishesItsSchema) {
    ErrorSlot error;
    // The schema line gives the mode as an integer from 0 to 2 and names the three modes in that
    // order.
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error),
                 "hole_filling_mode, integer, 0, 2, 1, 0, TQ_HOLE_FILL_TOP/TQ_HOLE_FILL_NEAREST/TQ_HOLE_FILL_FAREST\n");
    EXPECT_FALSE(error);
}

TEST_F(HoleFillingFilterTest, EachModeFillsAsItsRuleSays) {
    struct Case {
        const char* mode;
        TQPixelType pixelType;
        uint16_t centre;
    };
    // On depth, top takes 1000 from above, nearest takes the smallest neighbour, 900, and farthest
    // takes the largest, 1200; D2D depth follows the same depth rules. On disparity, top is
    // unchanged, while nearest and farthest swap to 1200 and 900.
    const Case cases[] = {
        {"0", TQ_PIXEL_TYPE_TOF_DEPTH, 1000}, {"1", TQ_PIXEL_TYPE_TOF_DEPTH, 900},
        {"2", TQ_PIXEL_TYPE_TOF_DEPTH, 1200}, {"1", TQ_PIXEL_TYPE_D2D_DEPTH, 900},
        // Disparity codes: the nearest depth is the largest code.
        {"0", TQ_PIXEL_TYPE_DISPARITY, 1000}, {"1", TQ_PIXEL_TYPE_DISPARITY, 1200},
        {"2", TQ_PIXEL_TYPE_DISPARITY, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + ", pixel type " + std::to_string(c.pixelType));
        // A fresh filter for each case keeps one case's mode from carrying into the next.
        SetUp();
        configure({c.mode});
        EXPECT_EQ(centre(c.pixelType), c.centre);
    }
}

TEST_F(HoleFillingFilterTest, MatchesTheRulesOnRecordedDepth) {
    std::vector<DepthImage> frames = recordedDepth();
    if (frames.empty()) {
        // Without the recordings, a synthetic frame with holes stands in.
        frames.push_back({61, 23, syntheticDepth(61, 23, 4)});
    }
    // The frames keep the default ToF depth type and the reference takes no pixel type, so only
    // the depth rules are checked here.
    for (const DepthImage& frame : frames) {
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(mode);
            const std::string text = std::to_string(mode);
            configure({text.c_str()});
            std::vector<uint16_t> expected = frame.pixels;
            tqref::holeFilling(expected, frame.width, frame.height, mode);
            EXPECT_EQ(run(frame.pixels, frame.width, frame.height), expected);
        }
    }
}

TEST_F(HoleFillingFilterTest, RefusedModesKeepTheModeInForce) {
    configure({"2"});
    struct Case {
        std::vector<const char*> argv;
        const char* message;
        const char* args;
    };
    // An out-of-range mode is reported against argv; a wrong count, including none at all, is
    // reported against argc.
    const Case cases[] = {
        {{"3"}, "invalid hole filling mode params", "argv"},
        {{"-1"}, "invalid hole filling mode params", "argv"},
        {{"1", "1"}, "the number of params error", "argc"},
        {{}, "the number of params error", "argc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ErrorSlot error;
        updateConfig(filter_.get(), c.argv, error);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.function(), "update_filter_config");
        EXPECT_EQ(error.args(), c.args);
        EXPECT_EQ(error.type(), 4);
        EXPECT_EQ(centre(), 1200) << "the farthest rule must still be in force";
    }
}

TEST_F(HoleFillingFilterTest, ANullArgumentTextIsNoMode) {
    // Goes straight to the context's update_config so that a null entry, and a null argv array,
    // can be passed with a count of 1.
    ContextPtr context = refineContext("HoleFillingFilter");
    ASSERT_TRUE(context);
    const char* two[] = {"2"};
    ErrorSlot error;
    context->update_config(context->filter, 1, two, &error);
    ASSERT_FALSE(error) << error.message();
    const char* missing[] = {nullptr};
    context->update_config(context->filter, 1, missing, &error);
    EXPECT_EQ(error.message(), "invalid hole filling mode params");
    // The slot is cleared after each refusal so that the next message is checked on its own.
    error.clear();
    context->update_config(context->filter, 1, nullptr, &error);
    EXPECT_EQ(error.message(), "invalid hole filling mode params");
    error.clear();
    // Processing a frame after both refusals shows that mode 2 survived them.
    FramePtr input = makeDepthFrame(3, 3, kCross);
    FramePtr output(context->process(context->filter, input.get(), &error));
    ASSERT_TRUE(output) << error.message();
    EXPECT_EQ(pixelsOf(output.get())[4], 1200) << "the farthest rule must still be in force";
}

TEST_F(HoleFillingFilterTest, ResetReturnsToTheTopRule) {
    configure({"1"});
    ErrorSlot error;
    // Reset drops mode 1 and returns to mode 0, so the centre takes 1000 from above.
    tq_filter_reset(filter_.get(), &error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(centre(), 1000);
}

TEST_F(HoleFillingFilterTest, FramesetsAndFramesItRefuses) {
    configure({"2"});
    FramePtr depth = makeDepthFrame(3, 3, kCross);
    ASSERT_TRUE(depth);
    const std::vector<uint16_t> filled = runFrameset(depth.get());
    ASSERT_EQ(filled.size(), kCross.size());
    EXPECT_EQ(filled[4], 1200);
    expectRefusesFramesWithoutDepth();
    // The depth frame, already used for the frameset, is then shortened so that its data size no
    // longer matches its dimensions.
    ASSERT_TRUE(cutData(depth.get(), 10));
    expectRefusesDataOfAnotherSize(depth.get());
    ErrorSlot error;
    // A null input must come back as a null output.
    EXPECT_FALSE(FramePtr(tq_filter_process(filter_.get(), nullptr, error.out())));
}

}  // namespace
