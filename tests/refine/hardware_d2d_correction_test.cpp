// HardwareD2DCorrectionFilter through the host by name: the worked artefact depth, every depth value
// against the correction rule for packed and unpacked widths and several value scales, the frames it
// passes on untouched, parameter caching and reset, and refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "reference/disparity_reference.h"
#include "support/disparity_frames.h"
#include "support/disparity_filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

class HardwareD2DCorrectionTest : public DisparityFilterTest {
protected:
    // The fixture is built from the filter's registered name, so every run goes through the host's
    // lookup of HardwareD2DCorrectionFilter.
    HardwareD2DCorrectionTest() : DisparityFilterTest("HardwareD2DCorrectionFilter") {}
};

// Depth converted by the device (pixel type 0) from a stream of baseline 50 and fx 500 (fb 25000).
DisparityFrameFacts deviceDepth(uint32_t width, uint8_t bits, std::optional<int64_t> offset) {
    DisparityFrameFacts facts;
    facts.param = stereoParam(50.0f, 500.0, 12, 2);
    facts.width = width;
    facts.bitSize = bits;
    facts.pixelType = TQ_PIXEL_TYPE_D2D_DEPTH;
    // An empty offset leaves the frame without a search offset, and the pass-through test expects
    // every pixel of such a frame to come back unchanged.
    facts.searchOffset = offset;
    return facts;
}

TEST_F(HardwareD2DCorrectionTest, HasNoParameters) {
    ErrorSlot error;
    // An empty schema string means the filter takes no configuration values.
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error), "");
    EXPECT_FALSE(error);
}

// With fb 25000 and offset 100 the artefact depth is 25000 / 100 = 250. Both 249 and 251 lie
// within one 1.6 step of it and are zeroed, while 252 lies 2 away and is kept.
TEST_F(HardwareD2DCorrectionTest, WorkedArtefactDepth) {
    // Offset 100: invalid depth 250; 14-bit data at scale 1 has steps of 1.6.
    EXPECT_EQ(run(deviceDepth(3, 14, 100), {249, 251, 252}), (std::vector<uint16_t>{0, 0, 252}));
}

TEST_F(HardwareD2DCorrectionTest, EveryDepthFollowsTheCorrectionRule) {
    struct Case {
        const char* name;
        float baseline;
        double fx;
        int64_t offset;
        uint8_t bits;
        float scale;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"14 bits, fine scale", 50.0f, 500.0, 100, 14, 0.25f},
        {"14 bits, scale 0.5", 50.0f, 500.0, 100, 14, 0.5f},
        {"14 bits, scale 1", 50.0f, 500.0, 37, 14, 1.0f},
        {"12 bits, scale 1", 95.0f, 1120.5, 64, 12, 1.0f},
        {"12 bits, scale 2", 95.0f, 1120.5, 64, 12, 2.0f},
        {"12 bits, scale 5", 95.0f, 1120.5, 9, 12, 5.0f},
        {"12 bits, coarse scale", 95.0f, 1120.5, 3, 12, 10.0f},
        {"16 bits, exact depth", 50.0f, 500.0, 100, 16, 1.0f},
        {"16 bits, scale 0.1", 50.0f, 500.0, 6, 16, 0.1f},
        {"16 bits, depth above 32767", 50.0f, 5000.0, 5, 16, 1.0f},
        {"10 bits, rounded half away", 50.0f, 1.0, 100, 10, 1.0f},
        {"negative offset", 50.0f, 500.0, -100, 16, 1.0f},
        {"offset at the 64-bit limit", 50.0f, 500.0, std::numeric_limits<int64_t>::max(), 16, 1.0f},
        {"offset at the low 64-bit limit", 50.0f, 500.0, std::numeric_limits<int64_t>::min(), 14, 1.0f},
        {"baseline 0: depths below one unit", 0.0f, 500.0, 100, 16, 0.25f},
        {"fx not a number", 50.0f, nan, 100, 16, 1.0f},
        {"fx not a number, 14 bits", 50.0f, nan, 100, 14, 1.0f},
    };
    // Each case runs the same depth list through the filter and through
    // tqref::hardwareCorrectedPixel. This lets 64-bit offset limits, a zero baseline and a NaN fx
    // be checked without hand-worked results.
    const std::vector<uint16_t> depths = everyCode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp gives each case a fresh filter, because the filter keeps its stream parameters
        // until reset and would otherwise carry over the previous case's product.
        SetUp();
        DisparityFrameFacts facts = deviceDepth(256, c.bits, c.offset);
        // The frame is given 256 rows of 256 so that its size matches the depth list passed to
        // run.
        facts.height = 256;
        facts.param.baseline = c.baseline;
        facts.param.fx = c.fx;
        facts.valueScale = c.scale;
        std::vector<uint16_t> expected(depths.size());
        // The baseline is widened to double before it is multiplied by fx, and the offset is
        // converted to double, to form the reference's arguments.
        const double fb = static_cast<double>(c.baseline) * c.fx;
        for (size_t i = 0; i < depths.size(); ++i) {
            expected[i] = tqref::hardwareCorrectedPixel(depths[i], fb, static_cast<double>(c.offset), c.bits, c.scale);
        }
        EXPECT_EQ(run(facts, depths), expected);
    }
}

