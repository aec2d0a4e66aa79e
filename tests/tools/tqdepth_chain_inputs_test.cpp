// tqdepth chain over what a device delivers: raw device frames through a chain's unpacker, disparity
// images through its disparity conversion, the device classes known only from the run-time tables, float
// settings held to their step, and the "(output = input)" note kept for frames no filter touched.
#include "tools/tqdepth/image_io.h"

#include "codec/raw_formats_reference.h"
#include "depth_geometry.h"
#include "png_bytes.h"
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

// A product with a fixed identifier whose depth chain starts with FrameUnpacker, then NoiseRemovalFilter
// and DisparityTransform (both enabled), then the geometric tail.
const std::string kHazel = "2BC5:0660";
// A product whose depth chain is the noise remover (created disabled) and the geometric tail.
const std::string kMaple = "2BC5:066B";
// Switched off, so the unpacker or the disparity conversion is all that changes the pixels.
const std::vector<std::string> kNoiseRemoverOff = {"--set", "NoiseRemovalFilter#255=0"};

class TqdepthChainInputs : public tqtest::ToolTest {
protected:
    ToolRun chain(const std::string& device, std::vector<std::string> options) {
        std::vector<std::string> args = {"chain", "--device", device};
        args.insert(args.end(), options.begin(), options.end());
        return run(args);
    }
};

// The chain's FrameUnpacker turns packed raw frames into their 12- or 14-bit codes, and says it ran.
TEST_F(TqdepthChainInputs, RawFramesGoThroughTheChainsUnpacker) {
    struct Case {
        const char* format;
        unsigned bits;
    };
    const Case cases[] = {{"y12", 12}, {"y14", 14}, {"10", 10}};
    const int w = 16;
    const int h = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::vector<uint32_t> codes = rawref::randomValues(size_t{w} * h, c.bits, c.bits);
        const std::string path = inputBytes("frame.raw", rawref::packStream(codes, c.bits));
        std::vector<std::string> options = kNoiseRemoverOff;
        options.insert(options.end(), {"--set", "DisparityTransform#255=0", "--format", c.format, "--width",
                                       std::to_string(w), "--height", std::to_string(h), path, "-o", out()});
        const ToolRun r = chain(kHazel, options);
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        const DepthImage result = readDepthImage(out("frame.png"));
        ASSERT_EQ(result.width, w);
        ASSERT_EQ(result.height, h);
        EXPECT_EQ(std::vector<uint32_t>(result.pixels.begin(), result.pixels.end()), codes);
        const std::string line = linesOf(r.out).at(1);
        EXPECT_EQ(line.rfind("frame.png  16x3", 0), 0u) << r.out;
        EXPECT_NE(line.find("FrameUnpacker"), std::string::npos) << line;
        fs::remove_all(out());
    }
}

// Disparity images become raw disparity frames, and the chain's DisparityTransform converts them:
// disparity 160 of 12 bits in pack mode 2 at baseline 50 mm and focal length 500 px is 2500 mm.
TEST_F(TqdepthChainInputs, DisparityImagesGoThroughTheChainsConversion) {
    const std::vector<uint16_t> codes = {160, 0, 320, 160};
    const std::string in = inputBytes("disparity.png", tqtest::buildPng(4, 1, 16, 0, tqtest::bigEndian(codes)));
    std::vector<std::string> options = kNoiseRemoverOff;
    options.insert(options.end(),
                   {"--baseline", "50", "--fx", "500", "--bit-size", "12", "--pack-mode", "2", in, "-o", out()});
    const ToolRun r = chain(kHazel, options);
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    const DepthImage depth = readDepthImage(out("disparity.png"));
    ASSERT_EQ(depth.pixels.size(), 4u);
    EXPECT_EQ(depth.pixels[0], 2500);
    EXPECT_EQ(depth.pixels[1], 0);
    EXPECT_EQ(depth.pixels[2], 1250);
    EXPECT_EQ(depth.pixels[3], 2500);
    EXPECT_NE(r.out.find("DisparityTransform"), std::string::npos) << r.out;
}

