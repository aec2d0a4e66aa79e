// TemporalFilter through the host by name: its schema, argument-vector configuration with its errors and
// partial storing, the blend over a sequence, history restarts, reset, and framesets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

class TemporalFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        filter_ = createFilter("TemporalFilter");
        ASSERT_TRUE(filter_);
    }

    // Runs one frame of width x height through the filter and returns the output pixels.
    std::vector<uint16_t> run(const std::vector<uint16_t>& pixels, uint32_t width, uint32_t height) {
        FramePtr input = makeDepthFrame(width, height, pixels);
        ErrorSlot error;
        FramePtr output(tq_filter_process(filter_.get(), input.get(), &error));
        EXPECT_TRUE(output) << error.message();
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(pixelsOf(input.get()), pixels) << "the input frame must never change";
        return output ? pixelsOf(output.get()) : std::vector<uint16_t>{};
    }
    std::vector<uint16_t> run(const std::vector<uint16_t>& pixels) {
        return run(pixels, static_cast<uint32_t>(pixels.size()), 1);
    }

    void update(std::vector<const char*> argv, ErrorSlot& error) {
        tq_filter_update_config(filter_.get(), static_cast<uint8_t>(argv.size()), argv.data(), &error);
    }

    FilterPtr filter_;
};

TEST_F(TemporalFilterTest, PublishesItsSchema) {
    ErrorSlot error;
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error),
                 "diff_scale, float, 0.1, 1, 0.01, 0.1, difference scale for neighbour frame\n"
                 "weight, float, 0.1, 1, 0.01, 0.4, weight for the current frame value");
    EXPECT_DOUBLE_EQ(tq_filter_get_config_value(filter_.get(), "diff_scale", &error), 0.1);
    EXPECT_DOUBLE_EQ(tq_filter_get_config_value(filter_.get(), "weight", &error), 0.4);
    EXPECT_FALSE(error);
}

TEST_F(TemporalFilterTest, BlendsCloseValidPixelsWithTheHistory) {
    // Columns: blended, too far apart, becomes a hole, appears from a hole, unchanged.
    EXPECT_EQ(run({1000, 1000, 1000, 0, 3000}), (std::vector<uint16_t>{1000, 1000, 1000, 0, 3000}));
    EXPECT_EQ(run({1050, 1200, 0, 900, 3000}), (std::vector<uint16_t>{1020, 1200, 0, 900, 3000}));
    // The history took every output: 1020 and 1200 blend now, the former hole has nothing to blend with.
    EXPECT_EQ(run({1020, 1250, 1000, 900, 3000}), (std::vector<uint16_t>{1020, 1220, 1000, 900, 3000}));
}

TEST_F(TemporalFilterTest, AnIdenticalSecondFrameKeepsEveryValue) {
    std::vector<uint16_t> all(65535);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i + 1);
    EXPECT_EQ(run(all, 257, 255), all);
    EXPECT_EQ(run(all, 257, 255), all);
}

TEST_F(TemporalFilterTest, ResolutionChangeRestartsTheHistory) {
    run({1000, 1000, 1000, 1000}, 2, 2);
    // Same pixel count, other shape: still a new resolution, so nothing is blended.
    EXPECT_EQ(run({1050, 1050, 1050, 1050}, 4, 1), (std::vector<uint16_t>{1050, 1050, 1050, 1050}));
    EXPECT_EQ(run({1000, 1000, 1000, 1000}, 4, 1), (std::vector<uint16_t>{1030, 1030, 1030, 1030}));
}

TEST_F(TemporalFilterTest, ArgumentCountErrorChangesNothing) {
    ErrorSlot error;
    update({"0.5"}, error);
    EXPECT_EQ(error.message(), "the number of params error");
    EXPECT_EQ(error.function(), "update_filter_config");
    EXPECT_EQ(error.args(), "argc");
    EXPECT_EQ(error.type(), 4);
    run({1000});
    EXPECT_EQ(run({1050}), std::vector<uint16_t>{1020});  // defaults still in force
}

