// NoiseRemovalFilter and LutNoiseRemovalFilter through the host by name: schemas, all-or-nothing
// configuration with its refusals, size limits scaled from the configured resolution to the frame's
// (worked examples), the invalid value by pixel type and packing, failing frame facts (also on a repeated
// frame), a search the frame cannot take, framesets, refused frames, reset, and frames of two sizes with
// reconfiguration from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/speckle_reference.h"
#include "support/depth_facts_filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

using Facts = DepthFacts;

const Facts kPlainDepth{};

// Disparity with 8 fraction bits, so the configured min_diff holds unchanged.
Facts disparity(uint8_t packMode, uint8_t dual = 0) {
    Facts f;
    f.pixelType = TQ_PIXEL_TYPE_DISPARITY;
    f.availableBits = 14;
    f.dispIntPlace = 6;
    f.baseline = 50.0f;
    f.fx = 500.0;
    f.packMode = packMode;
    f.isDualCamera = dual;
    return f;
}

// A field of `field` holding rectangles of `value`, each {x, y, w, h}.
struct Rect {
    int x, y, w, h;
};
std::vector<uint16_t> islands(int width, int height, std::vector<Rect> rects, uint16_t field = 3000,
                              uint16_t value = 1000) {
    std::vector<uint16_t> img(static_cast<size_t>(width) * height, field);
    for (const Rect& r : rects) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) img[static_cast<size_t>(y) * width + x] = value;
        }
    }
    return img;
}

size_t countOf(const std::vector<uint16_t>& img, uint16_t value) {
    size_t n = 0;
    for (uint16_t v : img) n += v == value;
    return n;
}

// The band table of plain depth for min_diff m: m, 2m, ... 7m by 512 depth counts.
tqref::SpeckleRules plainBands(uint16_t minDiff) {
    tqref::SpeckleRules rules;
    for (int k = 1; k <= 7; ++k) rules.lut.push_back(static_cast<uint16_t>(minDiff * k));
    rules.lutShift = 9;
    return rules;
}

class NoiseRemovalTest : public DepthFactsFilterTest {
protected:
    NoiseRemovalTest() : DepthFactsFilterTest("NoiseRemovalFilter") {}
};

std::string lutSchema() {
    const int limits[] = {1920, 1920, 1920, 1920, 1920, 200, 200, 1920, 800, 200, 200, 800, 800, 800, 800, 800};
    std::string schema;
    for (int i = 0; i < 16; ++i) {
        schema += "max_lut_" + std::to_string(i) + ", integer, 1, 2000, 1, " + std::to_string(limits[i]) + ", Lut" +
                  std::to_string(i) + " max size of noise pixels\n";
    }
    return schema +
           "min_diff, integer, 1, 10000, 1, 256, difference threshold between neighbor pixels\n"
           "width, integer, 1, 1280, 1, 1280, depth map width of the above 2 parameters corresponded\n"
           "height, integer, 1, 1024, 1, 800, depth map height of the above 2 parameters corresponded";
}

TEST_F(NoiseRemovalTest, PublishSchemas) {
    use("NoiseRemovalFilter");
    ErrorSlot error;
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error),
                 "max_size, integer, 1, 1000, 1, 80, Max size of noise pixels\n"
                 "min_diff, integer, 1, 10000, 1, 256, difference threshold between neighbor pixels\n"
                 "width, integer, 1, 1280, 1, 848, depth map width of the above 2 parameters corresponded\n"
                 "height, integer, 1, 1024, 1, 480, depth map height of the above 2 parameters corresponded");
    use("LutNoiseRemovalFilter");
    EXPECT_EQ(tq_filter_get_config_schema(filter_.get(), &error), lutSchema());
    EXPECT_FALSE(error);
}

std::vector<const char*> lutArgs(const char* cell0, const char* cells, const char* minDiff, const char* width,
                                 const char* height) {
    std::vector<const char*> argv(16, cells);
    argv[0] = cell0;
    argv.insert(argv.end(), {minDiff, width, height});
    return argv;
}

