// tqdepth run FalsePositiveFilter --params-ini: the shipped example file configures the filter through
// its blob, and files the loader refuses, or the option with another filter or with --set, end the run
// with the reason.
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tqdepth {
namespace {

using tqtest::linesOf;
using tqtest::ToolRun;

// The tests below edit copies of this file by its exact text, so it must hold the lines "gap =
// 500" and "width = 848".
const std::string kExample = std::string(TQ_EXAMPLES_DIR) + "/false_positive.ini";

// Reads the whole file into a string; a file that cannot be opened yields an empty string, which
// the caller asserts against.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Supplies one synthetic input frame and a writer for edited parameter files.
class TqdepthParamsIni : public tqtest::ToolTest {
protected:
    // A gently sloping background with a flat 20 x 15 patch low in the frame: the example file's
    // edge-bleed coupling rule removes the patch, nothing removes the background.
    std::string scene() {
        // A 160 x 120 frame whose background alternates column by column between 2000 and 2001 (x
        // % 2).
        DepthImage image;
        image.width = 160;
        image.height = 120;
        image.pixels.resize(160 * 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) image.pixels[y * 160 + x] = static_cast<uint16_t>(2000 + x % 2);
        // The patch covers rows 90 to 104 and columns 40 to 59 at 3000. The tests probe at(50, 95)
        // inside it and at(10, 10) in the background.
        for (int y = 90; y < 105; ++y)
            for (int x = 40; x < 60; ++x) image.pixels[y * 160 + x] = 3000;
        return input("scene.png", image, ImageFormat::Png);
    }

    // Always writes dir/params.ini, so each call replaces the file from the call before.
    std::string writeIni(const std::string& text) {
        const std::string path = dir / "params.ini";
        std::ofstream(path) << text;
        return path;
    }
};

// Without the file the patch pixel keeps 3000. With the example file it becomes 0 while the
// background pixel stays 2000, which shows that the file, not the defaults, drives the filter.
TEST_F(TqdepthParamsIni, TheExampleFileConfiguresTheFilter) {
    const std::string in = scene();
    const ToolRun plain = run({"run", "FalsePositiveFilter", in, "-o", out("plain")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(readDepthImage(out("plain/scene.png")).at(50, 95), 3000);

    const ToolRun tuned = run({"run", "FalsePositiveFilter", "--params-ini", kExample, in, "-o", out("tuned")});
    ASSERT_TRUE(tuned.exited);
    ASSERT_EQ(tuned.status, 0) << tuned.err;
    const DepthImage result = readDepthImage(out("tuned/scene.png"));
    EXPECT_EQ(result.at(50, 95), 0);
    EXPECT_EQ(result.at(10, 10), 2000);
}

TEST_F(TqdepthParamsIni, RefusedFilesAndOptionsSayWhy) {
    const std::string in = scene();
    // Removing the key line from a copy makes the loader fail on a missing field.
    std::string text = readText(kExample);
    ASSERT_FALSE(text.empty());
    const std::string gapLine = "gap = 500\n";
    text.erase(text.find(gapLine), gapLine.size());
    const ToolRun missingKey =
        run({"run", "FalsePositiveFilter", "--params-ini", writeIni(text), in, "-o", out()});
    ASSERT_TRUE(missingKey.exited);
    EXPECT_NE(missingKey.status, 0);
    // Both the loader's own message and the tool's prefix must reach stderr.
    EXPECT_NE(missingKey.err.find("Field gap not found in section globalParams"), std::string::npos) << missingKey.err;
    EXPECT_NE(missingKey.err.find("cannot load false-positive parameters"), std::string::npos);

    std::string zeroWidth = readText(kExample);
    // 11 is the length of "width = 848", so exactly that text becomes "width = 0".
    zeroWidth.replace(zeroWidth.find("width = 848"), 11, "width = 0");
    const ToolRun refused = run({"run", "FalsePositiveFilter", "--params-ini", writeIni(zeroWidth), in, "-o", out()});
    tqtest::expectRefusal(refused, "Invalid image dimensions");

    // The refusal names both filters the option serves and the one that was asked for.
    tqtest::expectRefusal(run({"run", "TemporalFilter", "--params-ini", kExample, in, "-o", out()}),
                          "--params-ini is for DispOutliersFilter and FalsePositiveFilter, not TemporalFilter");
    tqtest::expectRefusal(run({"run", "FalsePositiveFilter", "--params-ini", kExample, "--set",
                               "fppafScore=60", in, "-o", out()}),
                          "--params-ini sets every parameter");
}

}  // namespace
}  // namespace tqdepth
