// FalsePositiveFilter through the host by name: the exact schema, all-or-nothing configuration by items
// with its refusals, configuration by blob (sizes of 289 and 290 bytes, a record at an odd address,
// flags that are not 1), the record scaled to 424 x 240 and 1280 x 800 frames against the engine run on
// the worked scaled record, rebuilds on size and configuration changes, reset, engine failures, and the
// standard frame checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "refine/depth_samples.h"
#include "refine/fp_test_support.h"
#include "refine/engines/fp_filter.h"
#include "support/filter_test.h"
#include "support/host_helpers.h"
#include "support/plugin_library.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;
using refine::defaultFpFilterParams;

// One row per configuration item, in argument order, as comma-separated fields: name, type, two
// bounds, a step and the default, which defaultRows repeats, then the description. Rows are joined
// with newlines and compared byte for byte, so the doubled spaces in some rows belong to the
// expected text.
const char* const kSchemaRows[] = {
    "fpEdgeBleedFilterEnable, bool, 0, 1, 1, 0, Filter for noise bleeding along object edges. Set to 1 to enable",
    "fpebfROIMinXRatio, float, 0, 1, 0.01, 0.0, Process edge bleed noise only within a specified ratio of the "
    "frame's width (X-direction)",
    "fpebfROIMaxXRatio, float, 0, 1, 0.01, 1.0, Process edge bleed noise only within a specified ratio of the "
    "frame's width (X-direction)",
    "fpebfROIMinYRatio, float, 0, 1, 0.01, 0.0, Process edge bleed noise only within a specified ratio of the "
    "frame's height (Y-direction)",
    "fpebfROIMaxYRatio, float, 0, 1, 0.01, 0.6, Process edge bleed noise only within a specified ratio of the "
    "frame's height (Y-direction)",
    "fpebfMinBleedLength,  integer, 1, 256, 1, 40,  Process edge bleed noise only when the number of consecutive "
    "pixels with identical depth values meets this length (X-direction)",
    "fpTextureSparsityFilterEnable, bool, 0, 1, 1, 0, Filter for noise at low-texture regions . Set to 1 to enable",
    "fptsfROIMinXRatio, float, 0, 1, 0.01, 0.0, Process texture sparsity noise only within a specified ratio of the "
    "frame's width (X-direction)",
    "fptsfROIMaxXRatio, float, 0, 1, 0.01, 1.0, Process texture sparsity noise only within a specified ratio of the "
    "frame's width (X-direction)",
    "fptsfROIMinYRatio, float, 0, 1, 0.01, 0.0, Process texture sparsity noise only within a specified ratio of the "
    "frame's height (Y-direction)",
    "fptsfROIMaxYRatio, float, 0, 1, 0.01, 0.6, Process texture sparsity noise only within a specified ratio of the "
    "frame's height (Y-direction)",
    "fptsfMaxNoiseLevel, integer, 1, 65535, 1, 6000, Maximum depth value for texture sparsity noise",
    "fptsfMaxSpeckleSize, integer, 1, 65535, 1, 1000, Maximum size of texture sparsity noise",
    "fpPatternAmbiguityFilterEnable, bool, 0, 1, 1, 0, Filter for the noise at repetitive pattern regions. Set to 1 "
    "to enable",
    "fppafROIMinXRatio, float, 0, 1, 0.01, 0.0, Process pattern ambiguity noise only within a specified ratio of the "
    "frame's width (X-direction)",
    "fppafROIMaxXRatio, float, 0, 1, 0.01, 1.0, Process pattern ambiguity noise only within a specified ratio of the "
    "frame's width (X-direction)",
    "fppafROIMinYRatio, float, 0, 1, 0.01, 0.0, Process pattern ambiguity noise only within a specified ratio of the "
    "frame's height (Y-direction)",
    "fppafROIMaxYRatio, float, 0, 1, 0.01, 0.6, Process pattern ambiguity noise only within a specified ratio of the "
    "frame's height (Y-direction)",
    "fppafMaxNoiseLevel, integer, 1, 65535, 1, 4000, Maximum depth value for pattern ambiguity noise",
    "fppafMaxSpeckleSize, integer, 1, 65535, 1, 3000, Maximum size of pattern ambiguity noise",
    "fppafMaxWidthRatio, float, 0, 1, 0.01, 0.3,  Classify as pattern ambiguity noise only if the noise span is less "
    "than this ratio of the frame's width",
    "fppafMaxHeightRatio, float, 0, 1, 0.01, 0.3,  Classify as pattern ambiguity noise only if the noise span is "
    "less than this ratio of the frame's height",
    "fppafTolerance, float, 0, 1, 0.01, 0.15, Tolerance for pattern ambiguity; lower values filter out even slight "
    "ambiguities",
    "fppafScore, integer, 1, 65535, 1, 50, Score for pattern ambiguity; lower values filter out even slight "
    "ambiguities",
};