TEST_F(HardwareD2DCorrectionTest, PassesOnWhatCarriesNoArtefact) {
    struct Case {
        const char* name;
        TQPixelType pixelType;
        std::optional<int64_t> offset;
    };
    // Each of these must come back unchanged: no offset; an offset of 0, where fb / offset has no
    // finite value; a disparity frame; and a ToF depth frame.
    const Case cases[] = {
        {"no search offset", TQ_PIXEL_TYPE_D2D_DEPTH, std::nullopt},
        {"search offset 0", TQ_PIXEL_TYPE_D2D_DEPTH, 0},
        {"disparity", TQ_PIXEL_TYPE_DISPARITY, 100},
        {"depth without disparity parameters", TQ_PIXEL_TYPE_TOF_DEPTH, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisparityFrameFacts facts = deviceDepth(3, 16, c.offset);
        facts.pixelType = c.pixelType;
        EXPECT_EQ(run(facts, {249, 250, 251}), (std::vector<uint16_t>{249, 250, 251}));
    }
}

TEST_F(HardwareD2DCorrectionTest, ANewOffsetMovesTheArtefactDepth) {
    // Without a reset the offset is read for each frame. An offset of 100 puts the artefact at
    // 250, no offset leaves both pixels alone, and 200 moves the artefact to 25000 / 200 = 125.
    EXPECT_EQ(run(deviceDepth(2, 16, 100), {250, 125}), (std::vector<uint16_t>{0, 125}));
    EXPECT_EQ(run(deviceDepth(2, 16, std::nullopt), {250, 125}), (std::vector<uint16_t>{250, 125}));
    EXPECT_EQ(run(deviceDepth(2, 16, 200), {250, 125}), (std::vector<uint16_t>{250, 0}));
}

TEST_F(HardwareD2DCorrectionTest, StreamParametersAreCachedUntilReset) {
    DisparityFrameFacts first = deviceDepth(2, 16, 100);
    EXPECT_EQ(run(first, {250, 500}), (std::vector<uint16_t>{0, 500}));
    // Same size and format, another baseline: the cached product stays in force...
    DisparityFrameFacts second = first;
    second.param.baseline = 100.0f;
    // Baseline 100 would give fb 50000 and an artefact at 500, yet 250 is still the depth that
    // gets zeroed.
    EXPECT_EQ(run(second, {250, 500}), (std::vector<uint16_t>{0, 500}));
    // ...until reset, after which the next frame's parameters are read.
    ErrorSlot error;
    tq_filter_reset(filter_.get(), &error);
    ASSERT_FALSE(error);
    // After the reset the new baseline is read: 50000 / 100 = 500, so now 500 is zeroed and 250 is
    // kept.
    EXPECT_EQ(run(second, {250, 500}), (std::vector<uint16_t>{250, 0}));
    // A new frame size brings its own profile, and its artefact depth, even at the same offset.
    DisparityFrameFacts wider = first;
    wider.width = 3;
    // The wider frame reuses first's baseline of 50, so its artefact is again at 250.
    EXPECT_EQ(run(wider, {250, 500, 1}), (std::vector<uint16_t>{0, 500, 1}));
}

TEST_F(HardwareD2DCorrectionTest, FramesetInGivesFramesetOut) {
    FramePtr depth = makeDisparityFrame(deviceDepth(2, 16, 100), {250, 300});
    ASSERT_TRUE(depth);
    EXPECT_EQ(runFrameset(depth.get()), (std::vector<uint16_t>{0, 300}));
    // The input frame keeps its own pixels; only the frameset output is corrected.
    EXPECT_EQ(pixelsOf(depth.get()), (std::vector<uint16_t>{250, 300}));
}

TEST_F(HardwareD2DCorrectionTest, Refusals) {
    expectRefusesFramesWithoutDepth();

    FramePtr input = makeDisparityFrame(deviceDepth(4, 16, 100), {250, 250, 250, 250});
    ASSERT_TRUE(input);
    // Shortening the data leaves it at a size that no longer matches the frame's dimensions, and
    // the filter must refuse that.
    ASSERT_TRUE(cutData(input.get(), 5));
    expectRefusesDataOfAnotherSize(input.get());
}

}  // namespace
