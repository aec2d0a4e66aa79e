// SpatialFastFilter, SpatialModerateFilter and SpatialAdvancedFilter through the host by name: schemas,
// argument-vector configuration with its refusals, the kernel each frame kind reaches with the working
// parameters derived from the frame facts (worked band tables), framesets, refused frames and
// frame facts, reset, and frames and reconfiguration from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "reference/average_smoothing_reference.h"
#include "reference/median_smoothing_reference.h"
#include "reference/recursive_smoothing_reference.h"
#include "refine/depth_samples.h"
#include "support/depth_facts_filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

constexpr uint32_t kWidth = 37;
constexpr uint32_t kHeight = 19;

// Depth of a disparity-based stream in millimetres: 8 fraction bits, baseline x fx = 25000.
const DepthFacts kStereoDepth{TQ_PIXEL_TYPE_D2D_DEPTH, 1.0f, 14, 6, 50.0f, 500.0};
const DepthFacts kPlainDepth{};

FramePtr makeFrame(const std::vector<uint16_t>& pixels, const DepthFacts& facts) {
    return makeFactsFrame(pixels, kWidth, kHeight, facts);
}

class SpatialFilterTest : public DepthFactsFilterTest {
protected:
    SpatialFilterTest() : DepthFactsFilterTest("SpatialFastFilter") {}

    using DepthFactsFilterTest::run;

    void update(std::vector<const char*> argv, ErrorSlot& error) {
        updateConfig(filter_.get(), std::move(argv), error);
    }
    // Filters one frame of the test's size; the input must come back unchanged.
    std::vector<uint16_t> run(const std::vector<uint16_t>& pixels, const DepthFacts& facts) {
        return run(pixels, kWidth, kHeight, facts);
    }

    const std::vector<uint16_t> depth_ = syntheticDepth(kWidth, kHeight, 31, 1500, 40);
};

// The worked table for stereo depth in millimetres with disp_diff 160.
const std::vector<uint16_t> kStereoTable = {6, 25, 56, 100, 156, 225, 306};
const std::vector<uint16_t> kPlainTable = {160, 320, 480, 640, 800, 960, 1120};

std::vector<uint16_t> medianOf(const std::vector<uint16_t>& src, int window) {
    std::vector<uint16_t> out(src.size());
    (window == 3 ? tqref::median3x3 : tqref::median5x5)(src, out, kWidth, kHeight);
    return out;
}

TEST_F(SpatialFilterTest, PublishSchemas) {
    struct Case {
        const char* name;
        const char* schema;
    };
    const Case cases[] = {
        {"SpatialFastFilter", "radius, integer, 3, 5, 2, 3, window size"},
        {"SpatialModerateFilter",
         "magnitude, integer, 1, 3, 1, 1, number of filtering iterations\n"
         "disp_diff, integer, 1, 10000, 1, 160, threshold for non-edge transitions\n"
         "radius, integer, 3, 7, 2, 5, window size"},
        {"SpatialAdvancedFilter",
         "magnitude, integer, 1, 5, 1, 1, number of filtering iterations\n"
         "alpha, float, 0.1, 1, 0.01, 0.5, weight for the current pixel value\n"
         "disp_diff, integer, 1, 10000, 1, 160, threshold for non-edge transitions\n"
         "radius, integer, 0, 8, 1, 1, radius of holes in depth image to be filled"},
    };
    for (const Case& c : cases) {
        use(c.name);
        ErrorSlot error;
        EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error), c.schema) << c.name;
        EXPECT_FALSE(error);
    }
}