TEST_F(NoiseRemovalTest, RefuseWrongCountsAndValuesOutOfRange) {
    expectRefusedConfigs({
        {"NoiseRemovalFilter", {"80", "256", "848"}, "the number of params error", "argc"},
        {"NoiseRemovalFilter", {"0", "256", "848", "480"}, "params out of range", "max_size"},
        {"NoiseRemovalFilter", {"1001", "256", "848", "480"}, "params out of range", "max_size"},
        {"NoiseRemovalFilter", {"-80", "256", "848", "480"}, "params out of range", "max_size"},
        {"NoiseRemovalFilter", {"80", "10001", "848", "480"}, "params out of range", "min_diff"},
        {"NoiseRemovalFilter", {"80", "256", "1281", "480"}, "params out of range", "width"},
        {"NoiseRemovalFilter", {"80", "256", "848", "1025"}, "params out of range", "height"},
        {"NoiseRemovalFilter", {"80", "256", "848", "0"}, "params out of range", "height"},
        {"LutNoiseRemovalFilter", {"80", "256", "848", "480"}, "the number of params error", "argc"},
        {"LutNoiseRemovalFilter", lutArgs("10001", "800", "256", "1280", "800"), "params out of range", "max_lut"},
        {"LutNoiseRemovalFilter", lutArgs("800", "0", "256", "1280", "800"), "params out of range", "max_lut"},
        {"LutNoiseRemovalFilter", lutArgs("800", "800", "0", "1280", "800"), "params out of range", "min_diff"},
        {"LutNoiseRemovalFilter", lutArgs("800", "800", "256", "1281", "800"), "params out of range", "width"},
        {"LutNoiseRemovalFilter", lutArgs("800", "800", "256", "1280", "-1"), "params out of range", "height"},
    });
}

