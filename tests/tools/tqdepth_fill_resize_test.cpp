// tqdepth run with HoleFillingFilter and DepthResize over recorded camera frames: the files written hold
// what the plain rules make of each input, at the resized size.
#include "tools/tqdepth/image_io.h"

#include "reference/depth_resize_reference.h"
#include "reference/hole_filling_reference.h"
#include "run_tool.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tqdepth {
namespace {

namespace fs = std::filesystem;
using tqtest::ToolRun;

class TqdepthFillResize : public tqtest::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        if (!fs::exists(std::string(TQ_PLUGIN_DIR) + "/librefine.so")) GTEST_SKIP() << "librefine is not built";
        if (!fs::exists(sequence_)) GTEST_SKIP() << "no real depth data in " << sequence_;
    }

    // Runs the filter with the settings over the recorded frames; the exit status must be 0.
    void runOverFrames(const std::string& filter, const std::vector<std::string>& settings) {
        std::vector<std::string> args = {"run", filter};
        for (const std::string& s : settings) args.insert(args.end(), {"--set", s});
        for (const std::string& name : names_) args.push_back(sequence_ + name);
        args.insert(args.end(), {"-o", out()});
        const ToolRun r = run(args);
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err << r.out;
    }

    const std::string sequence_ = std::string(TQ_DATA_DIR) + "/depth/kinect1_7scenes_redkitchen_seq/";
    const std::vector<std::string> names_ = {"frame-000150.depth.png", "frame-000151.depth.png"};
};

TEST_F(TqdepthFillResize, FillsHolesByTheChosenRule) {
    runOverFrames("HoleFillingFilter", {"hole_filling_mode=2"});
    for (const std::string& name : names_) {
        SCOPED_TRACE(name);
        const DepthImage input = readDepthImage(sequence_ + name);
        std::vector<uint16_t> expected = input.pixels;
        tqref::holeFilling(expected, input.width, input.height, 2);
        const DepthImage output = readDepthImage(out(name));
        EXPECT_EQ(output.pixels, expected);
        EXPECT_NE(output.pixels, input.pixels) << "the recorded frames have holes to fill";
    }
}

TEST_F(TqdepthFillResize, ResizesIntoTheConfiguredTarget) {
    // 640 x 480 at scale 1.5, 8 columns cropped on the left and 4 rows added on top: 952 x 724.
    runOverFrames("DepthResize", {"dst_width=952", "dst_height=724", "scale=1.5", "ex_left=-8", "ex_top=4"});
    for (const std::string& name : names_) {
        SCOPED_TRACE(name);
        const DepthImage input = readDepthImage(sequence_ + name);
        const DepthImage output = readDepthImage(out(name));
        ASSERT_EQ(output.width, 952);
        ASSERT_EQ(output.height, 724);
        EXPECT_EQ(output.pixels, tqref::resize(input.pixels, input.width, input.height, {1.5f, -8, 4, 0, 0}));
    }
}

}  // namespace
}  // namespace tqdepth