TEST_F(SpatialFilterTest, RefuseWrongCountsAndValuesOutOfRange) {
    expectRefusedConfigs({
        {"SpatialFastFilter", {"3", "5"}, "the number of params error", "argc"},
        {"SpatialFastFilter", {"4"}, "params out of range", "radius"},
        {"SpatialFastFilter", {"-3"}, "params out of range", "radius"},
        {"SpatialModerateFilter", {"1", "160"}, "the number of params error", "argc"},
        {"SpatialModerateFilter", {"4", "160", "5"}, "params out of range", "magnitude"},
        {"SpatialModerateFilter", {"2", "0", "5"}, "params out of range", "disp_diff"},
        {"SpatialModerateFilter", {"2", "10001", "5"}, "params out of range", "disp_diff"},
        {"SpatialModerateFilter", {"2", "160", "8"}, "params out of range", "radius"},
        {"SpatialModerateFilter", {"2", "160", "-1"}, "params out of range", "radius"},
        {"SpatialAdvancedFilter", {"1", "0.5", "160"}, "the number of params error", "argc"},
        {"SpatialAdvancedFilter", {"6", "0.5", "160", "1"}, "params out of range", "magnitude"},
        {"SpatialAdvancedFilter", {"2", "0.09", "160", "1"}, "params out of range", "alpha"},
        {"SpatialAdvancedFilter", {"2", "1.01", "160", "1"}, "params out of range", "alpha"},
        {"SpatialAdvancedFilter", {"2", "nan", "160", "1"}, "params out of range", "alpha"},
        {"SpatialAdvancedFilter", {"2", "0.5", "-160", "1"}, "params out of range", "disp_diff"},
        {"SpatialAdvancedFilter", {"2", "0.5", "160", "9"}, "params out of range", "radius"},
    });
}

