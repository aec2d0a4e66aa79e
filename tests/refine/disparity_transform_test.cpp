// DisparityTransform through the host by name: worked conversions, whole tables against the stereo and
// mono rules, the configuration rules, table rebuilds, refusals and degenerate stream parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "reference/disparity_reference.h"
#include "support/disparity_frames.h"
#include "support/disparity_filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

// The worked example: stereo, pack mode 2, 12 bits (d = code / 16), baseline 50, fx 500.
TQDisparityParam workedParam() {
    return stereoParam(50.0f, 500.0, 12, 2);
}

// The fixture hands the filter registered as "DisparityTransform" to the shared disparity fixture;
// tests that loop over cases call SetUp() again at the start of each case so that no configuration
// carries over.
class DisparityTransformTest : public DisparityFilterTest {
protected:
    DisparityTransformTest() : DisparityFilterTest("DisparityTransform") {}
};

// Only the parameters and the width are set; every other field keeps its default from
// DisparityFrameFacts, so callers pass one code per column.
DisparityFrameFacts rowFacts(const TQDisparityParam& p, uint32_t width) {
    DisparityFrameFacts facts;
    facts.param = p;
    facts.width = width;
    return facts;
}

// Each schema line reads name, type, lower bound, upper bound, step, default, description; the
// bounds here are the ones InvalidValuesAreIgnoredWithoutAReport probes just outside of.
TEST_F(DisparityTransformTest, PublishesItsSchema) {
    ErrorSlot error;
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error),
                 "max_depth, uint32_t, 1, 65535, 1, 10000, value max depth\n"
                 "min_depth, uint32_t, 1, 65535, 1, 100, value min depth\n"
                 "depth_uint, float, 0.001, 10.0, 0.001, 1.0, value depth uint");
}