// The schema defaults as an argument vector.
std::vector<std::string> defaultRows() {
    // Index order matters to the tests: 0 is the edge-bleed enable, 5 the bleed length, 6 and 13
    // the other two enables, 23 the score.
    return {"0", "0.0", "1.0", "0.0", "0.6", "40", "0", "0.0", "1.0", "0.0", "0.6", "6000",
            "1000", "0", "0.0", "1.0", "0.0", "0.6", "4000", "3000", "0.3", "0.3", "0.15", "50"};
}


// The engine's exports, looked up as a caller of the plug-in does: linking librefine into this program
// would let its index-based tq_create_filter shadow the host's by-name one.
struct Engine {
    // Members are initialised in declaration order, so the library is loaded before any symbol is
    // looked up; engineOutput tests each pointer before use.
    PluginLibrary lib{"librefine.so"};
    decltype(&fp_filter_init) init = lib.symbol<decltype(&fp_filter_init)>("fp_filter_init");
    decltype(&fp_filter_Impl) impl = lib.symbol<decltype(&fp_filter_Impl)>("fp_filter_Impl");
    decltype(&fp_filter_deinit) deinit = lib.symbol<decltype(&fp_filter_deinit)>("fp_filter_deinit");
};

// The engine run directly on the image with the record.
std::vector<uint16_t> engineOutput(std::vector<uint16_t> image, int width, int height,
                                   const FalsePositiveFilterParams& record) {
    // Static, so the library is loaded once on first use and the same exports serve every later
    // call.
    static const Engine engine;
    EXPECT_TRUE(engine.init && engine.impl && engine.deinit);
    if (!engine.init) return {};
    // The handle is released by deinit followed by std::free, in that order; the test owns the
    // handle's memory.
    FpFilterHandle* h = engine.init(&record);
    EXPECT_NE(h, nullptr);
    if (h == nullptr) return {};
    // The engine rewrites the image in place and returns 0 on success; the by-value copy is what
    // is returned.
    EXPECT_EQ(engine.impl(h, image.data(), width, height, &record), 0);
    engine.deinit(h);
    std::free(h);
    return image;
}

class FalsePositiveFilterTest : public HostFilterTest {
protected:
    // The fixture creates the filter through the host by its name.
    FalsePositiveFilterTest() : HostFilterTest("FalsePositiveFilter") {}

    void update(const std::vector<std::string>& rows, ErrorSlot& error) {
        // The pointers stay valid only while rows lives, which covers the whole updateConfig call.
        std::vector<const char*> argv;
        for (const std::string& r : rows) argv.push_back(r.c_str());
        updateConfig(filter_.get(), argv, error);
    }

    // Sends the record as the filter's blob: a leading byte the filter skips, then the 289 record bytes.
    void sendBlob(const FalsePositiveFilterParams& record, ErrorSlot& error, size_t size = 290) {
        // The buffer is never shorter than 290 bytes, so a declared size of 289 changes only the
        // length passed to the filter, not the bytes available; bytes outside the record keep
        // 0xAB.
        std::vector<uint8_t> blob(std::max<size_t>(size, 290), 0xAB);
        std::memcpy(blob.data() + 1, &record, sizeof record);
        tq_filter_set_config_data(filter_.get(), blob.data(), size, error.out());
    }

    std::vector<uint16_t> processed(const std::vector<uint16_t>& pixels, int width, int height) {
        // An empty result when the frame cannot be built makes the caller's comparison fail
        // instead of crashing.
        FramePtr frame = makeDepthFrame(static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixels);
        EXPECT_TRUE(frame);
        return frame ? run(frame.get()) : std::vector<uint16_t>{};
    }
};

