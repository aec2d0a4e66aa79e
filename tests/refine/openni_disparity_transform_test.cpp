// OpenNIDisparityTransform through the host by name: the direct conversion against its single stereo
// rule, the sampling path (size, crop, borders, intrinsics) against a plain sampler, the configuration
// rules and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/disparity_reference.h"
#include "support/disparity_frames.h"
#include "support/disparity_filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

// Pack mode 1 as the OpenNI streams send it: 12 bits, d = 328.375 - code / 8 - minDisparity.
TQDisparityParam openNIParam() {
    TQDisparityParam p = stereoParam(75.0f, 580.5, 12, 1);
    p.minDisparity = 8.0f;
    return p;
}

class OpenNIDisparityTransformTest : public DisparityFilterTest {
protected:
    OpenNIDisparityTransformTest() : DisparityFilterTest("OpenNIDisparityTransform") {}
};

// The codes of a width x height image: a gradient over the valid codes, with some zeros.
std::vector<uint16_t> disparityImage(uint32_t width, uint32_t height) {
    // Worked values: i = 0 and i = 97 give 0, i = 1 gives 7, i = 400 gives 2800 % 2600 = 200.
    // Codes stay below 2600, so all of them fit in 12 bits. (i * 7) % 2600 is zero again only when
    // i is a multiple of 2600; a 64 x 48 image has one such pixel, i = 2600.
    std::vector<uint16_t> codes(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = i % 97 == 0 ? 0 : static_cast<uint16_t>((i * 7) % 2600);
    return codes;
}

// The converted table the sampler reads, from the reference rule.
std::vector<uint16_t> referenceTable(const TQDisparityParam& p, const tqref::DepthSetting& s) {
    // The table has one entry per possible 16-bit code, so table[code] never reads past its end
    // for any uint16_t code. Entry 0 is filled as well; callers below write 0 for code 0
    // themselves rather than reading it.
    std::vector<uint16_t> table(65536);
    for (uint32_t code = 0; code < table.size(); ++code) table[code] = tqref::openNIDepth(code, p, s);
    return table;
}

TEST_F(OpenNIDisparityTransformTest, PublishesItsSchema) {
    ErrorSlot error;
    // The schema is compared as one whole string, so every name, range, step, default and
    // description must match. Its ten entries are in the order of the ten arguments each configure
    // call below passes.
    const std::string schema = tq_filter_get_config_schema(filter_.get(), &error);
    EXPECT_EQ(schema,
              "max_depth, uint32_t, 1, 65535, 1, 10000, value max depth\n"
              "min_depth, uint32_t, 1, 65535, 1, 100, value min depth\n"
              "depth_uint, float, 0.001, 10.0, 0.001, 1.0, value depth uint\n"
              "dst_width, integer, 0, 65535, 1, 0, target width of depth frame\n"
              "dst_height, integer, 0, 65535, 1, 0, target height of depth frame\n"
              "scale, float, 0.01, 50, 0.01, 1, scaling ratio of the target frame to the original frame\n"
              "x_cut, integer, 0, 65535, 1, 0, the starting coordinate for cropping in the x direction of the frame\n"
              "y_cut, integer, 0, 65535, 1, 0, the starting coordinate for cropping in the y direction of the frame "
              "of the frame\n"
              "x_set, integer, 0, 65535, 1, 0, the length that needs to be set to 0 in the x direction of the frame\n"
              "y_set, integer, 0, 65535, 1, 0, the length that needs to be set to 0 in the y direction of the frame");
}

TEST_F(OpenNIDisparityTransformTest, EveryCodeFollowsTheOneStereoRule) {
    // Each variant below differs from openNIParam in one field only, so a mismatch points at how
    // that field is handled.
    TQDisparityParam packFive = openNIParam();
    packFive.packMode = 5;  // accepted, and decoded like pack mode 1
    TQDisparityParam mono = openNIParam();
    mono.isDualCamera = 0;  // ignored
    TQDisparityParam offsets = openNIParam();
    offsets.dispOffset = 2.5f;
    offsets.invalidDisp = 200;
    offsets.unit = 0.5f;
    TQDisparityParam sixteen = openNIParam();
    sixteen.bitSize = 16;
    // A depth range of 8000 / 200 and a depth unit of 0.5. Target size 0, scale 1 and no crop or
    // borders keep the filter on the direct conversion path.
    const std::vector<const char*> unitHalf = {"8000", "200", "0.5", "0", "0", "1", "0", "0", "0", "0"};
    const ConversionCase cases[] = {
        {"constructor configuration", openNIParam(), TQ_FORMAT_Y16, {}, {10000, 100, 1.0f, 0.0f}, {}},
        {"pack mode 5", packFive, TQ_FORMAT_Y16, {}, {10000, 100, 1.0f, 0.0f}, {}},
        {"mono flag", mono, TQ_FORMAT_Y16, {}, {10000, 100, 1.0f, 0.0f}, {}},
        {"offsets and depth unit", offsets, TQ_FORMAT_Y16, unitHalf, {8000, 200, 0.5f, 0.0f}, {}},
        {"frame offset", openNIParam(), TQ_FORMAT_Y16, {}, {10000, 100, 1.0f, -3.0f}, -3},
        {"16 bits", sixteen, TQ_FORMAT_Y16, {}, {10000, 100, 1.0f, 0.0f}, {}},
        {"Z16 with confidence gets no special treatment",
         openNIParam(),
         TQ_FORMAT_Z16_CONFIDENCE,
         {},
         {10000, 100, 1.0f, 0.0f},
         {}},
    };
    // The reference ignores the frame format, so the Z16 confidence case is held to the same
    // values as Y16.
    const auto depthOf = [](const ConversionCase& c, uint16_t code) {
        return tqref::openNIDepth(code, c.param, c.setting);
    };
    for (const ConversionCase& c : cases) {
        expectEveryCodeConverted(c, depthOf, 100);
    }
}

TEST_F(OpenNIDisparityTransformTest, CropsToTheTargetAndMovesTheIntrinsics) {
    // A 640 x 320 target at scale 1 with no crop, taken from a 640 x 480 source: the output is the
    // source's first 320 rows.
    configure({"10000", "100", "1", "640", "320", "1", "0", "0", "0", "0"});
    DisparityFrameFacts facts;
    facts.param = openNIParam();
    facts.width = 640;
    facts.height = 480;
    facts.intrinsic = TQCameraIntrinsic{570.0f, 571.0f, 320.5f, 240.5f, 640, 480};
    const std::vector<uint16_t> codes = disparityImage(640, 480);
    ErrorSlot error;
    FramePtr output = process(facts, codes, error);
    ASSERT_TRUE(output) << error.message();
    EXPECT_EQ(tq_video_frame_get_width(output.get(), &error), 640u);
    EXPECT_EQ(tq_video_frame_get_height(output.get(), &error), 320u);

    // The first 320 rows, converted; code 0 stays 0.
    const std::vector<uint16_t> table = referenceTable(openNIParam(), {10000, 100, 1.0f, 0.0f});
    std::vector<uint16_t> expected(640 * 320);
    // Code 0 is set to 0 directly instead of taken from the table, matching the filter's treatment
    // of that code.
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = codes[i] == 0 ? 0 : table[codes[i]];
    EXPECT_EQ(pixelsOf(output.get()), expected);
    // The output carries a depth pixel type, not the disparity type of the input.
    EXPECT_EQ(pixelTypeOf(output.get()), TQ_PIXEL_TYPE_D2D_DEPTH);

    ProfilePtr profile(tq_frame_get_stream_profile(output.get(), &error));
    ASSERT_TRUE(profile) << error.message();
    // Only cy changes, from 240.5 to 200.5, while cx and fx keep their source values. The
    // intrinsic's size and the profile's size both report the 640 x 320 target.
    const TQCameraIntrinsic moved = tq_video_stream_profile_get_intrinsic(profile.get(), &error);
    EXPECT_FLOAT_EQ(moved.cx, 320.5f);
    EXPECT_FLOAT_EQ(moved.cy, 200.5f);
    EXPECT_FLOAT_EQ(moved.fx, 570.0f);
    EXPECT_EQ(moved.width, 640);
    EXPECT_EQ(moved.height, 320);
    EXPECT_EQ(tq_video_stream_profile_get_width(profile.get(), &error), 640u);
    EXPECT_EQ(tq_video_stream_profile_get_height(profile.get(), &error), 320u);
    // One check after all the profile calls: a failure reported into error by any of them shows up
    // here.
    EXPECT_FALSE(error) << error.message();
}

TEST_F(OpenNIDisparityTransformTest, WorkedSamplingGeometry) {
    const std::vector<uint16_t> codes = disparityImage(64, 48);
    const std::vector<uint16_t> table = referenceTable(openNIParam(), {10000, 100, 1.0f, 0.0f});
    DisparityFrameFacts facts;
    facts.param = openNIParam();
    facts.width = 64;
    facts.height = 48;
    {
        SCOPED_TRACE("x_set 10: ten zero columns at each side");
        // x_set 10 on a 64-wide target zeroes columns 0..9 and 54..63, leaving 44 converted
        // columns per row. This is why 54, that is 64 - 10, appears in the condition below.
        configure({"10000", "100", "1", "64", "48", "1", "0", "0", "10", "0"});
        ErrorSlot error;
        FramePtr output = process(facts, codes, error);
        ASSERT_TRUE(output) << error.message();
        const std::vector<uint16_t> pixels = pixelsOf(output.get());
        for (size_t r = 0; r < 48; ++r) {
            for (size_t c = 0; c < 64; ++c) {
                const uint16_t code = codes[r * 64 + c];
                const uint16_t want = c < 10 || c >= 54 || code == 0 ? 0 : table[code];
                ASSERT_EQ(pixels[r * 64 + c], want) << "row " << r << " column " << c;
            }
        }
    }
    {
        SCOPED_TRACE("y_cut 40: target row 0 is source row 40");
        // With y_cut 40 and a 48-row target, only target row 0 is checked. Later target rows begin
        // beyond source row 47 and are left to the sampler comparison.
        configure({"10000", "100", "1", "64", "48", "1", "0", "40", "0", "0"});
        ErrorSlot error;
        FramePtr output = process(facts, codes, error);
        ASSERT_TRUE(output) << error.message();
        const std::vector<uint16_t> pixels = pixelsOf(output.get());
        for (size_t c = 0; c < 64; ++c) {
            const uint16_t code = codes[40 * 64 + c];
            ASSERT_EQ(pixels[c], code == 0 ? 0 : table[code]) << "column " << c;
        }
    }
}

TEST_F(OpenNIDisparityTransformTest, SamplingFollowsThePlainSampler) {
    struct Case {
        const char* name;
        tqref::Sampling g;
    };
    // The cases cover scales below, at and above 1, including 50, the top of the schema's range.
    // They also cover crops at 65535, the schema's maximum, and negative crops and borders below
    // its minimum of 0.
    const Case cases[] = {
        {"same size", {64, 48, 1.0f, 0, 0, 0, 0}},
        {"half size", {32, 24, 0.5f, 0, 0, 0, 0}},
        {"double size, cropped", {80, 60, 2.0f, 10, 5, 0, 0}},
        {"odd scale and borders", {70, 50, 1.3f, 3, 7, 4, 6}},
        {"target wider than the scaled source", {100, 100, 0.75f, 0, 0, 0, 0}},
        {"crop beyond the source", {64, 48, 1.0f, 100, 60, 0, 0}},
        {"negative crop", {64, 48, 1.0f, -5, -3, 0, 0}},
        {"crop at the end of the position range", {64, 48, 1.0f, 65535, 65535, 0, 0}},
        {"borders wider than the target", {64, 48, 1.0f, 0, 0, 40, 30}},
        {"negative borders", {64, 48, 1.0f, 0, 0, -2147483647, -2147483647}},
        {"largest scale", {64, 48, 50.0f, 0, 0, 0, 0}},
        {"smallest scale", {64, 48, 0.1f, 0, 0, 0, 0}},
    };
    const std::vector<uint16_t> codes = disparityImage(64, 48);
    const std::vector<uint16_t> table = referenceTable(openNIParam(), {10000, 100, 1.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from SetUp() again, so the configuration left by the previous case does
        // not carry over.
        SetUp();
        // std::to_string writes floats with six decimals. For example, 1.3f becomes "1.300000" and
        // 0.1f becomes "0.100000", and these strings are what the filter parses.
        const std::string w = std::to_string(c.g.dstWidth), h = std::to_string(c.g.dstHeight);
        const std::string s = std::to_string(c.g.scale), xc = std::to_string(c.g.xCut), yc = std::to_string(c.g.yCut),
                          xs = std::to_string(c.g.xSet), ys = std::to_string(c.g.ySet);
        configure(
            {"10000", "100", "1", w.c_str(), h.c_str(), s.c_str(), xc.c_str(), yc.c_str(), xs.c_str(), ys.c_str()});
        DisparityFrameFacts facts;
        facts.param = openNIParam();
        facts.width = 64;
        facts.height = 48;
        ErrorSlot error;
        FramePtr output = process(facts, codes, error);
        ASSERT_TRUE(output) << error.message();
        // The plain sampler reads the same converted table, so any difference comes from geometry:
        // size, scale, crop or borders.
        EXPECT_EQ(pixelsOf(output.get()), tqref::sampleReference(codes, 64, 48, table, c.g));
    }
}

TEST_F(OpenNIDisparityTransformTest, ConfigurationErrorsKeepEarlierValues) {
    struct Case {
        std::vector<const char*> argv;
        const char* args;
    };
    // The first three values, a valid depth range, are the same in every case. Only the named
    // sampling parameter is out of range, by sign, by exceeding 65535, by leaving 0.01..50, or by
    // being NaN.
    const Case cases[] = {
        {{"2000", "100", "1", "-1", "48", "1", "0", "0", "0", "0"}, "dst_width"},
        {{"2000", "100", "1", "65536", "48", "1", "0", "0", "0", "0"}, "dst_width"},
        {{"2000", "100", "1", "64", "-1", "1", "0", "0", "0", "0"}, "dst_height"},
        {{"2000", "100", "1", "64", "48", "0.05", "0", "0", "0", "0"}, "scale"},
        {{"2000", "100", "1", "64", "48", "51", "0", "0", "0", "0"}, "scale"},
        {{"2000", "100", "1", "64", "48", "nan", "0", "0", "0", "0"}, "scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ErrorSlot error;
        updateConfig(filter_.get(), c.argv, error);
        EXPECT_EQ(error.message(), "params out of range");
        EXPECT_EQ(error.function(), "update_filter_config");
        EXPECT_EQ(error.args(), c.args);
        EXPECT_EQ(error.type(), 4);
    }
    // The depth range was taken over before every refusal; sampling never got enabled.
    DisparityFrameFacts facts;
    facts.param = openNIParam();
    facts.width = 3;
    const std::vector<uint16_t> codes = {40, 1200, 2400};
    std::vector<uint16_t> expected;
    // Every expectation uses max depth 2000 from the refused calls rather than the constructor's
    // 10000.
    for (uint16_t code : codes) expected.push_back(tqref::openNIDepth(code, openNIParam(), {2000, 100, 1.0f, 0.0f}));
    ErrorSlot error;
    FramePtr output = process(facts, codes, error);
    ASSERT_TRUE(output) << error.message();
    EXPECT_EQ(pixelsOf(output.get()), expected);

    // Three arguments instead of ten are refused on the count alone and reported as argc, not as a
    // named parameter.
    updateConfig(filter_.get(), {"2000", "100", "1"}, error);
    EXPECT_EQ(error.message(), "the number of params error");
    EXPECT_EQ(error.args(), "argc");
}

TEST_F(OpenNIDisparityTransformTest, ATargetWithoutPixelsIsASamplingError) {
    configure({"10000", "100", "1", "64", "48", "1", "0", "0", "0", "0"});
    ErrorSlot error;
    // dst_width 0 is stored, then the scale is refused: sampling stays on with an empty target.
    updateConfig(filter_.get(), {"10000", "100", "1", "0", "48", "0.01", "0", "0", "0", "0"}, error);
    EXPECT_EQ(error.args(), "scale");
    // Clearing here ensures that the error read after process comes from process, not from the
    // refused scale.
    error.clear();
    DisparityFrameFacts facts;
    facts.param = openNIParam();
    facts.width = 4;
    FramePtr output = process(facts, {1, 2, 3, 4}, error);
    EXPECT_FALSE(output);
    EXPECT_EQ(error.message(), "Frame sampling process error");
    EXPECT_EQ(error.function(), "filter_process");
    EXPECT_EQ(error.args(), "frameType");
    EXPECT_EQ(error.type(), 4);
}

TEST_F(OpenNIDisparityTransformTest, FramesetInGivesFramesetOutOnBothPaths) {
    for (bool sampling : {false, true}) {
        SCOPED_TRACE(sampling ? "sampling" : "direct");
        SetUp();
        // A 2 x 1 target with x_cut 1 keeps source columns 1 and 2, so on the sampling path the
        // expectation skips code 40 at column 0.
        if (sampling) configure({"10000", "100", "1", "2", "1", "1", "1", "0", "0", "0"});
        DisparityFrameFacts facts;
        facts.param = openNIParam();
        facts.width = 3;
        const std::vector<uint16_t> codes = {40, 1200, 2400};
        FramePtr depth = makeDisparityFrame(facts, codes);
        ASSERT_TRUE(depth);
        const tqref::DepthSetting setting{10000, 100, 1.0f, 0.0f};
        std::vector<uint16_t> expected;
        for (size_t i = sampling ? 1 : 0; i < codes.size(); ++i) {
            expected.push_back(tqref::openNIDepth(codes[i], openNIParam(), setting));
        }
        EXPECT_EQ(runFrameset(depth.get()), expected);
        // The input frame's codes are unchanged, so conversion writes into a separate output
        // frame.
        EXPECT_EQ(pixelsOf(depth.get()), codes);
    }
}

TEST_F(OpenNIDisparityTransformTest, RefusesDataThatDoesNotMatchTheResolution) {
    for (bool sampling : {false, true}) {
        SCOPED_TRACE(sampling ? "sampling" : "direct");
        SetUp();
        if (sampling) configure({"10000", "100", "1", "8", "8", "1", "0", "0", "0", "0"});
        DisparityFrameFacts facts;
        facts.param = openNIParam();
        facts.width = 8;
        facts.height = 8;
        FramePtr input = makeDisparityFrame(facts, std::vector<uint16_t>(64, 40));
        ASSERT_TRUE(input);
        // After cutData, the frame's data no longer matches its 8 x 8 resolution. Both the direct
        // and the sampling path must refuse such a frame.
        ASSERT_TRUE(cutData(input.get(), 10));
        expectRefusesDataOfAnotherSize(input.get());
    }
}

TEST_F(OpenNIDisparityTransformTest, RefusesFramesWithoutDepth) {
    expectRefusesFramesWithoutDepth();
}

}  // namespace
