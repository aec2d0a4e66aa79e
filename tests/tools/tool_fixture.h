// What every end-to-end test of tqdepth starts from: a scratch directory with an input folder, input
// images written into it, the program run there, and the names of what it wrote.
#pragma once

#include "tools/tqdepth/image_io.h"

#include "run_tool.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tqtest {

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir.path() / "in"); }

    // Writes image as in/name and returns its path.
    std::string input(const std::string& name, const tqdepth::DepthImage& image, tqdepth::ImageFormat format) {
        const std::string path = dir / ("in/" + name);
        tqdepth::writeDepthImage(path, image, format);
        return path;
    }

    // Writes bytes as in/name (a raw device frame, an image file made byte by byte) and returns its path.
    std::string inputBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir / ("in/" + name);
        writeBytes(path, bytes);
        return path;
    }

    ToolRun run(const std::vector<std::string>& args) { return runTool(args, dir.path().string()); }

    std::string out() const { return dir / "out"; }
    std::string out(const std::string& name) const { return dir / ("out/" + name); }

    ScratchDir dir;
};

// A request the tool refused: it did not crash, failed, and said why in exactly one line naming cause.
inline void expectRefusal(const ToolRun& r, const std::string& cause) {
    ASSERT_TRUE(r.exited) << "crashed";
    EXPECT_NE(r.status, 0);
    const std::vector<std::string> lines = linesOf(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(cause), std::string::npos) << lines[0];
}

}  // namespace tqtest
