// EdgeNoiseRemovalFilter and MgcNoiseRemovalFilter through the host by name: schemas, all-or-nothing
// configuration with its refusals, thresholds scaled from the configured resolution to each frame's
// (worked examples, and scaled limits far beyond the frame), the chamfer table kept fitting the frame
// across resets and size changes, failing kernels and frame sizes, framesets, refused frames, and
// configuration and reset from other threads while frames are processed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "reference/margin_reference.h"
#include "refine/bordered_depth.h"
#include "support/depth_facts_filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

constexpr const char* kEdge = "EdgeNoiseRemovalFilter";
constexpr const char* kMgc = "MgcNoiseRemovalFilter";

// What the Edge filter must do to a frame with these working thresholds.
struct EdgeThresholds {
    int marginX, marginY, limitX, limitY;
    bool vertical;
};

std::vector<uint16_t> edgeResult(std::vector<uint16_t> img, int width, int height, const EdgeThresholds& t) {
    tqref::marginFilter(img, width, height, t.marginX, t.vertical ? t.marginY : 0, t.limitX, t.limitY);
    return img;
}

// What the Mgc filter must do with these working thresholds.
struct MgcThresholds {
    int left, right, radius, marginX, marginY, limitX, limitY;
};

std::vector<uint16_t> mgcResult(std::vector<uint16_t> img, int width, int height, const MgcThresholds& t) {
    const std::vector<uint16_t> table = tqref::chamferTable(width, height, t.left, t.marginX, t.right, t.radius);
    tqref::marginFilter(img, width, height, 0, t.marginY, t.limitX, t.limitY, &table);
    return img;
}

// A frame whose border leaves strips to clear: up to a fifth of each side invalid.
std::vector<uint16_t> frameOf(int width, int height, uint32_t seed = 4) {
    return borderedDepth(width, height, seed, std::max(1, width / 5));
}

class EdgeNoiseFilterTest : public DepthFactsFilterTest {
protected:
    EdgeNoiseFilterTest() : DepthFactsFilterTest(kEdge) {}

    std::vector<uint16_t> runFrame(int width, int height, uint32_t seed = 4) {
        return run(frameOf(width, height, seed), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }

    void resetFilter() {
        ErrorSlot error;
        tq_filter_reset(filter_.get(), error.out());
        ASSERT_FALSE(error) << error.message();
    }
};

TEST_F(EdgeNoiseFilterTest, PublishSchemas) {
    ErrorSlot error;
    use(kEdge);
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error),
                 "margin_x_th, integer, 0, 640, 1, 6, Horizontal threshold settings \n"
                 "margin_y_th, integer, 0, 400, 1, 6, Vertical threshold settings\n"
                 "limit_x_th, integer, 1, 640, 1, 70, Maximum horizontal threshold\n"
                 "limit_y_th, integer, 1, 400, 1, 30, Maximum vertical threshold\n"
                 "enable_vertical_direction, bool, 0, 1, 1, 0, whether vertical threshold is enable or not\n"
                 "width, integer, 1, 1280, 1, 1280, depth map width of the above parameters corresponded\n"
                 "height, integer, 1, 800, 1, 800, depth map height of the above parameters corresponded");
    use(kMgc);
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error),
                 "max_width_left, integer, 0, 640, 1, 80, Left chamfer threshold settings \n"
                 "max_width_right, integer, 0, 640, 1, 80, Rigth chamfer threshold settings \n"
                 "max_radius, integer, 0, 640, 1, 640, Chamfer radius threshold settings \n"
                 "margin_x_th, integer, 0, 640, 1, 6, Horizontal threshold settings \n"
                 "margin_y_th, integer, 0, 400, 1, 0, Vertical threshold settings\n"
                 "limit_x_th, integer, 1, 640, 1, 120, Maximum horizontal threshold\n"
                 "limit_y_th, integer, 1, 400, 1, 120, Maximum vertical threshold\n"
                 "width, integer, 1, 1280, 1, 1280, depth map width of the above parameters corresponded\n"
                 "height, integer, 1, 800, 1, 800, depth map height of the above parameters corresponded\n");
    EXPECT_FALSE(error);
}

