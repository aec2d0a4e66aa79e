// tqdepth chain with the alignment processor of a depth chain: its slot in the printed schema, an
// alignment file giving it its settings, and an aligned recorded frame written out at the colour size.
#include "tools/tqdepth/alignment_file.h"
#include "tools/tqdepth/image_io.h"

#include "run_tool.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tqdepth {
namespace {

namespace fs = std::filesystem;
using tqtest::expectRefusal;
using tqtest::linesOf;
using tqtest::ToolRun;

// Hazel: a depth chain with the plain alignment processor; SpecialOpenNI: the library's disparity
// processor as well.
const std::string kHazel = "2BC5:0660";
const std::string kSpecialOpenNI = "2BC5:0659";
// Tests that need this frame skip when it is absent from the data tree, instead of failing.
const std::string kRecorded = std::string(TQ_DATA_DIR) + "/depth/kinect1_7scenes_redkitchen_seq/frame-000150.depth.png";

class TqdepthAlignment : public tqtest::ToolTest {
protected:
    std::string alignmentFile(const std::string& text) {
        const std::string path = (dir.path() / "alignment.txt").string();
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is handed to the tool.
        std::ofstream(path) << text;
        return path;
    }
};

// Whole non-empty lines are compared exactly, so every field of a slot line must match, not just
// part of it.
bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : linesOf(text)) {
        if (l == line) return true;
    }
    return false;
}

TEST_F(TqdepthAlignment, TheSchemaListsTheLibrarysSlots) {
    const ToolRun hazel = run({"chain", "--device", kHazel, "--schema"});
    ASSERT_EQ(hazel.status, 0) << hazel.err;
    // On Hazel the alignment switch is listed with value 0 in the sixth field, while
    // SpecialOpenNI's disparity switch below is listed with 1.
    EXPECT_TRUE(hasLine(hazel.out, "HardwareD2CProcessor#255, boolean, 0, 1, 1, 0, HardwareD2CProcessor enable switch"))
        << hazel.out;
    const ToolRun openNI = run({"chain", "--device", kSpecialOpenNI, "--schema"});
    ASSERT_EQ(openNI.status, 0) << openNI.err;
    EXPECT_TRUE(hasLine(openNI.out, "DisparityTransform#255, boolean, 0, 1, 1, 1, DisparityTransform enable switch"))
        << openNI.out;
    // The leading newline means the key must start a line, and the first line can never match; so
    // DisparityTransform#9 is a real slot, not text inside a description.
    EXPECT_NE(openNI.out.find("\nDisparityTransform#9, "), std::string::npos) << openNI.out;
}

TEST_F(TqdepthAlignment, AlignsARecordedFrameToTheColourSize) {
    if (!fs::exists(kRecorded)) GTEST_SKIP() << "no recorded depth frame " << kRecorded;
    const std::string settings = alignmentFile(
        "# a 640x480 depth camera aligned to a colour camera 20 pixels wider\n"
        "intrinsic = 600 600 330 240 660 480\n"
        "scale = 1\n"
        "borders = 10 0 10 0   # left top right bottom\n");
    // The noise remover is off and the alignment switch is on, so the only change to the pixels is
    // the padding of 10 columns on each side: 10 + 640 + 10 = 660.
    const ToolRun r = run({"chain", "--device", kHazel, "--alignment", settings, "--set", "NoiseRemovalFilter#255=0",
                           "--set", "HardwareD2CProcessor#255=1", kRecorded, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("640x480 -> 660x480"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("DepthResize"), std::string::npos) << r.out;

    const DepthImage input = readDepthImage(kRecorded);
    const DepthImage output = readDepthImage(out("frame-000150.depth.png"));
    ASSERT_EQ(output.width, 660);
    ASSERT_EQ(output.height, 480);
    // Every 37th row (0, 37, ..., 444) is checked across its full width.
    for (int y = 0; y < 480; y += 37) {
        for (int x = 0; x < 660; ++x) {
            // Padding columns are 0, and the rest shift right by 10: output x = 10 takes input
            // column 0, and x = 649 takes column 639.
            const uint16_t expected = x < 10 || x >= 650 ? 0 : input.pixels[static_cast<size_t>(y) * 640 + (x - 10)];
            ASSERT_EQ(output.pixels[static_cast<size_t>(y) * 660 + x], expected) << x << "," << y;
        }
    }
}

TEST_F(TqdepthAlignment, RefusesAnAlignmentFileItCannotRead) {
    struct Case {
        const char* name;
        const char* text;
        const char* cause;
    };
    const Case cases[] = {
        {"no intrinsic", "scale = 1\n", "no intrinsic"},
        {"too few numbers", "intrinsic = 600 600 330 240 660\n", "line 1 (intrinsic): expected 6 numbers, got 5"},
        {"not a number", "intrinsic = 600 600 330 240 660 480\nscale = fast\n", "line 2 (scale): 'fast' is not a number"},
        {"border out of range", "intrinsic = 1 1 1 1 1 1\nborders = 0 0 40000 0\n", "line 2 (borders)"},
        {"unknown key", "intrinsic = 1 1 1 1 1 1\nzoom = 2\n", "line 2: unknown key 'zoom'"},
        {"twice", "intrinsic = 1 1 1 1 1 1\nintrinsic = 1 1 1 1 1 1\n", "line 2: intrinsic given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string settings = alignmentFile(c.text);
        // Each case writes over the same alignment.txt before its run.
        expectRefusal(run({"chain", "--device", kHazel, "--alignment", settings, "-o", out()}), c.cause);
    }
    // A path that was never written tests a read failure, as distinct from the parse failures
    // above.
    expectRefusal(run({"chain", "--device", kHazel, "--alignment", (dir.path() / "missing.txt").string(), "-o",
                       out()}),
                  "cannot read the alignment file");
}

TEST(AlignmentFile, ReadsEverySetting) {
    // Leading and trailing spaces, negative borders and a trailing '#' comment must all parse; a
    // pre_process line also sets preProcessGiven.
    const AlignmentSettings s = parseAlignment(
        "intrinsic = 600.5 601 330 240.25 660 480\n"
        "  scale = 1.5  \n"
        "borders = -4 3 2 -1\n"
        "first = 1\n"
        "second = 1\n"
        "mode = 7\n"
        "pre_process = 1.25 5 -3   # Cedar\n");
    EXPECT_FLOAT_EQ(s.intrinsic.fx, 600.5f);
    EXPECT_FLOAT_EQ(s.intrinsic.cy, 240.25f);
    EXPECT_EQ(s.intrinsic.width, 660);
    EXPECT_EQ(s.intrinsic.height, 480);
    EXPECT_FLOAT_EQ(s.scale, 1.5f);
    // The borders "-4 3 2 -1" map in order to left, top, right and bottom.
    EXPECT_EQ(s.left, -4);
    EXPECT_EQ(s.top, 3);
    EXPECT_EQ(s.right, 2);
    EXPECT_EQ(s.bottom, -1);
    EXPECT_TRUE(s.first);
    EXPECT_TRUE(s.second);
    EXPECT_EQ(s.mode, 7);
    ASSERT_TRUE(s.preProcessGiven);
    EXPECT_FLOAT_EQ(s.preProcess.factor, 1.25f);
    EXPECT_EQ(s.preProcess.x_offset, 5);
    EXPECT_EQ(s.preProcess.y_offset, -3);
}

}  // namespace
}  // namespace tqdepth
