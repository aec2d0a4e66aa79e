// TemporalFilter through the host by name: its schema, argument-vector configuration with its errors and
// partial storing, the blend over a sequence, history restarts, reset, and framesets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

class TemporalFilterTest : public HostFilterTest {
protected:
    TemporalFilterTest() : HostFilterTest("TemporalFilter") {}
    using HostFilterTest::run;

    // Runs one frame of width x height through the filter and returns the output pixels.
    std::vector<uint16_t> run(const std::vector<uint16_t>& pixels, uint32_t width, uint32_t height) {
        FramePtr input = makeDepthFrame(width, height, pixels);
        EXPECT_TRUE(input);
        return run(input.get());
    }
    std::vector<uint16_t> run(const std::vector<uint16_t>& pixels) {
        return run(pixels, static_cast<uint32_t>(pixels.size()), 1);
    }

    void update(std::vector<const char*> argv, ErrorSlot& error) {
        updateConfig(filter_.get(), std::move(argv), error);
    }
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
    FramePtr first = makeDepthFrame(2, 1, {1000, 2000});
    ASSERT_TRUE(first);
    EXPECT_EQ(runFrameset(first.get()), (std::vector<uint16_t>{1000, 2000}));

    FramePtr second = makeDepthFrame(2, 1, {1050, 2100});
    ASSERT_TRUE(second);
    EXPECT_EQ(runFrameset(second.get()), (std::vector<uint16_t>{1020, 2040}));
    EXPECT_EQ(pixelsOf(second.get()), (std::vector<uint16_t>{1050, 2100}));
}

TEST_F(TemporalFilterTest, RefusesFramesWithoutDepth) {
    expectRefusesFramesWithoutDepth();
}

// A refused frame leaves the history alone: the next frame of the stream still blends with it. A
// resolution far beyond what the data holds is refused before any history is sized for it.
TEST_F(TemporalFilterTest, RefusesDataThatDoesNotHoldTheResolution) {
    // A frame of width x height, given a stream profile of claimedWidth x claimedHeight when claimedWidth
    // is not 0, its data cut to `bytes` otherwise.
    struct Case {
        const char* name;
        uint32_t width, height;
        uint32_t claimedWidth, claimedHeight;
        size_t bytes;
    };
    const Case cases[] = {
        {"data cut short", 4, 1, 0, 0, 6},
        {"data cut to nothing", 4, 1, 0, 0, 0},
        {"a profile far larger than the data", 2, 2, 60000, 60000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(run({1000, 1000, 1000, 1000}, 2, 2), (std::vector<uint16_t>{1000, 1000, 1000, 1000}));
        FramePtr input = makeDepthFrame(c.width, c.height, std::vector<uint16_t>(c.width * c.height, 1050));
        ASSERT_TRUE(input);
        if (c.claimedWidth != 0) {
            ErrorSlot error;
            ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, c.claimedWidth,
                                                              c.claimedHeight, 30, error.out()));
            tq_frame_set_stream_profile(input.get(), profile.get(), error.out());
            ASSERT_FALSE(error) << error.message();
            ASSERT_EQ(tq_video_frame_get_width(input.get(), error.out()), c.claimedWidth);
        } else {
            ASSERT_TRUE(cutData(input.get(), c.bytes));
        }
        expectRefusesDataOfAnotherSize(input.get());
        EXPECT_EQ(run({1050, 1050, 1050, 1050}, 2, 2), (std::vector<uint16_t>{1020, 1020, 1020, 1020}));
    }
}

}  // namespace