TEST_F(FalsePositiveFilterTest, PublishesItsSchemaExactly) {
    std::string expected;
    // Rows are separated by single newlines, with none after the last row.
    for (const char* row : kSchemaRows) expected += std::string(expected.empty() ? "" : "\n") + row;
    ErrorSlot error;
    const char* schema = tq_filter_get_config_schema(filter_.get(), error.out());
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(std::string(schema), expected);
}

TEST_F(FalsePositiveFilterTest, RecordIsScaledToTheFrameSize) {
    // The anchor record is the 848 x 480 default with every rule on; each frame size gets it scaled.
    FalsePositiveFilterParams anchor = defaultFpFilterParams();
    // With every rule on, any difference in a scaled field is likely to show in the output.
    enableAll(anchor);
    ErrorSlot error;
    sendBlob(anchor, error);
    ASSERT_FALSE(error) << error.message();

    struct Case {
        int width, height;
        uint16_t maxSize, bleed, texture, pattern, ground, box;
        float fx, fy, cx, cy;
    };
    // Scale factors for the large frame; 1280 / 848 is about 1.509 and 800 / 480 about 1.667.
    const float sx = 1280.0f / 848.0f, sy = 800.0f / 480.0f;
    // Areas scale by sx * sy, lengths by sx, and values are truncated. For 424 x 240 the area
    // factor is 0.25: 80 gives 20, 1000 gives 250, 3000 gives 750, 625 gives 156 and 500 gives
    // 125, while the length 40 gives 20 and 415 gives 207.5. For 1280 x 800 the area factor is
    // about 2.516, so 80 gives 201 and 625 gives 1572. The third case repeats the first, so
    // returning to a size scales from the anchor again rather than from the last scaled record.
    const Case cases[] = {
        {424, 240, 20, 20, 250, 750, 156, 125, 207.5f, 207.5f, 212.0f, 120.0f},
        {1280, 800, 201, 60, 2515, 7547, 1572, 1257, 415.0f * sx, 415.0f * sy, 424.0f * sx, 400.0f},
        {424, 240, 20, 20, 250, 750, 156, 125, 207.5f, 207.5f, 212.0f, 120.0f},
    };
    const std::vector<DepthImage> recorded = recordedDepth();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        FalsePositiveFilterParams scaled = anchor;
        scaled.width = static_cast<uint16_t>(c.width);
        scaled.height = static_cast<uint16_t>(c.height);
        scaled.max_size = c.maxSize;
        scaled.edgeBleedFilterParams.bleed_num = c.bleed;
        scaled.textureSparsityFilterParams.max_size = c.texture;
        scaled.patternAmbiguityFilterParams.max_size = c.pattern;
        scaled.groundBelowFilterParams.max_size = c.ground;
        scaled.boxSelectedFilterParams.max_size = c.box;
        scaled.groundBelowFilterParams.fx = c.fx;
        scaled.groundBelowFilterParams.fy = c.fy;
        scaled.groundBelowFilterParams.cx = c.cx;
        scaled.groundBelowFilterParams.cy = c.cy;
        // A synthetic scene is used unless recorded depth of the same size exists.
        std::vector<uint16_t> input = patchyScene(c.width, c.height, 5, 9);
        for (const DepthImage& r : recorded) {
            if (r.width == c.width && r.height == c.height) input = r.pixels;
        }
        const std::vector<uint16_t> out = processed(input, c.width, c.height);
        EXPECT_EQ(out, engineOutput(input, c.width, c.height, scaled));
        // The rules must actually change pixels; otherwise the match with the engine could come
        // from plain pass-through.
        EXPECT_NE(out, input);
        // A second frame of the same size is processed with the same record.
        EXPECT_EQ(processed(input, c.width, c.height), out);
    }
}