// Depth is baseline * fx / d: code 160 gives d = 160 / 16 = 10 and 50 * 500 / 10 = 2500, which
// exceeds a max_depth of 2000 and so becomes 0, and which is also dropped when invalidDisp equals
// that same d of 10.
TEST_F(DisparityTransformTest, WorkedStereoValues) {
    struct Case {
        const char* name;
        const char* maxDepth;
        int32_t invalidDisp;
        uint16_t code;
        uint16_t depth;
    };
    const Case cases[] = {
        {"code 160 is disparity 10", "65535", 0, 160, 2500},
        {"code 0 has no disparity", "65535", 0, 0, 0},
        {"beyond max_depth", "2000", 0, 160, 0},
        {"the invalid disparity", "65535", 10, 160, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The three strings are max_depth, min_depth and depth_uint in schema order.
        configure({c.maxDepth, "1", "1"});
        TQDisparityParam p = workedParam();
        p.invalidDisp = c.invalidDisp;
        EXPECT_EQ(run(rowFacts(p, 1), {c.code}), std::vector<uint16_t>{c.depth});
    }
}

// Only the upper twelve bits are a code: the output puts the depth back in those bits over the
// untouched low four, (2500 << 4) | 5 = 40005.
TEST_F(DisparityTransformTest, Z16ConfidenceConvertsTheUpperTwelveBitsAndKeepsConfidence) {
    configure({"65535", "1", "1"});
    DisparityFrameFacts facts = rowFacts(workedParam(), 1);
    facts.format = TQ_FORMAT_Z16_CONFIDENCE;
    // 0x0A05: code 0xA0 (160, depth 2500) with confidence 5.
    EXPECT_EQ(run(facts, {0x0A05}), std::vector<uint16_t>{(2500 << 4) | 5});
}

// Returns a copy with unit, minDisparity, dispOffset and invalidDisp replaced; everything else
// stays as in the given parameters.
TQDisparityParam withFields(TQDisparityParam p, float unit, float minDisparity, float dispOffset, int32_t invalidDisp) {
    p.unit = unit;
    p.minDisparity = minDisparity;
    p.dispOffset = dispOffset;
    p.invalidDisp = invalidDisp;
    return p;
}

// Clearing isDualCamera is what sends a case to the mono rule, which also needs zpd; the stereo
// helper fills the remaining fields.
TQDisparityParam monoParam(double zpd, float baseline, double fx, uint8_t bitSize, uint8_t packMode) {
    TQDisparityParam p = stereoParam(baseline, fx, bitSize, packMode);
    p.isDualCamera = 0;
    p.zpd = zpd;
    return p;
}

// Each case pairs the configuration strings sent to the filter with the DepthSetting the reference
// gets; in the frame-offset case the last field, 7, reappears as that setting's fourth value, the
// same place a search offset of 10 takes in AChangedSearchOffsetRebuildsTheTable.
TEST_F(DisparityTransformTest, EveryCodeFollowsTheStereoAndMonoRules) {
    const tqref::DepthSetting initial{65535, 0, 1.0f, 0.0f};
    const tqref::DepthSetting halfUnit{12000, 300, 0.5f, 0.0f};
    const tqref::DepthSetting coarse{30000, 2, 4.0f, 0.0f};
    const ConversionCase cases[] = {
        {"stereo pack 2, 12 bits", stereoParam(50.0f, 500.0, 12, 2), TQ_FORMAT_Y16, {}, initial, {}},
        {"stereo pack 2, 16 bits", stereoParam(95.2f, 1123.5, 16, 2), TQ_FORMAT_Y16, {}, initial, {}},
        {"stereo pack 3, 14 bits", stereoParam(40.0f, 870.25, 14, 3), TQ_FORMAT_Y16, {}, initial, {}},
        {"stereo pack 3, 8 bits", stereoParam(40.0f, 870.25, 8, 3), TQ_FORMAT_Y16, {}, initial, {}},
        {"stereo pack 1, 12 bits",
         withFields(stereoParam(55.0f, 640.5, 12, 1), 1.0f, 10.0f, 0.0f, 0),
         TQ_FORMAT_Y16,
         {},
         initial,
         {}},
        {"stereo pack 1, 10 bits, offsets",
         withFields(stereoParam(55.0f, 640.5, 10, 1), 0.25f, -3.5f, 1.75f, 64),
         TQ_FORMAT_Y16,
         {"12000", "300", "0.5"},
         halfUnit,
         {}},
        {"stereo with a frame offset",
         withFields(stereoParam(50.0f, 500.0, 12, 2), 1.0f, 0.0f, 0.5f, 0),
         TQ_FORMAT_Y16,
         {"30000", "2", "4"},
         {30000, 2, 4.0f, 7.0f},
         7},
        {"stereo Z16 with confidence", stereoParam(50.0f, 500.0, 12, 2), TQ_FORMAT_Z16_CONFIDENCE, {}, initial, {}},
        {"mono pack 1", monoParam(400.0, 40.0f, 500.0, 12, 1), TQ_FORMAT_Y16, {}, initial, {}},
        {"mono pack 2, signed codes", monoParam(600.0, 40.0f, 500.0, 14, 2), TQ_FORMAT_Y16, {}, initial, {}},
        {"mono pack 2, 16 bits", monoParam(600.0, 40.0f, 500.0, 16, 2), TQ_FORMAT_Y16, {"30000", "2", "4"}, coarse, {}},
        {"mono pack 4, offset",
         withFields(monoParam(350.0, 45.0f, 610.0, 16, 4), 1.0f, 0.0f, -2.25f, 0),
         TQ_FORMAT_Y16,
         {"12000", "300", "0.5"},
         halfUnit,
         {}},
        {"mono Z16 with confidence", monoParam(1500.0, 40.0f, 500.0, 12, 4), TQ_FORMAT_Z16_CONFIDENCE, {}, initial, {}},
    };
    // The reference is told to treat the code as twelve bits plus confidence exactly when the
    // case's format is Z16_CONFIDENCE, matching how the filter reads the frame.
    const auto depthOf = [](const ConversionCase& c, uint16_t code) {
        return tqref::disparityTransformPixel(code, c.param, c.setting, c.format == TQ_FORMAT_Z16_CONFIDENCE);
    };
    for (const ConversionCase& c : cases) {
        expectEveryCodeConverted(c, depthOf, 0);
    }
}

TEST_F(DisparityTransformTest, FrameBitSizeDecidesTheCodeWidth) {
    // The profile says 12 bits, the frame carries 10: codes are read as 10-bit (d = code / 4).
    DisparityFrameFacts facts = rowFacts(workedParam(), 3);
    facts.bitSize = 10;
    // The reference gets the frame's 10 bits rather than the profile's 12: code 40 is d = 10 and
    // depth 2500, while code 1023 is d = 255.75.
    TQDisparityParam tenBit = workedParam();
    tenBit.bitSize = 10;
    const std::vector<uint16_t> codes = {40, 200, 1023};
    std::vector<uint16_t> expected;
    for (uint16_t code : codes) expected.push_back(tqref::stereoDepth(code, tenBit, {}, false));
    EXPECT_EQ(run(facts, codes), expected);
    EXPECT_EQ(run(facts, codes), expected);  // and again while profile and frame keep disagreeing
}

TEST_F(DisparityTransformTest, CodesWiderThanTheStreamMapToZero) {
    configure({"65535", "1", "1"});
    TQDisparityParam p = workedParam();
    // With 8 bits code 10 is d = 10, so 50 * 500 / 10 = 2500; 256, 4000 and 65535 all fall past
    // the 256 table entries.
    p.bitSize = 8;  // d = code: codes from 256 up are beyond the table
    EXPECT_EQ(run(rowFacts(p, 4), {10, 256, 4000, 65535}), (std::vector<uint16_t>{2500, 0, 0, 0}));
}

TEST_F(DisparityTransformTest, AChangedSearchOffsetRebuildsTheTable) {
    configure({"65535", "1", "1"});
    DisparityFrameFacts facts = rowFacts(workedParam(), 1);
    facts.searchOffset = 0;
    EXPECT_EQ(run(facts, {160}), std::vector<uint16_t>{2500});
    // The frame now carries a search offset of 10, so d = 10 + 10 = 20 and 50 * 500 / 20 = 1250;
    // the second run only matches if the table is rebuilt for the changed offset.
    facts.searchOffset = 10;
    const uint16_t shifted = tqref::stereoDepth(160, workedParam(), {65535, 1, 1.0f, 10.0f}, false);
    EXPECT_EQ(shifted, 1250);
    EXPECT_EQ(run(facts, {160}), std::vector<uint16_t>{shifted});
}

TEST_F(DisparityTransformTest, OnlyAChangeOfMaxDepthOrUnitIsTakenOver) {
    configure({"65535", "1", "1"});
    const DisparityFrameFacts facts = rowFacts(workedParam(), 1);
    EXPECT_EQ(run(facts, {160}), std::vector<uint16_t>{2500});
    configure({"65535", "3000", "1"});  // min_depth alone: ignored
    EXPECT_EQ(run(facts, {160}), std::vector<uint16_t>{2500});
    // Once max_depth changes, min_depth 3000 is applied too, and 2500 falls below it; max_depth
    // 60000 alone would have kept 2500.
    configure({"60000", "3000", "1"});  // with max_depth: all three taken
    EXPECT_EQ(run(facts, {160}), std::vector<uint16_t>{0});
}

TEST_F(DisparityTransformTest, InvalidValuesAreIgnoredWithoutAReport) {
    configure({"65535", "1", "1"});
    const DisparityFrameFacts facts = rowFacts(workedParam(), 1);
    // Every refused set also carries max_depth 2000, which would turn 2500 into 0, so an unchanged
    // 2500 shows the whole set was dropped and not just its bad field.
    const std::vector<const char*> refused[] = {
        {"2000", "1", "20"}, {"2000", "1", "0.0005"}, {"2000", "1", "nan"}, {"0", "1", "1"},
        {"70000", "1", "1"}, {"2000", "0", "1"},      {"2000", "-5", "1"},
    };
    for (const auto& argv : refused) {
        SCOPED_TRACE(std::string(argv[0]) + " " + argv[1] + " " + argv[2]);
        configure(argv);
        EXPECT_EQ(run(facts, {160}), std::vector<uint16_t>{2500});
    }
    ErrorSlot error;
    // A wrong argument count is the one refusal that reports an error; the depth that follows
    // shows the earlier configuration still holds.
    updateConfig(filter_.get(), {"2000", "1"}, error);
    EXPECT_EQ(error.message(), "the number of params error");
    EXPECT_EQ(error.function(), "update_filter_config");
    EXPECT_EQ(error.args(), "argc");
    EXPECT_EQ(error.type(), 4);
    EXPECT_EQ(run(facts, {160}), std::vector<uint16_t>{2500});
}

TEST_F(DisparityTransformTest, ResetRebuildsFromTheHeldParameters) {
    configure({"65535", "1", "1"});
    const DisparityFrameFacts facts = rowFacts(workedParam(), 2);
    EXPECT_EQ(run(facts, {160, 0}), (std::vector<uint16_t>{2500, 0}));
    ErrorSlot error;
    // Converting again after the reset shows the lookup table is rebuilt from the stream
    // parameters the filter already holds, without a new frame description.
    tq_filter_reset(filter_.get(), &error);
    ASSERT_FALSE(error) << error.message();
    // The host restores the schema defaults in its bookkeeping only; the filter keeps its configuration.
    EXPECT_EQ(run(facts, {160, 0}), (std::vector<uint16_t>{2500, 0}));
}

TEST_F(DisparityTransformTest, DepthFramesPassUnchanged) {
    // Pack mode 5 would fail a table: a pixel type 0 frame never builds one.
    DisparityFrameFacts facts = rowFacts(stereoParam(50.0f, 500.0, 12, 5), 3);
    facts.pixelType = TQ_PIXEL_TYPE_D2D_DEPTH;
    FramePtr input = makeDisparityFrame(facts, {1, 2, 3});
    ErrorSlot error;
    FramePtr output(tq_filter_process(filter_.get(), input.get(), &error));
    ASSERT_TRUE(output) << error.message();
    // The output is a new frame even though its pixels and pixel type are copied unchanged.
    EXPECT_NE(output.get(), input.get());
    EXPECT_EQ(pixelsOf(output.get()), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(pixelTypeOf(output.get()), TQ_PIXEL_TYPE_D2D_DEPTH);
}

TEST_F(DisparityTransformTest, UnsupportedPackModesAreReportedOnEveryFrame) {
    struct Case {
        const char* name;
        TQDisparityParam param;
        const char* step;
    };
    const Case cases[] = {
        {"stereo pack 5", stereoParam(50.0f, 500.0, 12, 5), "stereo_camera_init_lookup_table"},
        {"mono pack 3", monoParam(400.0, 40.0f, 500.0, 12, 3), "mono_camera_init_lookup_table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Two frames in a row show the failure is reported again each time rather than once and
        // then silently.
        for (int frame = 0; frame < 2; ++frame) {
            ErrorSlot error;
            // A refused frame yields no output, which run returns as an empty pixel vector.
            EXPECT_TRUE(run(rowFacts(c.param, 2), {160, 10}, error).empty());
            EXPECT_EQ(error.message(), "Unsupported disparity data pack type error");
            EXPECT_EQ(error.function(), c.step);
            EXPECT_EQ(error.args(), c.step);
            EXPECT_EQ(error.type(), 4);
        }
        // A stream with a pack mode the rules know converts again.
        EXPECT_EQ(run(rowFacts(workedParam(), 1), {160}), std::vector<uint16_t>{2500});
    }
}

TEST_F(DisparityTransformTest, DegenerateStreamParametersNeverCrash) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        TQDisparityParam param;
        // When set, every pixel must come out 0; otherwise the reference gives the expected
        // depths.
        bool noDepth;  // the parameters describe no finite depth at all
    };
    TQDisparityParam zeroUnit = workedParam();
    zeroUnit.unit = 0.0f;
    TQDisparityParam nanUnit = workedParam();
    nanUnit.unit = nanf;
    TQDisparityParam nanOffset = workedParam();
    nanOffset.dispOffset = nanf;
    TQDisparityParam nanMinDisparity = stereoParam(50.0f, 500.0, 12, 1);
    nanMinDisparity.minDisparity = nanf;
    TQDisparityParam noBits = workedParam();
    noBits.bitSize = 0;
    TQDisparityParam hugeBits = workedParam();
    hugeBits.bitSize = 255;
    const Case cases[] = {
        {"stereo baseline 0", stereoParam(0.0f, 500.0, 12, 2), true},
        {"stereo fx infinite", stereoParam(50.0f, inf, 12, 2), true},
        {"stereo fx NaN", stereoParam(50.0f, nan, 12, 2), true},
        {"stereo unit 0", zeroUnit, true},
        {"stereo unit NaN", nanUnit, true},
        {"stereo offset NaN", nanOffset, true},
        {"stereo minimum disparity NaN", nanMinDisparity, true},
        {"stereo bit size 0", noBits, true},
        {"stereo bit size 255", hugeBits, true},
        {"mono baseline 0", monoParam(400.0, 0.0f, 500.0, 12, 4), true},
        {"mono zpd 0", monoParam(0.0, 40.0f, 500.0, 12, 4), true},
        {"mono zpd NaN", monoParam(nan, 40.0f, 500.0, 12, 4), true},
        {"mono zpd infinite", monoParam(inf, 40.0f, 500.0, 12, 2), true},
        {"mono fx infinite: depth is zpd", monoParam(400.0, 40.0f, inf, 12, 4), false},
    };
    std::vector<uint16_t> codes(4096);
    // Code i * 16 + i % 16 covers each 12-bit integer disparity i with a fractional part that
    // cycles through sixteenths; the largest, 4095 * 16 + 15 = 65535, still fits in uint16_t.
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint16_t>(i * 16 + i % 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        DisparityFrameFacts facts;
        facts.param = c.param;
        facts.width = 64;
        facts.height = 64;
        std::vector<uint16_t> expected(codes.size(), 0);
        if (!c.noDepth) {
            for (size_t i = 0; i < codes.size(); ++i) {
                // Only the infinite-fx mono case reaches here, where the reference yields
                // zpd-based depths under a default-constructed setting.
                expected[i] = tqref::disparityTransformPixel(codes[i], c.param, {}, false);
            }
        }
        EXPECT_EQ(run(facts, codes), expected);
    }
}

TEST_F(DisparityTransformTest, ADivisionByZeroForOneCodeLeavesItOut) {
    configure({"65535", "1", "1"});
    TQDisparityParam p = workedParam();
    // The offset is added to d: code 160 gives 10 - 10 = 0, a zero divisor, while code 320 gives
    // 20 - 10 = 10 and converts normally.
    p.dispOffset = -10.0f;  // code 160 (d = 10) has no finite depth
    const std::vector<uint16_t> codes = {160, 320};
    EXPECT_EQ(run(rowFacts(p, 2), codes),
              (std::vector<uint16_t>{0, tqref::stereoDepth(320, p, {65535, 1, 1.0f, 0.0f}, false)}));
}

TEST_F(DisparityTransformTest, RefusesDataThatDoesNotMatchTheResolution) {
    FramePtr input = makeDisparityFrame(rowFacts(workedParam(), 4), {160, 160, 160, 160});
    ASSERT_TRUE(input);
    // After the cut the frame's data no longer matches its 4-pixel row, which the shared helper
    // expects the filter to refuse.
    ASSERT_TRUE(cutData(input.get(), 6));
    expectRefusesDataOfAnotherSize(input.get());
}

TEST_F(DisparityTransformTest, FramesetInGivesFramesetOut) {
    configure({"65535", "1", "1"});
    FramePtr depth = makeDisparityFrame(rowFacts(workedParam(), 2), {160, 0});
    ASSERT_TRUE(depth);
    // The frameset result holds the converted depths, while the next check shows the source frame
    // keeps its original codes, so conversion writes into a separate frame.
    EXPECT_EQ(runFrameset(depth.get()), (std::vector<uint16_t>{2500, 0}));
    EXPECT_EQ(pixelsOf(depth.get()), (std::vector<uint16_t>{160, 0}));
}

TEST_F(DisparityTransformTest, RefusesFramesWithoutDepth) {
    // The shared fixture helper feeds frames that carry no depth and expects each to be refused.
    expectRefusesFramesWithoutDepth();
}

}  // namespace