TEST_F(NoiseRemovalTest, LimitsScaleFromTheConfiguredResolution) {
    use("NoiseRemovalFilter");
    struct Case {
        const char* name;
        int width, height;
        int maxSize;         // the default 80 scaled to the frame
        Rect removed, kept;  // islands at and just above the limit
    };
    const Case cases[] = {
        // Anchor search, 50 >> 2 = 12 anchors: 8 x 6 pixels are 12 blocks, 26 x 2 are 13.
        {"640x400: 80 x 0.6289 = 50", 640, 400, 50, {100, 100, 8, 6}, {300, 200, 26, 2}},
        // Anchor search, 20 >> 2 = 5 anchors.
        {"424x240: 80 x 0.25 = 20", 424, 240, 20, {100, 100, 10, 2}, {300, 200, 12, 2}},
        // The configured resolution: the full search with 80 pixels.
        {"848x480: unchanged", 848, 480, 80, {100, 100, 10, 8}, {300, 200, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> img = islands(c.width, c.height, {c.removed, c.kept});
        const std::vector<uint16_t> out = run(img, c.width, c.height);
        std::vector<uint16_t> want = img;
        tqref::softfilter(want, c.width, c.height, plainBands(256), c.maxSize, {}, 4, 4);
        EXPECT_EQ(out, want);
        EXPECT_EQ(countOf(out, 0), static_cast<size_t>(c.removed.w * c.removed.h));
        EXPECT_EQ(countOf(out, 1000), static_cast<size_t>(c.kept.w * c.kept.h));
    }
}

TEST_F(NoiseRemovalTest, ConfigurationIsAllOrNothing) {
    use("NoiseRemovalFilter");
    const std::vector<uint16_t> img = islands(40, 20, {{5, 5, 3, 1}});
    configure({"5", "256", "40", "20"});
    EXPECT_EQ(countOf(run(img, 40, 20), 1000), 0u);
    // min_diff is refused, so max_size 1 is not stored either and the island still goes.
    ErrorSlot error;
    updateConfig(filter_.get(), {"1", "0", "40", "20"}, error);
    EXPECT_EQ(error.args(), "min_diff");
    EXPECT_EQ(countOf(run(img, 40, 20), 1000), 0u);
    configure({"2", "256", "40", "20"});
    EXPECT_EQ(countOf(run(img, 40, 20), 1000), 3u);
}

TEST_F(NoiseRemovalTest, LutFilterLimitsEachCell) {
    use("LutNoiseRemovalFilter");
    // 200 x 100 configured as such: cells of 50 x 25. A 60 x 40 island (2400 pixels) starting in cell 0
    // goes with a limit of 5000, which the filter accepts beyond its schema's 2000.
    const std::vector<uint16_t> img = islands(200, 100, {{2, 2, 60, 40}, {120, 60, 3, 1}});
    configure(lutArgs("5000", "2", "256", "200", "100"));
    std::vector<uint16_t> out = run(img, 200, 100);
    std::vector<uint16_t> want = img;
    std::vector<uint16_t> cells(16, 2);
    cells[0] = 5000;
    tqref::softfilter(want, 200, 100, plainBands(256), 80, cells, 4, 4);
    EXPECT_EQ(out, want);
    EXPECT_EQ(countOf(out, 0), 2400u);
    EXPECT_EQ(countOf(out, 1000), 3u);
    configure(lutArgs("2000", "3", "256", "200", "100"));
    out = run(img, 200, 100);
    EXPECT_EQ(countOf(out, 0), 3u);
    EXPECT_EQ(countOf(out, 1000), 2400u);
}

TEST_F(NoiseRemovalTest, InvalidValueFollowsPixelTypeAndPacking) {
    struct Case {
        const char* name;
        Facts facts;
        uint16_t invalid;
    };
    const Case cases[] = {
        {"disparity", disparity(0), 8192},
        {"disparity packed by mode 4", disparity(4), 65532},
        {"disparity packed by mode 1", disparity(1), 0},
        {"disparity of a dual camera", disparity(0, 1), 0},
        {"plain depth", kPlainDepth, 0},
    };
    for (const char* name : {"NoiseRemovalFilter", "LutNoiseRemovalFilter"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << name << ", " << c.name);
            use(name);
            if (std::string(name) == "NoiseRemovalFilter") {
                configure({"5", "256", "40", "20"});
            } else {
                configure(lutArgs("5", "5", "256", "40", "20"));
            }
            // A 3-pixel island of 4000 in a field of 1000 that holds one pixel of the invalid value.
            std::vector<uint16_t> img = islands(40, 20, {{5, 5, 3, 1}}, 1000, 4000);
            img[30 * 1 + 15 * 40] = c.invalid;
            std::vector<uint16_t> want = img;
            for (int x = 5; x < 8; ++x) want[5 * 40 + x] = c.invalid;
            EXPECT_EQ(run(img, 40, 20, c.facts), want);
        }
    }
}

TEST_F(NoiseRemovalTest, StereoDepthWithoutBaselineIsRefusedEveryTime) {
    Facts noBaseline = disparity(0);
    noBaseline.pixelType = TQ_PIXEL_TYPE_D2D_DEPTH;
    noBaseline.baseline = 0.0f;
    const std::vector<uint16_t> img = islands(40, 20, {{5, 5, 3, 1}});
    use("NoiseRemovalFilter");
    configure({"5", "256", "40", "20"});
    // At the configured size the band table cannot be built; a repeated frame is refused again rather
    // than searched with working parameters that were never derived for it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        expectRefused(img, 40, 20, noBaseline, "update depth diff lut error", "updateConfig", "updateDepthDiffLut()",
                      4);
    }
    // At another size the scaling needs the baseline first.
    const std::vector<uint16_t> small = islands(20, 10, {{5, 5, 3, 1}});
    expectRefused(small, 20, 10, noBaseline, "invalid params", "updateConfig", "frame_info.bxf", 4);
    // With the baseline the same frame goes through.
    Facts stereo = noBaseline;
    stereo.baseline = 50.0f;
    EXPECT_EQ(countOf(run(img, 40, 20, stereo), 1000), 0u);
}