TEST_F(EdgeNoiseFilterTest, RefuseWrongCountsAndValuesOutOfRange) {
    using Args = std::vector<const char*>;
    expectRefusedConfigs({
        {kEdge, Args{"6", "6", "70", "30", "1", "1280"}, "the number of params error", "argc"},
        {kEdge, Args{"641", "6", "70", "30", "1", "1280", "800"}, "params out of range", "margin_x_th"},
        {kEdge, Args{"-1", "6", "70", "30", "1", "1280", "800"}, "params out of range", "margin_x_th"},
        {kEdge, Args{"6", "401", "70", "30", "1", "1280", "800"}, "params out of range", "margin_y_th"},
        {kEdge, Args{"6", "6", "0", "30", "1", "1280", "800"}, "params out of range", "limit_x_th"},
        {kEdge, Args{"6", "6", "70", "401", "1", "1280", "800"}, "params out of range", "limit_y_th"},
        {kEdge, Args{"6", "6", "70", "30", "2", "1280", "800"}, "params out of range", "enable_vertical_direction"},
        {kEdge, Args{"6", "6", "70", "30", "1", "1281", "800"}, "params out of range", "width"},
        {kEdge, Args{"6", "6", "70", "30", "1", "1280", "1025"}, "params out of range", "height"},
        {kEdge, Args{"6", "6", "70", "30", "1", "1280", "4294967297"}, "params out of range", "height"},
        {kMgc, Args{"80", "80", "640", "6", "0", "120", "120", "1280"}, "the number of params error", "argc"},
        {kMgc, Args{"641", "80", "640", "6", "0", "120", "120", "1280", "800"}, "params out of range", "max_width_left"},
        {kMgc, Args{"80", "-80", "640", "6", "0", "120", "120", "1280", "800"}, "params out of range", "max_width_right"},
        {kMgc, Args{"80", "80", "641", "6", "0", "120", "120", "1280", "800"}, "params out of range", "max_radius"},
        {kMgc, Args{"80", "80", "640", "641", "0", "120", "120", "1280", "800"}, "params out of range", "margin_x_th"},
        {kMgc, Args{"80", "80", "640", "6", "401", "120", "120", "1280", "800"}, "params out of range", "margin_y_th"},
        {kMgc, Args{"80", "80", "640", "6", "0", "0", "120", "1280", "800"}, "params out of range", "limit_x_th"},
        {kMgc, Args{"80", "80", "640", "6", "0", "120", "401", "1280", "800"}, "params out of range", "limit_y_th"},
        {kMgc, Args{"80", "80", "640", "6", "0", "120", "120", "0", "800"}, "params out of range", "width"},
        {kMgc, Args{"80", "80", "640", "6", "0", "120", "120", "1280", "1025"}, "params out of range", "height"},
    });
}

TEST_F(EdgeNoiseFilterTest, ConfigurationIsAllOrNothing) {
    for (const char* name : {kEdge, kMgc}) {
        SCOPED_TRACE(name);
        use(name);
        const bool edge = name == kEdge;
        // Configured for 100 x 60 frames, so the thresholds hold unscaled.
        configure(edge ? std::vector<const char*>{"4", "2", "10", "8", "1", "100", "60"}
                       : std::vector<const char*>{"7", "9", "40", "3", "2", "15", "10", "100", "60"});
        const std::vector<uint16_t> want =
            edge ? edgeResult(frameOf(100, 60), 100, 60, {4, 2, 10, 8, true})
                 : mgcResult(frameOf(100, 60), 100, 60, {7, 9, 40, 3, 2, 15, 10});
        EXPECT_EQ(runFrame(100, 60), want);
        // The last value is refused, so none of the new ones is stored.
        ErrorSlot error;
        updateConfig(filter_.get(),
                     edge ? std::vector<const char*>{"1", "1", "2", "2", "0", "100", "0"}
                          : std::vector<const char*>{"1", "1", "1", "1", "1", "2", "2", "100", "0"},
                     error);
        EXPECT_EQ(error.args(), "height");
        EXPECT_EQ(runFrame(100, 60), want);
    }
}

