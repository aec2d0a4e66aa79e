// tqdepth over raw device frames: FrameUnpacker run on raw files given --format, --width and --height,
// the results read back as the 16-bit images the tool writes, and the refusals of raw runs.
#include "tools/tqdepth/image_io.h"

#include "codec/raw_formats_reference.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tqdepth {
namespace {

namespace fs = std::filesystem;
using tqtest::linesOf;
using tqtest::ToolRun;

// Uses the shared fixture unchanged; each test builds its raw inputs through inputBytes.
class TqdepthRaw : public tqtest::ToolTest {};

// For each format, random codes are packed into a raw stream, and the tool must unpack every code
// exactly into the 16-bit output image.
TEST_F(TqdepthRaw, FrameUnpackerUnpacksRawFiles) {
    struct Case {
        const char* format;
        unsigned bits;
    };
    // "11" is a bare numeric format code; the next test likewise passes the code "10".
    const Case cases[] = {{"y10", 10}, {"11", 11}, {"y12", 12}, {"y14", 14}};
    // 13 x 3 gives 39 values per frame.
    const int w = 13;
    const int h = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::vector<uint32_t> codes = rawref::randomValues(size_t{w} * h, c.bits, c.bits);
        const std::string path = inputBytes("frame.raw", rawref::packStream(codes, c.bits));
        const ToolRun r = run({"run", "FrameUnpacker", "--format", c.format, "--width", std::to_string(w), "--height",
                               std::to_string(h), path, "-o", out()});
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        // A good run writes nothing to stderr.
        EXPECT_EQ(r.err, "");
        const DepthImage result = readDepthImage(out("frame.png"));
        ASSERT_EQ(result.width, w);
        ASSERT_EQ(result.height, h);
        // Widening the pixels to uint32_t lets them be compared directly with the generated codes.
        EXPECT_EQ(std::vector<uint32_t>(result.pixels.begin(), result.pixels.end()), codes);
        // The first stdout line must begin with the output name, two spaces and the frame size.
        EXPECT_EQ(linesOf(r.out).at(0).rfind("frame.png  13x3", 0), 0u) << r.out;
    }
}

// A 2 x 2 frame at 10 bits is 40 bits, so each 5-byte file is exactly one frame. The expected
// values also fix the order in which pixels are unpacked.
TEST_F(TqdepthRaw, EachFileIsOneFrame) {
    const std::string a = inputBytes("a.raw", {0xFF, 0xC0, 0x00, 0x00, 0x00});
    const std::string b = inputBytes("b.bin", {0x00, 0x3F, 0xF0, 0x00, 0x01});
    const ToolRun r = run({"run", "FrameUnpacker", "--format", "10", "--width", "2", "--height", "2", a, b, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readDepthImage(out("a.png")).pixels, (std::vector<uint16_t>{1023, 0, 0, 0}));
    EXPECT_EQ(readDepthImage(out("b.png")).pixels, (std::vector<uint16_t>{0, 1023, 0, 1}));
    // The summary counts the two files as two frames.
    EXPECT_NE(r.out.find("2 frames, mean"), std::string::npos) << r.out;
}

TEST_F(TqdepthRaw, RefusesIncompleteOrUnusableRawRuns) {
    // The 3-byte file is too short for "too little data" and too long for "too much data", so the
    // size check accepts only an exact match.
    const std::string path = inputBytes("short.raw", {0xFF, 0xC0, 0x00});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* cause;
    };
    // A 4 x 1 y10 frame needs 40 bits, which is 5 bytes, and a 1 x 1 z16 frame needs 2 bytes.
    // Format codes that are out of int range or fractional are refused with the same message as an
    // unknown name. Code 9 gets past the options and is refused by the filter itself.
    const Case cases[] = {
        {"no height", {"--format", "y10", "--width", "4"}, "--format, --width and --height"},
        {"bad format", {"--format", "y9", "--width", "4", "--height", "1"}, "--format takes"},
        {"format code beyond int", {"--format", "1e10", "--width", "4", "--height", "1"}, "--format takes"},
        {"format code below int", {"--format", "-1e10", "--width", "4", "--height", "1"}, "--format takes"},
        {"fractional format code", {"--format", "10.5", "--width", "4", "--height", "1"}, "--format takes"},
        {"zero width", {"--format", "y10", "--width", "0", "--height", "1"}, "--width takes"},
        {"too little data", {"--format", "y10", "--width", "4", "--height", "1"}, "holds 3 bytes, but a 4x1 y10 frame is 5"},
        {"too much data", {"--format", "z16", "--width", "1", "--height", "1"}, "holds 3 bytes, but a 1x1 z16 frame is 2"},
        {"unsupported format", {"--format", "9", "--width", "3", "--height", "1"},
         "FrameUnpacker failed on short.raw: unsupported frame data format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"run", "FrameUnpacker"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {path, "-o", out()});
        tqtest::expectRefusal(run(args), c.cause);
    }
    // No refused case writes the output frame.
    EXPECT_FALSE(fs::exists(out("short.png")));
}

}  // namespace
}  // namespace tqdepth