TEST_F(FalsePositiveFilterTest, ConfigurationByItemsIsAllOrNothing) {
    // A flat patch that only the edge-bleed coupling rule removes.
    const int W = 120, H = 80;
    std::vector<uint16_t> scene(W * H);
    // Neighbouring columns alternate between 2000 and 2001, so only the 20 x 15 patch at 3000 has
    // long runs of one depth.
    for (int i = 0; i < W * H; ++i) scene[i] = static_cast<uint16_t>(2000 + (i % W) % 2);
    for (int y = 60; y < 75; ++y)
        for (int x = 30; x < 50; ++x) scene[y * W + x] = 3000;
    const std::vector<uint16_t> untouched = processed(scene, W, H);
    // With the default rules off, the patch survives; this output is the reference for "nothing
    // stored".
    ASSERT_EQ(untouched[65 * W + 40], 3000);

    std::vector<std::string> rows = defaultRows();
    rows[0] = "1";
    rows[23] = "0";  // out of range: nothing is stored, not even row 1
    ErrorSlot error;
    update(rows, error);
    EXPECT_EQ(error.message(), "params out of range");
    EXPECT_EQ(error.function(), "update_filter_config");
    EXPECT_EQ(error.args(), "fppafScore");
    EXPECT_EQ(error.type(), 4);
    // Row 0 was "1", yet the output matches the rules-off reference, so the refused update stored
    // nothing at all.
    EXPECT_EQ(processed(scene, W, H), untouched);

    struct Refusal {
        size_t row;
        const char* text;
        const char* name;
    } const refusals[] = {
        {0, "2", "fpEdgeBleedFilterEnable"}, {1, "1.01", "fpebfROIMinXRatio"}, {4, "nan", "fpebfROIMaxYRatio"},
        {5, "0", "fpebfMinBleedLength"},     {5, "65536", "fpebfMinBleedLength"}, {11, "-1", "fptsfMaxNoiseLevel"},
        {22, "-0.5", "fppafTolerance"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        std::vector<std::string> bad = defaultRows();
        bad[0] = "1";
        bad[r.row] = r.text;
        error.clear();
        update(bad, error);
        EXPECT_EQ(error.message(), "params out of range");
        EXPECT_EQ(error.args(), r.name);
    }
    EXPECT_EQ(processed(scene, W, H), untouched);

    // Texts that are no number fail as the standard conversions do, and store nothing.
    for (size_t row : {size_t{0}, size_t{1}}) {
        std::vector<std::string> bad = defaultRows();
        bad[0] = "1";
        bad[row] = "abc";
        error.clear();
        update(bad, error);
        EXPECT_TRUE(error);
        // The message is the text the standard conversions give: stoi for the bool row and stof
        // for the float row.
        EXPECT_EQ(error.message(), row == 0 ? "stoi" : "stof");
    }
    EXPECT_EQ(processed(scene, W, H), untouched);

    error.clear();
    // Two arguments instead of 24 fail the count check before any row is read.
    update({"1", "0"}, error);
    EXPECT_EQ(error.message(), "the number of params error");
    EXPECT_EQ(error.args(), "argc");

    // The bleed length accepts any 16-bit length, beyond the 256 the schema advertises.
    rows = defaultRows();
    rows[0] = "1";
    rows[5] = "300";
    error.clear();
    update(rows, error);
    EXPECT_FALSE(error) << error.message();
    // Once the bleed length of 300 is stored with the edge-bleed rule on, the patch pixel is
    // cleared.
    EXPECT_EQ(processed(scene, W, H)[65 * W + 40], 0);
}

TEST_F(FalsePositiveFilterTest, BlobsAreCheckedBeforeTheyAreTaken) {
    ErrorSlot error;
    FalsePositiveFilterParams record = defaultFpFilterParams();
    // The blob must be exactly 290 bytes, the leading byte plus the record: one byte short and one
    // byte over are both refused.
    sendBlob(record, error, 289);
    EXPECT_EQ(error.message(), "Insufficient data size for filter configuration");
    EXPECT_EQ(error.function(), "set_filter_config_data");
    EXPECT_EQ(error.args(), "data");
    EXPECT_EQ(error.type(), 4);
    error.clear();
    sendBlob(record, error, 291);
    EXPECT_EQ(error.message(), "Insufficient data size for filter configuration");
    error.clear();
    tq_filter_set_config_data(filter_.get(), nullptr, 290, error.out());
    EXPECT_TRUE(error);  // the host itself refuses null data

    for (int side = 0; side < 2; ++side) {
        FalsePositiveFilterParams zero = record;
        (side == 0 ? zero.width : zero.height) = 0;
        error.clear();
        sendBlob(zero, error);
        EXPECT_EQ(error.message(), "Invalid image dimensions");
        EXPECT_EQ(error.function(), "validate_filter_parameters");
        EXPECT_EQ(error.args(), "data");
        EXPECT_EQ(error.type(), 4);
    }
    // None of the refused blobs changed the filter.
    const std::vector<uint16_t> scene = patchyScene(64, 48, 2, 9);
    // Each blob was refused, so the filter should still use its initial default record, scaled to
    // 64 x 48.
    FalsePositiveFilterParams scaled = record;
    scaled.width = 64;
    scaled.height = 48;
    const float sx = 64.0f / 848.0f, sy = 48.0f / 480.0f;
    // 80 * (0.0755 * 0.1) is about 0.60 and truncates to 0; 40 * 0.0755 is about 3.02 and
    // truncates to 3.
    scaled.max_size = static_cast<uint16_t>(80 * (sx * sy));
    scaled.edgeBleedFilterParams.bleed_num = static_cast<uint16_t>(40 * sx);
    EXPECT_EQ(processed(scene, 64, 48), engineOutput(scene, 64, 48, scaled));
}

TEST_F(FalsePositiveFilterTest, ScaledSizesSaturate) {
    // A speckle size of 60000 for 100 x 100 becomes 960000 on a 400 x 400 frame: it saturates at 65535
    // rather than wrapping to 42496, so a 50000-pixel region is a speckle and a 110000-pixel one is not.
    FalsePositiveFilterParams record = defaultFpFilterParams();
    record.width = 100;
    record.height = 100;
    record.max_size = 60000;
    ErrorSlot error;
    sendBlob(record, error);
    ASSERT_FALSE(error) << error.message();
    std::vector<uint16_t> scene(400 * 400, 2000);
    // The 250 x 200 region holds 50000 pixels at 1000; the remaining 110000 pixels are at 2000.
    // Scaling 100 x 100 to 400 x 400 multiplies areas by 16.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 250; ++x) scene[y * 400 + x] = 1000;
    const std::vector<uint16_t> out = processed(scene, 400, 400);
    ASSERT_EQ(out.size(), scene.size());
    // A pixel inside the small region is cleared as a speckle; a pixel in the large background is
    // kept.
    EXPECT_EQ(out[100 * 400 + 100], 0);
    EXPECT_EQ(out[300 * 400 + 300], 2000);
}

TEST(FalsePositiveFilterContext, NullBlobIsRefusedByTheFilter) {
    // The host refuses null data itself, so the filter's own refusal is reached through its plug-in
    // context, as a host calls it.
    PluginLibrary lib("librefine.so");
    const auto create = lib.symbol<tq_plugin_create_filter_fn>("tq_create_filter");
    const auto name = lib.symbol<tq_plugin_get_filter_name_fn>("tq_get_filter_name");
    ASSERT_TRUE(create && name);
    size_t index = 0;
    while (std::string(name(index)) != "FalsePositiveFilter" && std::string(name(index)) != "UnknownFilter") ++index;
    tq_priv_filter_context* ctx = create(index);
    ASSERT_NE(ctx, nullptr);
    ErrorSlot error;
    // The context's own function is called directly, which skips the host's null check.
    ctx->set_config_data(ctx->filter, nullptr, 290, error.out());
    EXPECT_EQ(error.message(), "Filter config data pointer is null");
    EXPECT_EQ(error.function(), "set_filter_config_data");
    EXPECT_EQ(error.args(), "data");
    EXPECT_EQ(error.type(), 4);
    ctx->destroy(ctx);
}

TEST_F(FalsePositiveFilterTest, BlobFlagsOtherThanOneLeaveRulesOff) {
    const std::vector<uint16_t> scene = patchyScene(96, 64, 8, 9);
    FalsePositiveFilterParams record = defaultFpFilterParams();
    record.width = 96;
    record.height = 64;
    ErrorSlot error;
    // This first blob sets the rules-off record at the frame's own size.
    sendBlob(record, error);
    const std::vector<uint16_t> off = processed(scene, 96, 64);
    FalsePositiveFilterParams two = record;
    two.edgeBleedFilterParams.is_edgeBleedFilter_enable = 2;
    two.textureSparsityFilterParams.is_textureSparsityFilter_enable = 2;
    two.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable = 2;
    two.groundBelowFilterParams.is_groundBelowFilter_enable = 255;
    two.boxSelectedFilterParams.is_boxSelectedFilter_enable = 2;
    // Every enable flag is set to a non-zero value other than 1, and the rotation flag as well.
    two.is_rot_enable = 2;
    sendBlob(two, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(processed(scene, 96, 64), off);
    FalsePositiveFilterParams on = record;
    // With every flag set to 1 the output differs, so the equality above is not caused by a scene
    // that the rules leave alone.
    enableAll(on);
    sendBlob(on, error);
    EXPECT_NE(processed(scene, 96, 64), off);
}

TEST_F(FalsePositiveFilterTest, ResetTakesEffectAtTheNextRebuild) {
    const std::vector<uint16_t> scene = patchyScene(96, 64, 4, 9);
    FalsePositiveFilterParams record = defaultFpFilterParams();
    record.width = 96;
    record.height = 64;
    // The record already matches the frame size, so no scaling applies and the engine can be run
    // on it directly.
    record.textureSparsityFilterParams.is_textureSparsityFilter_enable = 1;
    record.edgeBleedFilterParams.is_edgeBleedFilter_enable = 1;
    ErrorSlot error;
    sendBlob(record, error);
    const std::vector<uint16_t> ruled = processed(scene, 96, 64);
    record.textureSparsityFilterParams.is_textureSparsityFilter_enable = 0;
    record.edgeBleedFilterParams.is_edgeBleedFilter_enable = 0;
    const std::vector<uint16_t> plain = engineOutput(scene, 96, 64, record);
    // The two outputs must differ, or the reset checks below could not tell the records apart.
    ASSERT_NE(ruled, plain);

    tq_filter_reset(filter_.get(), error.out());
    ASSERT_FALSE(error);
    EXPECT_EQ(processed(scene, 96, 64), ruled) << "the current record stays until the next rebuild";
    std::vector<uint16_t> other = patchyScene(64, 96, 4, 9);
    // A frame of another size makes the filter rebuild from its anchor; the reset anchor has the
    // enable flags back at their default 0, so the original size then gives the rules-off result.
    processed(other, 64, 96);  // a new size rebuilds from the reset anchor
    EXPECT_EQ(processed(scene, 96, 64), plain);
}

TEST_F(FalsePositiveFilterTest, EngineFailuresFailTheFrame) {
    ErrorSlot error;
    FalsePositiveFilterParams record = defaultFpFilterParams();
    // Rotation is on with zero quarter turns; the blob is accepted, and the failure appears only
    // when a frame is processed.
    record.is_rot_enable = 1;
    record.clock_rot_90_times = 0;
    sendBlob(record, error);
    ASSERT_FALSE(error);
    const std::vector<uint16_t> scene = patchyScene(40, 30, 1, 9);
    FramePtr frame = makeDepthFrame(40, 30, scene);
    FramePtr out = process(frame.get(), error);
    EXPECT_FALSE(out);
    EXPECT_EQ(error.message(), "FP filter error");
    EXPECT_EQ(error.function(), "filter_process");
    EXPECT_EQ(error.args(), "FalsePositiveFilter");
    // Engine failures during a frame carry error type 0, unlike the configuration refusals, which
    // carry type 4.
    EXPECT_EQ(error.type(), 0);

    // An anchor no engine can be built for is reported, but frames scaled from it still work.
    FalsePositiveFilterParams wide = defaultFpFilterParams();
    // A width of 40000 still fits in 16 bits, so the blob passes the dimension check, but building
    // the engine for it fails.
    wide.width = 40000;
    error.clear();
    sendBlob(wide, error);
    EXPECT_EQ(error.message(), "set FalsePositiveFilter config data failed");
    EXPECT_EQ(error.function(), "set_filter_config_data");
    error.clear();
    out = process(frame.get(), error);
    // The frame is 40 x 30, so its engine is built from the anchor scaled to that size, which
    // succeeds.
    EXPECT_TRUE(out) << error.message();
}

TEST_F(FalsePositiveFilterTest, StandardFrameChecks) {
    // The checks shared by all filters: frames without depth are refused, a frameset gives the
    // same output as a lone frame, and data of the wrong size is refused.
    expectRefusesFramesWithoutDepth();
    const std::vector<uint16_t> scene = patchyScene(40, 30, 3, 9);
    FramePtr frame = makeDepthFrame(40, 30, scene);
    ASSERT_TRUE(frame);
    const std::vector<uint16_t> plain = run(frame.get());
    EXPECT_EQ(runFrameset(frame.get()), plain);
    ASSERT_TRUE(cutData(frame.get(), 100));
    expectRefusesDataOfAnotherSize(frame.get());
}

TEST_F(FalsePositiveFilterTest, FramesOfTwoSizesWhileOtherThreadsReconfigure) {
    // Two records, rules off and rules on, both at the frames' own sizes; frames of two sizes make the
    // filter rebuild its engine in turn. Every output must be one of the two results for its frame:
    // a configuration never lands in the middle of a frame.
    FalsePositiveFilterParams records[2] = {defaultFpFilterParams(), defaultFpFilterParams()};
    enableAll(records[1]);
    const int sizes[2][2] = {{96, 64}, {64, 96}};
    std::vector<uint16_t> inputs[2], results[2][2];
    FramePtr frames[2];
    for (int f = 0; f < 2; ++f) {
        const int w = sizes[f][0], h = sizes[f][1];
        inputs[f] = patchyScene(w, h, 9 + f, 9);
        frames[f] = makeDepthFrame(w, h, inputs[f]);
        ASSERT_TRUE(frames[f]);
        for (int r = 0; r < 2; ++r) {
            FalsePositiveFilterParams scaled = records[r];
            // The scaled record copies the filter's scaling for each frame size, truncating every
            // product to 16 bits, so results[f][r] is the exact output expected for frame f under
            // record r.
            const float sx = static_cast<float>(w) / 848.0f, sy = static_cast<float>(h) / 480.0f;
            scaled.width = static_cast<uint16_t>(w);
            scaled.height = static_cast<uint16_t>(h);
            scaled.max_size = static_cast<uint16_t>(80 * (sx * sy));
            scaled.edgeBleedFilterParams.bleed_num = static_cast<uint16_t>(40 * sx);
            scaled.textureSparsityFilterParams.max_size = static_cast<uint16_t>(1000 * (sx * sy));
            scaled.patternAmbiguityFilterParams.max_size = static_cast<uint16_t>(3000 * (sx * sy));
            scaled.groundBelowFilterParams.max_size = static_cast<uint16_t>(625 * (sx * sy));
            scaled.boxSelectedFilterParams.max_size = static_cast<uint16_t>(500 * (sx * sy));
            scaled.groundBelowFilterParams.fx = 415.0f * sx;
            scaled.groundBelowFilterParams.cx = 424.0f * sx;
            scaled.groundBelowFilterParams.fy = 415.0f * sy;
            scaled.groundBelowFilterParams.cy = 240.0f * sy;
            results[f][r] = engineOutput(inputs[f], w, h, scaled);
        }
        // The two records must give different outputs for each frame, so an output that matches
        // neither can be told apart.
        ASSERT_NE(results[f][0], results[f][1]);
    }
    std::atomic<bool> done{false};
    // The writer keeps sending the two records in turn until both processing threads have
    // finished.
    std::thread writer([&] {
        for (int i = 0; !done.load(); ++i) {
            ErrorSlot error;
            sendBlob(records[i % 2], error);
        }
    });
    // A failed frame produces an empty pixel vector, which matches neither result and is counted
    // as wrong.
    const auto process = [&](int f) {
        int wrong = 0;
        for (int i = 0; i < 60; ++i) {
            ErrorSlot error;
            FramePtr output(tq_filter_process(filter_.get(), frames[f].get(), error.out()));
            const std::vector<uint16_t> pixels = output ? pixelsOf(output.get()) : std::vector<uint16_t>{};
            wrong += pixels != results[f][0] && pixels != results[f][1];
        }
        return wrong;
    };
    int wrongOther = 0;
    // The two threads process frames of different sizes at the same time, so the engine keeps
    // being rebuilt while the records change under it.
    std::thread other([&] { wrongOther = process(1); });
    const int wrongHere = process(0);
    other.join();
    // The flag is set only after both processing threads have joined, so reconfiguration runs for
    // the whole test.
    done = true;
    writer.join();
    EXPECT_EQ(wrongHere, 0);
    EXPECT_EQ(wrongOther, 0);
}

}  // namespace