TEST_F(EdgeNoiseFilterTest, EdgeThresholdsScaleToTheFrame) {
    struct Case {
        const char* name;
        int width, height;
        EdgeThresholds working;
    };
    const Case cases[] = {
        {"the configured 1280x800: unchanged", 1280, 800, {6, 6, 70, 30, true}},
        {"640x400: sx = sy = 0.5", 640, 400, {3, 3, 35, 15, true}},
        {"1920x1200: sx = sy = 1.5", 1920, 1200, {9, 9, 105, 45, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(kEdge);
        EXPECT_EQ(runFrame(c.width, c.height), edgeResult(frameOf(c.width, c.height), c.width, c.height, c.working));
    }
    // Without the vertical strips: the rows alone, at the scaled thresholds.
    use(kEdge);
    configure({"6", "6", "70", "30", "0", "1280", "800"});
    EXPECT_EQ(runFrame(640, 400), edgeResult(frameOf(640, 400), 640, 400, {3, 3, 35, 15, false}));
}

TEST_F(EdgeNoiseFilterTest, MgcThresholdsAndTableScaleToTheFrame) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<const char*> config;  // empty: the defaults
        MgcThresholds working;
    };
    const Case cases[] = {
        {"the configured 1280x800: table of 80, 6, 80, radius 640", 1280, 800, {}, {80, 80, 640, 6, 0, 120, 120}},
        {"640x400: everything halved", 640, 400, {}, {40, 40, 320, 3, 0, 60, 60}},
        {"vertical strips scale by the height",
         640,
         200,
         {"80", "80", "640", "6", "10", "120", "100", "1280", "800"},
         {40, 40, 320, 3, 2, 60, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(kMgc);
        if (!c.config.empty()) configure(c.config);
        EXPECT_EQ(runFrame(c.width, c.height), mgcResult(frameOf(c.width, c.height), c.width, c.height, c.working));
    }
}

TEST_F(EdgeNoiseFilterTest, ScaledLimitsBeyondTheFrameStayInsideIt) {
    // Written for 1280 x 200 with 400-row limits: an 800-row frame gets 1600 rows, twice its height.
    use(kEdge);
    configure({"6", "400", "70", "400", "1", "1280", "200"});
    EXPECT_EQ(runFrame(1280, 800), edgeResult(frameOf(1280, 800), 1280, 800, {6, 1600, 70, 1600, true}));
    use(kMgc);
    configure({"80", "80", "640", "6", "400", "120", "400", "1280", "200"});
    EXPECT_EQ(runFrame(1280, 800), mgcResult(frameOf(1280, 800), 1280, 800, {80, 80, 640, 6, 1600, 120, 1600}));
    // Written for 20 x 10: a 1280-wide frame gets 640 x 64 = 40960-column strips and limits.
    use(kEdge);
    configure({"640", "400", "640", "400", "1", "20", "10"});
    EXPECT_EQ(runFrame(1280, 100), edgeResult(frameOf(1280, 100), 1280, 100, {40960, 4000, 40960, 4000, true}));
}

TEST_F(EdgeNoiseFilterTest, MgcTableFitsEveryFrame) {
    use(kMgc);
    const std::vector<uint16_t> large = mgcResult(frameOf(1280, 800), 1280, 800, {80, 80, 640, 6, 0, 120, 120});
    const std::vector<uint16_t> small = mgcResult(frameOf(640, 400), 640, 400, {40, 40, 320, 3, 0, 60, 60});
    // A fresh filter's first frame is of the configured size: it needs a table all the same.
    EXPECT_EQ(runFrame(1280, 800), large);
    // A smaller frame, a reset, then a frame of the configured size: the table grows back to 800 rows.
    EXPECT_EQ(runFrame(640, 400), small);
    EXPECT_EQ(runFrame(640, 400), small) << "the same size again";
    resetFilter();
    EXPECT_EQ(runFrame(1280, 800), large);
    // Sizes back and forth.
    EXPECT_EQ(runFrame(640, 400), small);
    EXPECT_EQ(runFrame(1280, 800), large);
    // The corner thresholds changed at an unchanged frame size take effect at once.
    configure({"20", "10", "640", "6", "0", "120", "120", "1280", "800"});
    EXPECT_EQ(runFrame(1280, 800), mgcResult(frameOf(1280, 800), 1280, 800, {20, 10, 640, 6, 0, 120, 120}));
}

TEST_F(EdgeNoiseFilterTest, ResetRestoresTheDefaults) {
    for (const char* name : {kEdge, kMgc}) {
        SCOPED_TRACE(name);
        use(name);
        const bool edge = name == kEdge;
        const std::vector<uint16_t> defaults =
            edge ? edgeResult(frameOf(1280, 800), 1280, 800, {6, 6, 70, 30, true})
                 : mgcResult(frameOf(1280, 800), 1280, 800, {80, 80, 640, 6, 0, 120, 120});
        configure(edge ? std::vector<const char*>{"20", "0", "30", "1", "0", "1280", "800"}
                       : std::vector<const char*>{"5", "5", "100", "2", "3", "9", "9", "1280", "800"});
        EXPECT_NE(runFrame(1280, 800), defaults);
        // A reset, then a frame of the configured size: the defaults, though the size never changed.
        resetFilter();
        EXPECT_EQ(runFrame(1280, 800), defaults);
        // A reset between frames of another size.
        configure(edge ? std::vector<const char*>{"20", "0", "30", "1", "0", "640", "400"}
                       : std::vector<const char*>{"5", "5", "100", "2", "3", "9", "9", "640", "400"});
        runFrame(640, 400);
        resetFilter();
        EXPECT_EQ(runFrame(640, 400), edge ? edgeResult(frameOf(640, 400), 640, 400, {3, 3, 35, 15, true})
                                           : mgcResult(frameOf(640, 400), 640, 400, {40, 40, 320, 3, 0, 60, 60}));
    }
}

TEST_F(EdgeNoiseFilterTest, FailingKernelsAndFrameSizes) {
    const std::vector<uint16_t> img = frameOf(64, 40);
    // A margin over its limit fails every frame until the configuration changes.
    use(kEdge);
    configure({"100", "6", "70", "30", "1", "64", "40"});
    for (int frame = 0; frame < 2; ++frame) {
        expectRefused(img, 64, 40, DepthFacts{}, "edge noise removal filter error", "filter_process", kEdge, 0);
    }
    configure({"10", "6", "70", "30", "1", "64", "40"});
    EXPECT_EQ(run(img, 64, 40), edgeResult(img, 64, 40, {10, 6, 70, 30, true}));
    use(kMgc);
    configure({"80", "80", "640", "6", "50", "120", "40", "64", "40"});
    for (int frame = 0; frame < 2; ++frame) {
        expectRefused(img, 64, 40, DepthFacts{}, "mgc noise removal filter error", "filter_process", kMgc, 0);
    }
    // A frame too small against the configured resolution (1 x 1 of 1280 x 800) leaves no scale: refused,
    // again at the next frame of that size, while frames of other sizes still pass.
    for (const char* name : {kEdge, kMgc}) {
        SCOPED_TRACE(name);
        use(name);
        for (int frame = 0; frame < 2; ++frame) {
            expectRefused({500}, 1, 1, DepthFacts{}, "invalid params", "updateConfig", "width||height", 4);
        }
        EXPECT_EQ(run(img, 64, 40).size(), img.size());
    }
}

TEST_F(EdgeNoiseFilterTest, FramesetsAndRefusedFrames) {
    for (const char* name : {kEdge, kMgc}) {
        SCOPED_TRACE(name);
        use(name);
        const std::vector<uint16_t> img = frameOf(640, 400);
        FramePtr depth = makeDepthFrame(640, 400, img);
        ASSERT_TRUE(depth);
        EXPECT_EQ(runFrameset(depth.get()), name == kEdge
                                                ? edgeResult(img, 640, 400, {3, 3, 35, 15, true})
                                                : mgcResult(img, 640, 400, {40, 40, 320, 3, 0, 60, 60}));
        expectRefusesFramesWithoutDepth();
        ASSERT_TRUE(cutData(depth.get(), 100));
        expectRefusesDataOfAnotherSize(depth.get());
    }
}

// One thread processes a frame while another switches the configuration and resets: every output is the
// result of one whole configuration (the defaults or the other one), never of a mix.
TEST_F(EdgeNoiseFilterTest, ResetAndConfigurationFromSeveralThreads) {
    for (const char* name : {kEdge, kMgc}) {
        SCOPED_TRACE(name);
        use(name);
        const bool edge = name == kEdge;
        // 320 x 200 against the configured 1280 x 800 scales the defaults by 0.25; the other configuration
        // is written for 320 x 200.
        const std::vector<const char*> other = edge ? std::vector<const char*>{"2", "1", "40", "5", "0", "320", "200"}
                                                    : std::vector<const char*>{"9", "3", "50", "1", "2", "30", "20",
                                                                               "320", "200"};
        const std::vector<uint16_t> img = frameOf(320, 200);
        const std::vector<uint16_t> results[2] = {
            edge ? edgeResult(img, 320, 200, {1, 1, 17, 7, true}) : mgcResult(img, 320, 200, {20, 20, 160, 1, 0, 30, 30}),
            edge ? edgeResult(img, 320, 200, {2, 1, 40, 5, false}) : mgcResult(img, 320, 200, {9, 3, 50, 1, 2, 30, 20}),
        };
        FramePtr input = makeDepthFrame(320, 200, img);
        ASSERT_TRUE(input);
        // One thread both configures and resets: the host keeps its own record of the values without a
        // lock, so only the filter's operations meet across threads here.
        std::atomic<bool> done{false};
        std::thread configurer([&] {
            while (!done.load()) {
                ErrorSlot error;
                updateConfig(filter_.get(), other, error);
                tq_filter_reset(filter_.get(), error.out());
            }
        });
        int wrong = 0;
        for (int frame = 0; frame < 40; ++frame) {
            ErrorSlot error;
            FramePtr output(tq_filter_process(filter_.get(), input.get(), error.out()));
            const std::vector<uint16_t> pixels = output ? pixelsOf(output.get()) : std::vector<uint16_t>{};
            wrong += pixels != results[0] && pixels != results[1];
        }
        done = true;
        configurer.join();
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
