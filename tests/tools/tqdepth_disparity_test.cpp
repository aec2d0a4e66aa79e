// tqdepth run over recorded disparity images: the disparity stream options turn every input into a raw
// disparity frame, so DisparityTransform converts it; checked end to end against the conversion rule.
#include "tools/tqdepth/image_io.h"

#include "png_bytes.h"
#include "reference/disparity_reference.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "support/disparity_frames.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tqdepth {
namespace {

namespace fs = std::filesystem;
using tqtest::stereoParam;
using tqtest::ToolRun;

class TqdepthDisparity : public tqtest::ToolTest {
protected:
    using ToolTest::input;

    // Writes the bytes of an image file as in/name and returns its path.
    std::string input(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir / ("in/" + name);
        tqtest::writeBytes(path, bytes);
        return path;
    }
};

// The codes, as a 16-bit greyscale PNG of width x 1.
std::vector<uint8_t> codeRow(const std::vector<uint16_t>& codes) {
    return tqtest::buildPng(static_cast<uint32_t>(codes.size()), 1, 16, 0, tqtest::bigEndian(codes));
}

TEST_F(TqdepthDisparity, ConvertsTheWorkedExample) {
    const std::string in = input("disparity.png", codeRow({160, 0, 320, 4095}));
    const ToolRun r = run({"run", "DisparityTransform", "--baseline", "50", "--fx", "500", "--bit-size", "12",
                           "--pack-mode", "2", in, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    const DepthImage depth = readDepthImage(out("disparity.png"));
    const TQDisparityParam p = stereoParam(50.0f, 500.0, 12, 2);
    const tqref::DepthSetting setting{65535, 0, 1.0f, 0.0f};  // the filter's values until configured
    ASSERT_EQ(depth.pixels.size(), 4u);
    EXPECT_EQ(depth.pixels[0], 2500);
    EXPECT_EQ(depth.pixels[1], 0);
    EXPECT_EQ(depth.pixels[2], tqref::stereoDepth(320, p, setting, false));
    EXPECT_EQ(depth.pixels[3], tqref::stereoDepth(4095, p, setting, false));
}

TEST_F(TqdepthDisparity, StreamOptionsReachTheConversion) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        TQDisparityParam param;
        tqref::DepthSetting setting;
    };
    TQDisparityParam offsets = stereoParam(55.0f, 640.5, 10, 1);
    offsets.minDisparity = 3.5f;
    offsets.dispOffset = 1.25f;
    offsets.unit = 0.5f;
    offsets.invalidDisp = 100;
    TQDisparityParam mono = stereoParam(40.0f, 500.0, 12, 4);
    mono.isDualCamera = 0;
    mono.zpd = 400.0;
    const Case cases[] = {
        {"search offset from the frame metadata",
         {"--baseline", "50", "--fx", "500", "--bit-size", "12", "--metadata-offset", "10"},
         stereoParam(50.0f, 500.0, 12, 2),
         {65535, 0, 1.0f, 10.0f}},
        {"pack mode 1 with offsets and unit",
         {"--baseline", "55", "--fx", "640.5", "--bit-size", "10", "--pack-mode", "1", "--min-disparity", "3.5",
          "--disp-offset", "1.25", "--unit", "0.5", "--invalid-disp", "100"},
         offsets,
         {65535, 0, 1.0f, 0.0f}},
        {"mono camera",
         {"--baseline", "40", "--fx", "500", "--bit-size", "12", "--pack-mode", "4", "--mono", "--zpd", "400"},
         mono,
         {65535, 0, 1.0f, 0.0f}},
    };
    std::vector<uint16_t> codes;
    for (uint16_t code = 0; code < 1024; code += 3) codes.push_back(code);
    const std::string in = input("codes.png", codeRow(codes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"run", "DisparityTransform"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {in, "-o", out()});
        const ToolRun r = run(args);
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        const DepthImage depth = readDepthImage(out("codes.png"));
        std::vector<uint16_t> expected;
        size_t kept = 0;
        for (uint16_t code : codes) {
            expected.push_back(tqref::disparityTransformPixel(code, c.param, c.setting, false));
            kept += expected.back() != 0;
        }
        EXPECT_GT(kept, 10u);
        EXPECT_EQ(depth.pixels, expected);
    }
}

TEST_F(TqdepthDisparity, ConvertsEightBitDisparityMaps) {
    // Eight-bit codes keep their values: 40 is disparity 10 at 10 bits (d = code / 4).
    const std::vector<uint8_t> codes = {40, 0, 200, 255};
    const std::string in = input("eight.png", tqtest::buildPng(4, 1, 8, 0, codes));
    const ToolRun r =
        run({"run", "DisparityTransform", "--baseline", "50", "--fx", "500", "--bit-size", "10", in, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    const TQDisparityParam p = stereoParam(50.0f, 500.0, 10, 2);
    std::vector<uint16_t> expected;
    for (uint8_t code : codes) expected.push_back(tqref::stereoDepth(code, p, {}, false));
    EXPECT_EQ(expected[0], 2500);
    EXPECT_EQ(readDepthImage(out("eight.png")).pixels, expected);

    // Depth runs still take 16-bit images only.
    const ToolRun depthRun = run({"run", "FrameMirror", in, "-o", dir / "out2"});
    ASSERT_TRUE(depthRun.exited);
    EXPECT_NE(depthRun.status, 0);
    EXPECT_NE(depthRun.err.find("8-bit"), std::string::npos) << depthRun.err;
}

TEST_F(TqdepthDisparity, ConvertsRecordedDisparity) {
    const std::string recorded = std::string(TQ_DATA_DIR) + "/depth/middlebury2003_cones/cones_disp2_left_gt_x4.png";
    if (!fs::exists(recorded)) {
        GTEST_SKIP() << "no recorded disparity in " << recorded;
    }
    // Quarter-pixel codes (disparity x 4): 10 bits in pack mode 2 read them as code / 4.
    const ToolRun r = run({"run", "DisparityTransform", "--baseline", "160", "--fx", "935", "--bit-size", "10",
                           "--pack-mode", "2", "--set", "max_depth=20000", recorded, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    const DepthImage codes = readDepthImage(recorded, nullptr, SampleKind::DisparityCodes);
    ASSERT_EQ(codes.width, 450);
    ASSERT_EQ(codes.height, 375);
    uint16_t largest = 0;
    for (uint16_t code : codes.pixels) largest = code > largest ? code : largest;
    EXPECT_EQ(largest, 220);  // 55 px, as recorded

    const DepthImage depth = readDepthImage(out("cones_disp2_left_gt_x4.png"));
    ASSERT_EQ(depth.width, 450);
    ASSERT_EQ(depth.height, 375);
    const TQDisparityParam p = stereoParam(160.0f, 935.0, 10, 2);
    // Setting max_depth hands the filter the host's whole configuration: min_depth 100 and unit 1 with it.
    const tqref::DepthSetting setting{20000, 100, 1.0f, 0.0f};
    size_t valid = 0;
    for (size_t i = 0; i < codes.pixels.size(); ++i) {
        ASSERT_EQ(depth.pixels[i], tqref::stereoDepth(codes.pixels[i], p, setting, false)) << "pixel " << i;
        valid += depth.pixels[i] != 0;
    }
    // Every known disparity (all but about 3 %) becomes a depth.
    EXPECT_GT(valid, codes.pixels.size() * 95 / 100);
}

TEST_F(TqdepthDisparity, RefusesIncompleteOrBadStreamOptions) {
    const std::string in = input("disparity.png", codeRow({160}));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* cause;
    };
    const Case cases[] = {
        {"no focal length", {"--baseline", "50"}, "--fx"},
        {"no baseline", {"--fx", "500", "--mono"}, "--baseline"},
        {"bit size above 16", {"--baseline", "50", "--fx", "500", "--bit-size", "17"}, "--bit-size"},
        {"pack mode not a number", {"--baseline", "50", "--fx", "500", "--pack-mode", "two"}, "--pack-mode"},
        {"bit size after a space", {"--baseline", "50", "--fx", "500", "--bit-size", " 8"}, "--bit-size"},
        {"offset after a space", {"--baseline", "50", "--fx", "500", "--metadata-offset", " -3"}, "--metadata-offset"},
        {"baseline not a number", {"--baseline", "fifty", "--fx", "500"}, "--baseline"},
        {"offset without a value", {"--baseline", "50", "--fx", "500", "--metadata-offset"}, "--metadata-offset"},
        // Options that would turn every code into depth 0 with a run that looks fine.
        {"baseline zero", {"--baseline", "0", "--fx", "500"}, "--baseline must be above 0 mm to give depth, got 0"},
        {"baseline negative", {"--baseline", "-50", "--fx", "500"}, "--baseline must be above 0 mm"},
        {"focal length zero", {"--baseline", "50", "--fx", "0"}, "--fx must be above 0 pixels"},
        {"unit zero", {"--baseline", "50", "--fx", "500", "--unit", "0"}, "--unit must be above 0"},
        {"mono without zero plane", {"--baseline", "50", "--fx", "500", "--mono"}, "--mono needs"},
        {"mono with zero plane 0", {"--baseline", "50", "--fx", "500", "--mono", "--zpd", "0"}, "--zpd above 0"},
        {"depth unit of a disparity stream", {"--baseline", "50", "--fx", "500", "--depth-unit", "2"}, "--unit"},
        {"difference of codes and depth", {"--baseline", "50", "--fx", "500", "--preview", "--diff"}, "--diff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"run", "DisparityTransform", in, "-o", out()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = run(args);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out()));
    }
}

// Codes with more bits than --bit-size declares would be read as other disparities; the run stops at the
// first such image, says which code and which bits, and leaves no output directory behind.
TEST_F(TqdepthDisparity, RefusesCodesWiderThanTheBitSize) {
    const std::string in = input("wide.png", codeRow({160, 1024}));
    const ToolRun r =
        run({"run", "DisparityTransform", "--baseline", "50", "--fx", "500", "--bit-size", "10", in, "-o", out()});
    tqtest::expectRefusal(r, "wide.png: disparity code 1024 does not fit --bit-size 10 (codes up to 1023)");
    EXPECT_FALSE(fs::exists(out()));
}

// The preview's colour bar describes the depth the run made, not the codes it read: codes 160 and 320
// at 12 bits, baseline 50 mm and focal length 500 px are 2500 mm and 1250 mm.
TEST_F(TqdepthDisparity, PreviewRangeComesFromTheDepthOutput) {
    const std::string in = input("disparity.png", codeRow({160, 320, 320, 160}));
    const ToolRun r = run({"run", "DisparityTransform", "--baseline", "50", "--fx", "500", "--bit-size", "12",
                           "--preview", in, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("preview colour range: 1250..2500 mm"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(out("preview/disparity.png")));
}

}  // namespace
}  // namespace tqdepth
