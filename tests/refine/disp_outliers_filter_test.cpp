// DispOutliersFilter through the host by name: its schema, the search range mode with its refusals, reset,
// the 320 x 200 defaults scaled by the frame width (worked examples, a 1920-wide frame saturating a limit),
// frames too narrow to scale to that must not stall the frames after them, ignored binary configuration,
// framesets and refused frames. Outputs are checked against the plain reference run with the record the
// filter must have derived, written out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "reference/disp_outliers_reference.h"
#include "support/disp_outliers_scenes.h"
#include "support/filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;
using Params = DispOutliersFilterParams;

class DispOutliersFilterTest : public HostFilterTest {
protected:
    DispOutliersFilterTest() : HostFilterTest("DispOutliersFilter") {}

    std::vector<uint16_t> runScene(const DisparityScene& s) {
        FramePtr frame = makeDepthFrame(s.width, s.height, s.pixels);
        EXPECT_TRUE(frame);
        return frame ? run(frame.get()) : std::vector<uint16_t>{};
    }
};

// The defaults scaled for a frame: limits of pixel counts by s x s, distances by s.
struct Scaled {
    uint16_t width, height;
    uint16_t speckle, farCount, nearCount, bigCount, dist, distSecond;
};

Params scaledRecord(const Scaled& s, bool offset80 = false) {
    Params p = outlierDefaults(offset80, s.width, s.height);
    p.spec_params.max_speckle_size = s.speckle;
    p.dub_far_params.max_pixel_count = s.farCount;
    p.dub_near_params.max_pixel_count = s.nearCount;
    p.dub_near_params.max_pixel_count_big_noise = s.bigCount;
    for (auto* iso : {&p.iso_far_params, &p.iso_near_params}) {
        iso->isolate_neighbor_dist = s.dist;
        iso->isolate_neighbor_dist_second = s.distSecond;
    }
    return p;
}

// A random scene of outliers with, in the top left corner where only the speckle rule reaches, a region
// of `probe` pixels of a value nothing else has.
DisparityScene sceneWithProbe(int width, int height, int probe, uint32_t seed) {
    DisparityScene s = randomOutlierScene(width, height, seed, 1300);
    s.fill(2, 2, probe / 5, 5, 60000);
    return s;
}

TEST_F(DispOutliersFilterTest, PublishesItsSchema) {
    ErrorSlot error;
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), error.out()),
                 "search_range_mode, integer, 0, 1, 1, 0, disparity search range mode: 0=FULL, 1=OFFSET_80");
    EXPECT_FALSE(error);
}

// A far block of 1000 on a background of 200 at 320 x 200: an outlier only for the offset range, whose
// far candidates need a mean of 760 rather than 1400.
DisparityScene modeScene() {
    return DisparityScene(320, 200, 200).fill(230, 140, 10, 10, 1000);
}

TEST_F(DispOutliersFilterTest, TheModeChoosesTheDefaults) {
    const DisparityScene s = modeScene();
    const std::vector<uint16_t> kept = s.pixels;
    const std::vector<uint16_t> erased = DisparityScene(s).fill(230, 140, 10, 10, 0).pixels;
    EXPECT_EQ(runScene(s), kept);
    configure({"1"});
    EXPECT_EQ(runScene(s), erased);
    configure({"0"});
    EXPECT_EQ(runScene(s), kept);
    configure({"1"});
    ErrorSlot error;
    tq_filter_reset(filter_.get(), error.out());
    EXPECT_FALSE(error);
    EXPECT_EQ(runScene(s), kept) << "reset returns to the full range";

    // Against the reference on a scene full of outliers, in both modes.
    const DisparityScene busy = randomOutlierScene(320, 200, 5, 900);
    for (bool offset80 : {true, false}) {
        SCOPED_TRACE(offset80);
        configure({offset80 ? "1" : "0"});
        EXPECT_EQ(runScene(busy), tqref::dispOutliers(busy.pixels, 320, 200, outlierDefaults(offset80)));
    }
}

