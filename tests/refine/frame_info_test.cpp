// The band table and the working disparity step the spatial filters derive from frame facts: known
// worked values, the depth shift of each depth unit, the refusals, and saturation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "refine/filters/frame_info.h"
#include "support/host_helpers.h"

namespace {

using refine::FrameInfoInner;
using refine::kDepthBands;

// Builds frame facts at a fixed 640 x 480 from the given pixel type, depth unit, bxf and fraction
// bits; as the case names say, the tests use pixel type 0 for stereo depth, 2 for disparity and 4
// for plain depth.
FrameInfoInner facts(int32_t pixelType, double unit, float bxf, uint8_t fractionBits) {
    FrameInfoInner info;
    info.width = 640;
    info.height = 480;
    info.pixel_type = pixelType;
    info.depth_unit = unit;
    info.bxf = bxf;
    info.fraction_bit_size = fractionBits;
    return info;
}

// Copies the fixed-size band table into a vector so that one EXPECT_EQ compares all kDepthBands
// entries and prints both tables on a mismatch.
std::vector<uint16_t> table(const uint16_t (&lut)[kDepthBands]) {
    return std::vector<uint16_t>(lut, lut + kDepthBands);
}

TEST(FrameInfo, WorkedTables) {
    struct Case {
        const char* name;
        FrameInfoInner info;
        uint16_t dispDiff;
        std::vector<uint16_t> lut;
        uint8_t shift;
    };
    // Plain depth expects band i to hold the step times i + 1, so a step of 160 gives 160 up to
    // 1120. With a step of 10000 the seventh band would be 70000, so it is held at 65535. A tiny
    // bxf drives every stereo band to 65535. Each case uses depth unit 1.0, so every shift is 9.
    const Case cases[] = {
        {"stereo depth in mm", facts(0, 1.0, 25000.0f, 8), 160, {6, 25, 56, 100, 156, 225, 306}, 9},
        {"plain depth", facts(4, 1.0, 0.0f, 8), 160, {160, 320, 480, 640, 800, 960, 1120}, 9},
        // A step that would pass 65535 in the farthest bands is held there.
        {"plain depth, large step",
         facts(4, 1.0, 0.0f, 8),
         10000,
         {10000, 20000, 30000, 40000, 50000, 60000, 65535},
         9},
        {"stereo depth, tiny bxf", facts(0, 1.0, 0.001f, 8), 160, {65535, 65535, 65535, 65535, 65535, 65535, 65535}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t lut[kDepthBands] = {};
        uint8_t shift = 0;
        ASSERT_EQ(refine::updateDepthDiffLut(c.info.pixel_type, c.info, c.dispDiff, lut, shift), 0);
        EXPECT_EQ(table(lut), c.lut);
        EXPECT_EQ(shift, c.shift);
    }
}

TEST(FrameInfo, DepthShiftFollowsTheDepthUnit) {
    // The expected shifts are 9 plus the whole part of log2(1 / unit), held at 13. For example,
    // 0.2 gives log2 5, about 2.32, so 11; and 0.001 would give about 18 but stays at 13.
    const std::pair<double, int> cases[] = {{1.0, 9},    {0.5, 10}, {0.25, 11}, {0.2, 11},
                                            {0.125, 12}, {0.1, 12}, {0.05, 13}, {0.001, 13}};
    for (const auto& c : cases) {
        uint16_t lut[kDepthBands] = {};
        uint8_t shift = 0;
        ASSERT_EQ(refine::updateDepthDiffLut(0, facts(0, c.first, 25000.0f, 8), 160, lut, shift), 0);
        EXPECT_EQ(shift, c.second) << c.first;
    }
}

TEST(FrameInfo, DisparityGetsAnEmptyTableAndKeepsTheShift) {
    // The table is prefilled with non-zero values so the test can show that every band gets
    // written. The shift is preset to 11 rather than the 9 that unit 1.0 gives, so an untouched
    // shift can be seen.
    uint16_t lut[kDepthBands] = {1, 2, 3, 4, 5, 6, 7};
    uint8_t shift = 11;
    ASSERT_EQ(refine::updateDepthDiffLut(2, facts(2, 1.0, 25000.0f, 8), 160, lut, shift), 0);
    EXPECT_EQ(table(lut), std::vector<uint16_t>(kDepthBands, 0));
    EXPECT_EQ(shift, 11);
}

TEST(FrameInfo, StereoDepthNeedsAUnitAndABaseline) {
    // A zero depth unit, a zero bxf and a negative bxf are each refused with return 1. The preset
    // table and shift must come back unchanged, so a refusal writes nothing.
    for (const FrameInfoInner& info : {facts(0, 0.0, 25000.0f, 8), facts(0, 1.0, 0.0f, 8), facts(0, 1.0, -3.0f, 8)}) {
        uint16_t lut[kDepthBands] = {1, 2, 3, 4, 5, 6, 7};
        uint8_t shift = 4;
        EXPECT_EQ(refine::updateDepthDiffLut(0, info, 160, lut, shift), 1);
        EXPECT_EQ(table(lut), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(shift, 4);
    }
}

TEST(FrameInfo, DisparityStepFollowsTheFractionBits) {
    // The step is rescaled from 8 fraction bits to the frame's count. For example, 160 at 3 bits
    // is 160 / 2^5 = 5, and 10000 at 12 bits is 10000 x 16 = 160000, which is past the 16-bit
    // range.
    EXPECT_EQ(refine::scaleDisparityStep(160, 3), 5);
    EXPECT_EQ(refine::scaleDisparityStep(160, 8), 160);
    EXPECT_EQ(refine::scaleDisparityStep(161, 4), 10);        // 10.0625 truncated
    EXPECT_EQ(refine::scaleDisparityStep(10000, 12), 65535);  // 160000 held at 65535
    EXPECT_EQ(refine::scaleDisparityStep(160, 250), 65535);   // a wrapped fraction bit count
}

TEST(FrameInfo, DerivedThresholdsCheckTheFactsInOrder) {
    struct Case {
        const char* name;
        FrameInfoInner info;
        const char* message;
        const char* args;
    };
    FrameInfoInner noSize = facts(0, 1.0, 25000.0f, 8);
    noSize.height = 0;
    const Case cases[] = {
        {"no size", noSize, "invalid params", "frame_info.width||frame_info.height"},
        {"unknown pixel type", facts(-1, 1.0, 25000.0f, 8), "invalid params", "frame_info.pixel_type"},
        {"no depth unit", facts(0, 0.0, 25000.0f, 8), "invalid params", "frame_info.depth_unit"},
        {"negative depth unit", facts(4, -1.0, 0.0f, 8), "invalid params", "frame_info.depth_unit"},
        {"no baseline", facts(0, 1.0, 0.0f, 8), "update depth diff lut error", "updateDepthDiffLut()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tqtest::ErrorSlot error;
        uint16_t dispDiff = 160;
        uint16_t lut[kDepthBands] = {};
        uint8_t shift = 0;
        // dispDiff, lut and shift are passed by reference. On each refusal the slot must carry the
        // message, the function name updateConfig, the offending argument text and type 4.
        EXPECT_FALSE(refine::deriveDepthThresholds(c.info, dispDiff, lut, shift, &error));
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.function(), "updateConfig");
        EXPECT_EQ(error.args(), c.args);
        EXPECT_EQ(error.type(), 4);
    }
    // Disparity needs no depth unit; its step moves to the frame's 3 fraction bits.
    tqtest::ErrorSlot error;
    uint16_t dispDiff = 160;
    uint16_t lut[kDepthBands] = {};
    uint8_t shift = 0;
    // Pixel type 2 succeeds even with depth unit 0 and bxf 0, and the step 160 becomes 5, just as
    // scaleDisparityStep(160, 3) gives.
    EXPECT_TRUE(refine::deriveDepthThresholds(facts(2, 0.0, 0.0f, 3), dispDiff, lut, shift, &error));
    EXPECT_EQ(dispDiff, 5);
    // Plain depth keeps the configured step whatever its fraction bits.
    dispDiff = 160;
    EXPECT_TRUE(refine::deriveDepthThresholds(facts(4, 1.0, 0.0f, 3), dispDiff, lut, shift, &error));
    EXPECT_EQ(dispDiff, 160);
    // The same slot served both successful calls, so a report from either one would show here.
    EXPECT_FALSE(error);
}

TEST(FrameInfo, SizeCheckRefusesAnEmptyFrame) {
    struct Case {
        const char* name;
        uint64_t width, height;
        bool accepted;
    };
    const Case cases[] = {{"no width", 0, 5, false}, {"no height", 5, 0, false}, {"one pixel", 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only width and height are set; 1 x 1 is the smallest size the check accepts.
        FrameInfoInner info;  // pixel type and depth unit play no part
        info.width = c.width;
        info.height = c.height;
        tqtest::ErrorSlot error;
        EXPECT_EQ(refine::checkFrameSize(info, &error), c.accepted);
        if (c.accepted) {
            EXPECT_FALSE(error);
            continue;
        }
        EXPECT_EQ(error.message(), "invalid params");
        EXPECT_EQ(error.function(), "updateConfig");
        EXPECT_EQ(error.args(), "frame_info.width||frame_info.height");
        EXPECT_EQ(error.type(), 4);
    }
}

TEST(FrameInfo, FactsCompareEveryField) {
    const FrameInfoInner base = facts(0, 1.0, 25000.0f, 8);
    EXPECT_TRUE(base.sameAs(base));
    FrameInfoInner other = base;
    // The nearest float to 25000.002 lies one float step, about 0.00195, above 25000, so sameAs
    // must allow no tolerance. Likewise 1.0000001 differs from 1.0 only in the double.
    other.bxf = 25000.002f;
    EXPECT_FALSE(base.sameAs(other));
    other = base;
    other.fraction_bit_size = 7;
    EXPECT_FALSE(base.sameAs(other));
    other = base;
    other.depth_unit = 1.0000001;
    EXPECT_FALSE(base.sameAs(other));
}

}  // namespace