TEST_F(TemporalFilterTest, RangeErrorsNameTheParameterAndKeepEarlierValues) {
    struct Case {
        std::vector<const char*> argv;
        const char* args;
    };
    const Case cases[] = {{{"0.05", "0.4"}, "diff_scale"},
                          {{"1.5", "0.4"}, "diff_scale"},
                          {{"nan", "0.4"}, "diff_scale"},
                          {{"0.5", "0.01"}, "weight"},
                          {{"0.5", "abc"}, "weight"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ErrorSlot error;
        update(c.argv, error);
        EXPECT_EQ(error.message(), "params out of range");
        EXPECT_EQ(error.function(), "update_filter_config");
        EXPECT_EQ(error.args(), c.args);
        EXPECT_EQ(error.type(), 4);
    }
    // The last refusals stored diff_scale 0.5 before failing on weight, so 1000 -> 1200 now blends
    // (200 is below 500) with the old weight 0.4.
    run({1000});
    EXPECT_EQ(run({1200}), std::vector<uint16_t>{1080});
}

TEST_F(TemporalFilterTest, ValidConfigurationTakesEffectAndResetRestoresDefaults) {
    ErrorSlot error;
    update({"1", "1"}, error);
    ASSERT_FALSE(error) << error.message();
    run({1000});
    EXPECT_EQ(run({1500}), std::vector<uint16_t>{1500});  // weight 1 keeps the current frame

    tq_filter_reset(filter_.get(), &error);
    ASSERT_FALSE(error);
    // History dropped: 1000 passes; defaults back: 1050 blends to 1020.
    EXPECT_EQ(run({1000}), std::vector<uint16_t>{1000});
    EXPECT_EQ(run({1050}), std::vector<uint16_t>{1020});
}

TEST_F(TemporalFilterTest, HostRefusesAValueTheFilterRefuses) {
    ErrorSlot error;
    tq_filter_set_config_value(filter_.get(), "weight", 0.05, &error);
    EXPECT_TRUE(error);
    error.clear();
    EXPECT_DOUBLE_EQ(tq_filter_get_config_value(filter_.get(), "weight", &error), 0.4);
    tq_filter_set_config_value(filter_.get(), "weight", 1.0, &error);
    ASSERT_FALSE(error) << error.message();
    run({1000});
    EXPECT_EQ(run({1090}), std::vector<uint16_t>{1090});
}

TEST_F(TemporalFilterTest, FramesetInGivesFramesetOut) {
    ErrorSlot error;
    FramePtr frameset(tq_create_frameset(&error));
    FramePtr first = makeDepthFrame(2, 1, {1000, 2000});
    tq_frameset_push_frame(frameset.get(), first.get(), &error);
    FramePtr out1(tq_filter_process(filter_.get(), frameset.get(), &error));
    ASSERT_TRUE(out1) << error.message();

    FramePtr frameset2(tq_create_frameset(&error));
    FramePtr second = makeDepthFrame(2, 1, {1050, 2100});
    tq_frameset_push_frame(frameset2.get(), second.get(), &error);
    FramePtr out2(tq_filter_process(filter_.get(), frameset2.get(), &error));
    ASSERT_TRUE(out2) << error.message();
    ASSERT_EQ(frameType(out2.get()), TQ_FRAME_SET);
    FramePtr depth(tq_frameset_get_depth_frame(out2.get(), &error));
    ASSERT_TRUE(depth);
    EXPECT_EQ(pixelsOf(depth.get()), (std::vector<uint16_t>{1020, 2040}));
    EXPECT_EQ(pixelsOf(second.get()), (std::vector<uint16_t>{1050, 2100}));
}

TEST_F(TemporalFilterTest, RefusesFramesWithoutDepth) {
    ErrorSlot error;
    FramePtr colour(tq_create_video_frame(TQ_FRAME_COLOR, TQ_FORMAT_Y16, 2, 2, 0, &error));
    FramePtr output(tq_filter_process(filter_.get(), colour.get(), &error));
    EXPECT_FALSE(output);
    EXPECT_EQ(error.message(), "invalid frame type error");
    EXPECT_EQ(error.type(), 4);
}

}  // namespace