TEST_F(NoiseRemovalTest, FrameTooSmallForTheGridIsAKernelError) {
    use("LutNoiseRemovalFilter");
    configure(lutArgs("5", "5", "256", "3", "2"));
    expectRefused(std::vector<uint16_t>(6, 1000), 3, 2, kPlainDepth, "lut noise removal filter error", "filter_process",
                  "LutNoiseRemovalFilter", 0);
}

TEST_F(NoiseRemovalTest, FramesetInGivesFramesetOut) {
    for (const char* name : {"NoiseRemovalFilter", "LutNoiseRemovalFilter"}) {
        SCOPED_TRACE(name);
        use(name);
        const std::vector<uint16_t> img = islands(64, 32, {{5, 5, 3, 1}});
        FramePtr depth = makeFactsFrame(img, 64, 32, kPlainDepth);
        EXPECT_EQ(countOf(runFrameset(depth.get()), 1000), 0u);
    }
}

TEST_F(NoiseRemovalTest, RefusedFrames) {
    for (const char* name : {"NoiseRemovalFilter", "LutNoiseRemovalFilter"}) {
        SCOPED_TRACE(name);
        use(name);
        ErrorSlot error;
        EXPECT_EQ(tq_filter_process(filter_.get(), nullptr, &error), nullptr);  // the host refuses it itself
        expectRefusesFramesWithoutDepth();
    }
}

TEST_F(NoiseRemovalTest, ResetRestoresTheDefaults) {
    // A 3-pixel island in 40 x 20. Configured for that size with limit 1 (Noise) or 2000 (Lut), the
    // island stays or goes; after reset the defaults are scaled down from their own resolution: Noise's
    // limit becomes 0, which the search reads as its default of 480, and Lut's cells fall to 1 or 0.
    const std::vector<uint16_t> img = islands(40, 20, {{5, 5, 3, 1}});
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        size_t keptBefore, keptAfter;
    };
    const Case cases[] = {
        {"NoiseRemovalFilter", {"1", "256", "40", "20"}, 3, 0},
        {"LutNoiseRemovalFilter", lutArgs("2000", "2000", "256", "40", "20"), 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.name);
        configure(c.argv);
        EXPECT_EQ(countOf(run(img, 40, 20), 1000), c.keptBefore);
        ErrorSlot error;
        tq_filter_reset(filter_.get(), &error);
        EXPECT_FALSE(error);
        EXPECT_EQ(countOf(run(img, 40, 20), 1000), c.keptAfter);
    }
}

TEST_F(NoiseRemovalTest, FramesAndReconfigurationFromSeveralThreads) {
    use("NoiseRemovalFilter");
    // Limits 2 and 8 written for 40 x 20: on 40 x 20 they stay 2 and 8, on 30 x 20 they become 1 and 6. A
    // 3-pixel island stays under the first and goes under the second, whatever the frame's size, so each
    // output is one of two images; the two sizes make the filter rebuild its work buffer in turn.
    const std::vector<const char*> configs[2] = {{"2", "256", "40", "20"}, {"8", "256", "40", "20"}};
    const std::vector<uint16_t> wide = islands(40, 20, {{5, 5, 3, 1}});
    const std::vector<uint16_t> narrow = islands(30, 20, {{5, 5, 3, 1}});
    const auto removed = [](std::vector<uint16_t> img, int width) {
        for (int x = 5; x < 8; ++x) img[5 * width + x] = 0;
        return img;
    };
    const std::vector<uint16_t> wideResults[2] = {wide, removed(wide, 40)};
    const std::vector<uint16_t> narrowResults[2] = {narrow, removed(narrow, 30)};
    FramePtr wideFrame = makeFactsFrame(wide, 40, 20, kPlainDepth);
    FramePtr narrowFrame = makeFactsFrame(narrow, 30, 20, kPlainDepth);
    const WrongOutputs wrong =
        runWhileReconfiguring(configs, wideFrame.get(), wideResults, narrowFrame.get(), narrowResults, 300);
    EXPECT_EQ(wrong.first, 0);
    EXPECT_EQ(wrong.second, 0);
}

}  // namespace