TEST_F(DispOutliersFilterTest, RefusesWrongCountsAndModesOutOfRange) {
    struct Case {
        std::vector<const char*> argv;
        const char* message;
        const char* args;
    };
    const Case cases[] = {
        {{}, "the number of params error", "argc"},
        {{"1", "0"}, "the number of params error", "argc"},
        {{"2"}, "params out of range", "search_range_mode"},
        {{"-1"}, "params out of range", "search_range_mode"},
    };
    configure({"1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        expectRefusedConfig(c.argv, c.message, c.args);
    }
    const DisparityScene s = modeScene();
    EXPECT_EQ(runScene(s), DisparityScene(s).fill(230, 140, 10, 10, 0).pixels) << "refusals keep the offset range";
}

TEST_F(DispOutliersFilterTest, LimitsScaleWithTheFrameWidth) {
    struct Case {
        const char* name;
        Scaled record;
        int probe;  // pixels of a region the scaled and the unscaled speckle limits judge differently
    };
    const Case cases[] = {
        {"640x400: s = 2", {640, 400, 200, 14400, 2000, 3600, 100, 70}, 125},
        {"640x200: the height ratio is not used", {640, 200, 200, 14400, 2000, 3600, 100, 70}, 125},
        {"160x100: s = 0.5, truncated", {160, 100, 12, 900, 125, 225, 25, 17}, 30},
        {"320x200: the defaults", {320, 200, 50, 3600, 500, 900, 50, 35}, 0},
        {"400x100: s = 1.25", {400, 100, 78, 5625, 781, 1406, 62, 43}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const DisparityScene s = sceneWithProbe(c.record.width, c.record.height, c.probe, 7);
        const std::vector<uint16_t> out = runScene(s);
        EXPECT_EQ(out, tqref::dispOutliers(s.pixels, s.width, s.height, scaledRecord(c.record)));
        if (c.probe > 0) {
            EXPECT_NE(out, tqref::dispOutliers(s.pixels, s.width, s.height, outlierDefaults(false, s.width, s.height)));
        }
    }
}

// At 1920 pixels s x s is 36, and 3600 x 36 passes 65535: the far candidates' limit saturates there. A far
// block of 768 x 84 = 64512 pixels is within it, but not within the 64064 a wrapped limit would give.
TEST_F(DispOutliersFilterTest, AWideFrameSaturatesItsLimits) {
    const DisparityScene s = DisparityScene(1920, 210, 1000).fill(1100, 115, 768, 84, 2000);
    EXPECT_EQ(runScene(s), DisparityScene(s).fill(1100, 115, 768, 84, 0).pixels);
}

// A one-pixel-wide frame scales the limits to nothing and is refused; the frames after it, of the size
// before it or another, are filtered as usual.
TEST_F(DispOutliersFilterTest, ANarrowFrameDoesNotStallTheFramesAfterIt) {
    const DisparityScene wide = sceneWithProbe(640, 400, 125, 8);
    const std::vector<uint16_t> expected =
        tqref::dispOutliers(wide.pixels, 640, 400, scaledRecord({640, 400, 200, 14400, 2000, 3600, 100, 70}));
    EXPECT_EQ(runScene(wide), expected);
    const DisparityScene narrow(1, 400, 1000);
    for (int attempt = 0; attempt < 2; ++attempt) {
        FramePtr frame = makeDepthFrame(1, 400, narrow.pixels);
        ErrorSlot error;
        FramePtr output = process(frame.get(), error);
        EXPECT_FALSE(output);
        EXPECT_EQ(error.message(), "invalid params");
        EXPECT_EQ(error.function(), "update_all_config_and_initial");
        EXPECT_EQ(error.args(), "width||height");
        EXPECT_EQ(error.type(), 4);
    }
    EXPECT_EQ(runScene(wide), expected);
    const DisparityScene anchorSize = randomOutlierScene(320, 200, 9);
    EXPECT_EQ(runScene(anchorSize), tqref::dispOutliers(anchorSize.pixels, 320, 200, outlierDefaults()));
    const DisparityScene two(2, 400, 1000);
    EXPECT_EQ(runScene(two), two.pixels) << "a frame two pixels wide is scaled to, with every limit 0";
}

TEST_F(DispOutliersFilterTest, ResetRebuildsForTheNextFrame) {
    const DisparityScene s = sceneWithProbe(640, 400, 125, 10);
    const std::vector<uint16_t> expected =
        tqref::dispOutliers(s.pixels, 640, 400, scaledRecord({640, 400, 200, 14400, 2000, 3600, 100, 70}));
    EXPECT_EQ(runScene(s), expected);
    ErrorSlot error;
    tq_filter_reset(filter_.get(), error.out());
    EXPECT_FALSE(error);
    EXPECT_EQ(runScene(s), expected);
    EXPECT_EQ(runScene(s), expected);
}

TEST_F(DispOutliersFilterTest, IgnoresBinaryConfiguration) {
    const DisparityScene s = modeScene();
    const uint8_t blob[16] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    ErrorSlot error;
    tq_filter_set_config_data(filter_.get(), blob, sizeof(blob), error.out());
    tq_filter_set_config_data(filter_.get(), nullptr, 0, error.out());
    EXPECT_FALSE(error);
    EXPECT_EQ(runScene(s), s.pixels);
}

// Mode changes and resets from another thread land between frames: every frame comes out as one mode or
// the other filters it, never from a record rebuilt halfway.
TEST_F(DispOutliersFilterTest, ConfigurationFromOtherThreadsLandsBetweenFrames) {
    const DisparityScene s = modeScene();
    const std::vector<uint16_t> kept = s.pixels;
    const std::vector<uint16_t> erased = DisparityScene(s).fill(230, 140, 10, 10, 0).pixels;
    FramePtr frame = makeDepthFrame(320, 200, s.pixels);
    ASSERT_TRUE(frame);
    constexpr int kRounds = 40;
    int wrong = 0;
    std::thread configurer([&] {
        for (int i = 0; i < kRounds; ++i) {
            const char* mode = i % 2 == 0 ? "1" : "0";
            ErrorSlot error;
            tq_filter_update_config(filter_.get(), 1, &mode, error.out());
            if (i % 5 == 4) tq_filter_reset(filter_.get(), error.out());
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ErrorSlot error;
        FramePtr out(tq_filter_process(filter_.get(), frame.get(), error.out()));
        const std::vector<uint16_t> pixels = out ? pixelsOf(out.get()) : std::vector<uint16_t>{};
        wrong += pixels != kept && pixels != erased;
    }
    configurer.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(DispOutliersFilterTest, TakesFramesetsAndRefusesOtherFrames) {
    const DisparityScene s = randomOutlierScene(64, 48, 12, 1400);
    FramePtr depth = makeDepthFrame(64, 48, s.pixels);
    const Params record = scaledRecord({64, 48, 2, 144, 20, 36, 10, 7});
    EXPECT_EQ(runFrameset(depth.get()), tqref::dispOutliers(s.pixels, 64, 48, record));
    expectRefusesFramesWithoutDepth();
    ASSERT_TRUE(cutData(depth.get(), 10));
    expectRefusesDataOfAnotherSize(depth.get());
}

}  // namespace