// Alder, Cedar and Birch products are known to the library only once a host has entered them in its
// run-time tables; --device-class does that before the device is registered, so their chains can run.
TEST_F(TqdepthChainInputs, RunTimeClassesAreReachedThroughTheirTables) {
    const std::string device = "1234:ABCD";
    struct Case {
        const char* className;
        const char* noiseLine;  // the first line of the depth chain's noise remover, with its argument
    };
    const Case cases[] = {
        {"Alder", "NoiseRemovalFilter#0, integer, 1, 1000, 1, 80, "},
        {"cedar", "NoiseRemovalFilter#0, integer, 1, 1000, 1, 240, "},
        {"BIRCH", "NoiseRemovalFilter#0, integer, 1, 1000, 1, 40, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const ToolRun schema = chain(device, {"--device-class", c.className, "--schema"});
        ASSERT_TRUE(schema.exited);
        ASSERT_EQ(schema.status, 0) << schema.err;
        EXPECT_EQ(linesOf(schema.out).at(0).rfind(c.noiseLine, 0), 0u) << schema.out;

        const ToolRun frames = chain(device, {"--device-class", c.className, "--frames", "1", "--size", "64x48",
                                              "--set", "FrameMirror#255=1", "-o", out()});
        ASSERT_TRUE(frames.exited);
        ASSERT_EQ(frames.status, 0) << frames.err;
        EXPECT_NE(frames.out.find(device + " ("), std::string::npos) << frames.out;
        EXPECT_NE(frames.out.find("FrameMirror"), std::string::npos) << frames.out;
        fs::remove_all(out());
    }
    // Without the option the same identifiers are no device the library knows.
    tqtest::expectRefusal(chain(device, {"--schema"}), "is not a device the library knows");
}

// A float item takes whole steps from its minimum, as an integer item does: DisparityTransform's depth
// unit runs from 0.001 in steps of 0.001.
TEST_F(TqdepthChainInputs, FloatSettingsAreHeldToTheirStep) {
    const std::string good = input("good.png", tqtest::distinctPixels(5, 3, 40), ImageFormat::Png);
    struct Case {
        const char* value;
        bool accepted;
    };
    const Case cases[] = {{"0.0015", false}, {"0.0105", false}, {"0.003", true},
                          {"0.001", true},   {"2.5", true},     {"10", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ToolRun r = chain(kHazel, {"--set", std::string("DisparityTransform#2=") + c.value, good, "-o", out()});
        if (c.accepted) {
            ASSERT_TRUE(r.exited);
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            tqtest::expectRefusal(r, "takes steps of 0.001 from 0.001");
            EXPECT_FALSE(fs::exists(out()));
        }
        fs::remove_all(out());
    }
}

// The note "(output = input)" means no filter ran. A filter that ran and left the pixels as they were
// (a rotation by 0) is a filter that ran.
TEST_F(TqdepthChainInputs, OutputEqualsInputOnlyWhenNoFilterRan) {
    const DepthImage image = tqtest::distinctPixels(6, 4, 100);
    const std::string in = input("a.png", image, ImageFormat::Png);
    const ToolRun r = chain(kMaple, {in, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(tqtest::sameImage(readDepthImage(out("a.png")), image));
    const std::string line = linesOf(r.out).at(1);
    EXPECT_NE(line.find("FrameRotate"), std::string::npos) << line;
    EXPECT_EQ(line.find("(output = input)"), std::string::npos) << line;
}

TEST_F(TqdepthChainInputs, RefusesInputOptionsThatDoNotFit) {
    const std::string good = input("good.png", tqtest::distinctPixels(5, 3, 40), ImageFormat::Png);
    const std::string raw = inputBytes("f.raw", std::vector<uint8_t>(24, 0));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string cause;
    };
    const Case cases[] = {
        {"format without size", {"--format", "y12", raw, "-o", out()}, "--format, --width and --height"},
        {"raw without files", {"--format", "y12", "--width", "4", "--height", "4", "-o", out()}, "raw input files"},
        {"raw and disparity",
         {"--format", "y12", "--width", "4", "--height", "4", "--baseline", "50", "--fx", "500", raw, "-o", out()},
         "disparity stream"},
        {"disparity without focal length", {"--baseline", "50", good, "-o", out()}, "--fx"},
        {"schema with an input option", {"--schema", "--format", "y12"}, "--schema"},
        {"unknown run-time class", {"--device-class", "Maple", "--schema"}, "--device-class"},
        {"run-time class twice", {"--device-class", "Alder", "--device-class", "Cedar", "--schema"}, "more than once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tqtest::expectRefusal(chain(kHazel, c.args), c.cause);
        EXPECT_FALSE(fs::exists(out()));
    }
}

}  // namespace
}  // namespace tqdepth