TEST_F(SpatialFilterTest, FastRunsTheMedianOfItsRadius) {
    use("SpatialFastFilter");
    EXPECT_EQ(run(depth_, kPlainDepth), medianOf(depth_, 3));
    ErrorSlot error;
    update({"5"}, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(run(depth_, kPlainDepth), medianOf(depth_, 5));
    // A refused value keeps the radius in force.
    update({"4"}, error);
    EXPECT_TRUE(error);
    error.clear();
    EXPECT_EQ(run(depth_, kStereoDepth), medianOf(depth_, 5));
    tq_filter_reset(filter_.get(), &error);
    ASSERT_FALSE(error);
    EXPECT_EQ(run(depth_, kPlainDepth), medianOf(depth_, 3));
}

TEST_F(SpatialFilterTest, ModerateAveragesWithTheBandTableOfTheFrame) {
    use("SpatialModerateFilter");
    struct Case {
        const char* name;
        DepthFacts facts;
        std::vector<uint16_t> lut;
        long long threshold;
    };
    DepthFacts disparity = kStereoDepth;
    disparity.pixelType = TQ_PIXEL_TYPE_DISPARITY;
    disparity.availableBits = 9;  // 3 fraction bits: 160 / 2^8 pixel is 5 in the frame's units
    const Case cases[] = {
        {"plain depth", kPlainDepth, kPlainTable, 0},
        {"stereo depth", kStereoDepth, kStereoTable, 0},
        {"disparity, no table", disparity, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> expected = depth_;
        tqref::averageFilter(expected, 5, kWidth, kHeight, 1, c.lut, 9, c.threshold);
        EXPECT_EQ(run(depth_, c.facts), expected);
    }
    // Every value is checked before any is stored: the refused radius leaves magnitude 1 in force.
    ErrorSlot error;
    update({"3", "160", "9"}, error);
    EXPECT_EQ(error.args(), "radius");
    error.clear();
    std::vector<uint16_t> expected = depth_;
    tqref::averageFilter(expected, 5, kWidth, kHeight, 1, kPlainTable, 9, 0);
    EXPECT_EQ(run(depth_, kPlainDepth), expected);

    update({"2", "320", "3"}, error);
    ASSERT_FALSE(error) << error.message();
    expected = depth_;
    tqref::averageFilter(expected, 3, kWidth, kHeight, 2, {320, 640, 960, 1280, 1600, 1920, 2240}, 9, 0);
    EXPECT_EQ(run(depth_, kPlainDepth), expected);
}

TEST_F(SpatialFilterTest, AdvancedSmoothsDepthWithTheTableAndDisparityWithItsStep) {
    use("SpatialAdvancedFilter");
    ErrorSlot error;
    update({"2", "0.5", "160", "3"}, error);
    ASSERT_FALSE(error) << error.message();

    std::vector<uint16_t> expected = depth_;
    for (int round = 0; round < 2; ++round) {
        tqref::recursiveRound(expected, kWidth, kHeight, tqref::bandThreshold(kStereoTable, 9), 3, true, true);
    }
    EXPECT_EQ(run(depth_, kStereoDepth), expected);

    // Disparity with 3 fraction bits: the step 160 / 2^8 pixel is 5 units, and one round whatever the
    // magnitude.
    DepthFacts disparity = kStereoDepth;
    disparity.pixelType = TQ_PIXEL_TYPE_DISPARITY;
    disparity.availableBits = 9;
    expected = depth_;
    tqref::recursiveRound(expected, kWidth, kHeight, tqref::fixedThreshold(5.0f), 3, true, true);
    EXPECT_EQ(run(depth_, disparity), expected);
}

TEST_F(SpatialFilterTest, ResetRestoresTheDefaultsAndIgnoredRecordsChangeNothing) {
    std::vector<uint16_t> averaged = depth_;
    tqref::averageFilter(averaged, 5, kWidth, kHeight, 1, kPlainTable, 9, 0);
    std::vector<uint16_t> smoothed = depth_;
    tqref::recursiveRound(smoothed, kWidth, kHeight, tqref::bandThreshold(kPlainTable, 9), 1, true, true);
    struct Case {
        const char* filter;
        std::vector<const char*> other;  // a configuration other than the defaults
        std::vector<uint16_t> defaults;  // plain depth through the defaults
    };
    const Case cases[] = {
        {"SpatialFastFilter", {"5"}, medianOf(depth_, 3)},
        {"SpatialModerateFilter", {"3", "40", "7"}, averaged},
        {"SpatialAdvancedFilter", {"5", "0.2", "40", "8"}, smoothed},
    };
    const uint8_t record[4] = {7, 3, 0x28, 0x00};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        use(c.filter);
        EXPECT_EQ(run(depth_, kPlainDepth), c.defaults);
        ErrorSlot error;
        update(c.other, error);
        ASSERT_FALSE(error) << error.message();
        const std::vector<uint16_t> other = run(depth_, kPlainDepth);
        EXPECT_NE(other, c.defaults);
        // A binary record is at most printed; the configuration in force stays.
        testing::internal::CaptureStdout();
        tq_filter_set_config_data(filter_.get(), record, sizeof(record), &error);
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(error);
        EXPECT_EQ(run(depth_, kPlainDepth), other);
        // After a reset the defaults are in force again, for a frame of the same facts too.
        tq_filter_reset(filter_.get(), &error);
        ASSERT_FALSE(error);
        EXPECT_EQ(run(depth_, kPlainDepth), c.defaults);
        // The stored values again change nothing.
        update(c.other, error);
        ASSERT_FALSE(error);
        EXPECT_EQ(run(depth_, kPlainDepth), other);
        update(c.other, error);
        ASSERT_FALSE(error);
        EXPECT_EQ(run(depth_, kPlainDepth), other);
    }
}

TEST_F(SpatialFilterTest, FramesOfOtherFactsAndReconfigurationFromOtherThreadsNeverMix) {
    use("SpatialAdvancedFilter");
    DepthFacts disparity = kStereoDepth;
    disparity.pixelType = TQ_PIXEL_TYPE_DISPARITY;
    disparity.availableBits = 9;  // a step of 5 in the frame's units
    const std::vector<const char*> configs[2] = {{"1", "0.5", "160", "1"}, {"2", "0.5", "160", "3"}};
    const uint16_t radius[2] = {1, 3};
    // What each thread's frames may become: one result per configuration.
    std::vector<uint16_t> plain[2];
    std::vector<uint16_t> disparate[2];
    for (int k = 0; k < 2; ++k) {
        plain[k] = depth_;
        for (int round = 0; round <= k; ++round) {
            tqref::recursiveRound(plain[k], kWidth, kHeight, tqref::bandThreshold(kPlainTable, 9), radius[k], true,
                                  true);
        }
        disparate[k] = depth_;
        tqref::recursiveRound(disparate[k], kWidth, kHeight, tqref::fixedThreshold(5.0f), radius[k], true, true);
    }
    ASSERT_NE(plain[0], disparate[0]);
    ASSERT_NE(plain[1], disparate[1]);
    const FramePtr plainFrame = makeFrame(depth_, kPlainDepth);
    const FramePtr disparityFrame = makeFrame(depth_, disparity);

    const WrongOutputs wrong =
        runWhileReconfiguring(configs, plainFrame.get(), plain, disparityFrame.get(), disparate, 400);
    EXPECT_EQ(wrong.first, 0);
    EXPECT_EQ(wrong.second, 0);
}

TEST_F(SpatialFilterTest, FramesetInGivesFramesetOut) {
    use("SpatialAdvancedFilter");
    FramePtr depth = makeFrame(depth_, kPlainDepth);
    std::vector<uint16_t> expected = depth_;
    tqref::recursiveRound(expected, kWidth, kHeight, tqref::bandThreshold(kPlainTable, 9), 1, true, true);
    EXPECT_EQ(runFrameset(depth.get()), expected);
}

TEST_F(SpatialFilterTest, RefuseFramesWithoutDepth) {
    for (const char* name : {"SpatialFastFilter", "SpatialModerateFilter", "SpatialAdvancedFilter"}) {
        SCOPED_TRACE(name);
        use(name);
        expectRefusesFramesWithoutDepth();
    }
}

TEST_F(SpatialFilterTest, RefuseATableThatCannotBeBuiltEveryTime) {
    // (The host refuses value scales not above 0, so a frame cannot carry a depth unit of 0; that check
    // is tested beside the table.)
    DepthFacts noBaseline = kStereoDepth;
    noBaseline.baseline = 0.0f;
    struct Case {
        const char* name;
        DepthFacts facts;
        const char* message;
        const char* args;
    };
    const Case cases[] = {
        {"no baseline", noBaseline, "update depth diff lut error", "updateDepthDiffLut()"},
    };
    for (const char* name : {"SpatialModerateFilter", "SpatialAdvancedFilter"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << name << " " << c.name);
            use(name);
            // The same facts twice: the second frame is refused as well, never run with a stale table.
            for (int frame = 0; frame < 2; ++frame) {
                expectRefused(depth_, kWidth, kHeight, c.facts, c.message, "updateConfig", c.args, 4);
            }
            // Usable facts afterwards work again.
            EXPECT_FALSE(run(depth_, kPlainDepth).empty());
        }
    }
}

TEST_F(SpatialFilterTest, ModeratePrintsTheDisparityStepOfABinaryRecord) {
    use("SpatialModerateFilter");
    const uint8_t record[4] = {5, 1, 0x40, 0x01};  // radius 5, magnitude 1, disp_diff 320
    ErrorSlot error;
    testing::internal::CaptureStdout();
    tq_filter_set_config_data(filter_.get(), record, sizeof(record), &error);
    tq_filter_set_config_data(filter_.get(), record, 3, &error);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "pa: 320\n");
    EXPECT_FALSE(error);
    // It changes nothing.
    std::vector<uint16_t> expected = depth_;
    tqref::averageFilter(expected, 5, kWidth, kHeight, 1, kPlainTable, 9, 0);
    EXPECT_EQ(run(depth_, kPlainDepth), expected);
}

}  // namespace
