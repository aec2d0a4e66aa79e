// tqdepth for everyday work: several filters in one run each with its own settings, inputs given as
// directories and globs, raw 16-bit depth frames with previews, quiet runs, a chain whose filter fails,
// and the codec over many files.
#include "tools/tqdepth/image_io.h"

#include "depth_geometry.h"
#include "png_bytes.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tqdepth {
namespace {

namespace fs = std::filesystem;
using tqtest::distinctPixels;
using tqtest::flippedImage;
using tqtest::linesOf;
using tqtest::mirroredImage;
using tqtest::sameImage;
using tqtest::ToolRun;

class TqdepthWorkflow : public tqtest::ToolTest {
protected:
    // The image's values as a raw 16-bit depth frame file in/name.
    std::string rawDepth(const std::string& name, const DepthImage& image) {
        std::vector<uint8_t> bytes(image.pixels.size() * 2);
        std::memcpy(bytes.data(), image.pixels.data(), bytes.size());
        return inputBytes(name, bytes);
    }
};

bool hasLineWith(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& line : linesOf(text)) {
        bool all = true;
        for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

// Each filter takes the settings that follow its name, and every frame goes through them in order.
TEST_F(TqdepthWorkflow, RunsSeveralFiltersInOrderEachWithItsOwnSettings) {
    const DepthImage image = distinctPixels(6, 4, 300);
    const std::string path = input("f.png", image, ImageFormat::Png);
    struct Case {
        const char* name;
        std::vector<std::string> filters;
        DepthImage expected;
    };
    const Case cases[] = {
        // A half turn is a mirror and a flip, so mirroring first leaves the flip.
        {"mirror then half turn", {"FrameMirror", "FrameRotate", "--set", "rotate=180"}, flippedImage(image)},
        // Were both settings given to one instance, the frame would turn by a quarter only.
        {"two quarter turns",
         {"FrameRotate", "--set", "rotate=90", "FrameRotate", "--set", "rotate=90"},
         mirroredImage(flippedImage(image))},
        // Settings before the first name belong to the first filter, as with one filter.
        {"settings before the name", {"--set", "rotate=180", "FrameRotate", "FrameMirror"}, flippedImage(image)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"run"};
        args.insert(args.end(), c.filters.begin(), c.filters.end());
        args.insert(args.end(), {path, "-o", out()});
        const ToolRun r = run(args);
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(sameImage(readDepthImage(out("f.png")), c.expected));
        // The frame's line times each filter; the summary names the chain of filters and the wall time.
        EXPECT_TRUE(hasLineWith(r.out, {"f.png  6x4", "total", "FrameRotate", "[1/1]"})) << r.out;
        EXPECT_TRUE(hasLineWith(r.out, {" > ", "1 frame, mean"})) << r.out;
        EXPECT_TRUE(hasLineWith(r.out, {"wall time", "filter time"})) << r.out;
        fs::remove_all(out());
    }
}

TEST_F(TqdepthWorkflow, TakesDirectoriesAndGlobsAsInputs) {
    const DepthImage a = distinctPixels(5, 3, 100);
    const DepthImage b = distinctPixels(5, 3, 900);
    input("a.png", a, ImageFormat::Png);
    input("b.pgm", b, ImageFormat::Pgm);
    tqtest::writeBytes(dir / "in/notes.txt", std::string("not a frame"));
    struct Case {
        const char* name;
        std::string argument;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"directory: its depth images in name order", dir / "in", {"a.png", "b.pgm"}},
        {"quoted glob", dir / "in/*.png", {"a.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run({"run", "FrameMirror", c.argument, "-o", out()});
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(out())) written.push_back(entry.path().filename().string());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(sameImage(readDepthImage(out("a.png")), mirroredImage(a)));
        EXPECT_TRUE(hasLineWith(r.out, {"a.png", "[1/" + std::to_string(c.written.size()) + "]"})) << r.out;
        fs::remove_all(out());
    }
}

// Raw 16-bit depth frames are depth as they stand: they run, and preview beside their output.
TEST_F(TqdepthWorkflow, RawDepthFramesRunWithPreviews) {
    const DepthImage image = distinctPixels(8, 6, 5000);
    for (const char* format : {"z16", "y16"}) {
        SCOPED_TRACE(format);
        const std::string path = rawDepth("frame.raw", image);
        const ToolRun r = run({"run", "FrameMirror", "--format", format, "--width", "8", "--height", "6", "--preview",
                               "--diff", path, "-o", out()});
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(sameImage(readDepthImage(out("frame.png")), mirroredImage(image)));
        tqtest::PngHeaderFacts facts;
        ASSERT_TRUE(tqtest::readPngHeaderFacts(out("preview/frame.png"), &facts));
        // Input, output and difference panels.
        EXPECT_EQ(facts.width, uint32_t(3 * 8 + 2 * 4));
        fs::remove_all(out());
    }
}

// --depth-unit: the preview labels real millimetres. Depth stored as 1/5000 m is 0.2 mm a value.
TEST_F(TqdepthWorkflow, DepthUnitScalesThePreviewLabels) {
    DepthImage image;
    image.width = 100;
    image.height = 1;
    for (int i = 0; i < 100; ++i) image.pixels.push_back(static_cast<uint16_t>(i < 50 ? 5000 : 15000));
    const std::string path = input("tum.png", image, ImageFormat::Png);
    const ToolRun r = run({"run", "FrameMirror", "--depth-unit", "0.2", "--preview", path, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("preview colour range: 1000..3000 mm"), std::string::npos) << r.out;
    // The stored values are untouched.
    EXPECT_TRUE(sameImage(readDepthImage(out("tum.png")), mirroredImage(image)));
}

TEST_F(TqdepthWorkflow, QuietRunSaysNothingAndStillWrites) {
    const ToolRun r = run({"run", "FrameMirror", "--quiet", "--frames", "2", "--size", "16x8", "--preview", "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(out("synth_0001.png")));
    EXPECT_TRUE(fs::exists(out("preview/synth_0001.png")));
}

// A chain's failing filter is named with its reason; nothing is written for the frame, and the run fails.
TEST_F(TqdepthWorkflow, ChainFailureNamesTheFilterAndFailsTheRun) {
    const std::string junk = inputBytes("junk.raw", std::vector<uint8_t>(100, 0xFF));
    const ToolRun r =
        run({"chain", "--device", "2BC5:0660", "--format", "rle", "--width", "8", "--height", "4", junk, "-o", out()});
    tqtest::expectRefusal(r, "1 of 1 frame failed; first: NoiseRemovalFilter failed on junk.raw: ");
    EXPECT_TRUE(hasLineWith(r.out, {"junk.png  failed: NoiseRemovalFilter failed on junk.raw"})) << r.out;
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(TqdepthWorkflow, CodecCodesManyFilesWithATotal) {
    const DepthImage a = distinctPixels(16, 8, 700);
    const DepthImage b = distinctPixels(16, 8, 2000);
    input("a.png", a, ImageFormat::Png);
    input("b.png", b, ImageFormat::Png);
    const ToolRun encoded = run({"codec", "encode", "--codec", "mtrvl", dir / "in", "-o", dir / "coded"});
    ASSERT_TRUE(encoded.exited);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    EXPECT_TRUE(hasLineWith(encoded.out, {"encoded mtrvl 16x8", "a.png -> ", "coded/a.pkt"})) << encoded.out;
    EXPECT_TRUE(hasLineWith(encoded.out, {"total: 2 files", "ratio"})) << encoded.out;

    const ToolRun decoded = run({"codec", "decode", dir / "coded/*.pkt", "-o", dir / "back"});
    ASSERT_TRUE(decoded.exited);
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(readDepthImage(dir / "back/a.png").pixels, a.pixels);
    EXPECT_EQ(readDepthImage(dir / "back/b.png").pixels, b.pixels);
    EXPECT_TRUE(hasLineWith(decoded.out, {"total: 2 files"})) << decoded.out;

    // A raw 16-bit frame codes to the same stream as the image of its values.
    const std::string raw = rawDepth("a.z16", a);
    fs::create_directories(dir / "single");
    const ToolRun fromImage = run({"codec", "encode", "--codec", "rvl", dir / "in/a.png", "-o", dir / "single/i.rvl"});
    const ToolRun fromRaw = run({"codec", "encode", "--codec", "rvl", "--format", "z16", "--width", "16", "--height",
                                 "8", raw, "-o", dir / "single/r.rvl"});
    ASSERT_EQ(fromImage.status, 0) << fromImage.err;
    ASSERT_EQ(fromRaw.status, 0) << fromRaw.err;
    EXPECT_EQ(tqtest::readBytes(dir / "single/i.rvl"), tqtest::readBytes(dir / "single/r.rvl"));
    // An existing directory as -o takes the one result under the input's name.
    ASSERT_EQ(run({"codec", "encode", "--codec", "rvl", dir / "in/b.png", "-o", dir / "single"}).status, 0);
    EXPECT_TRUE(fs::exists(dir / "single/b.rvl"));
}

// A threshold that makes invalid pixels valid (or the reverse), or flattens the frame, is warned about,
// and the largest error is said, as the threshold does not bound it. What is expected is read from
// the decoded frame.
TEST_F(TqdepthWorkflow, CodecWarnsWhenAThresholdChangesInvalidPixelsOrFlattens) {
    struct Case {
        const char* name;
        std::vector<uint16_t> pixels;
    };
    std::vector<uint16_t> ramp;
    for (uint16_t v = 1000; v < 1064; ++v) ramp.push_back(v);
    const Case cases[] = {
        {"holes", {1000, 1000, 0, 1000, 1000, 1000, 0, 1000}},
        {"smooth ramp", ramp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthImage image;
        image.width = static_cast<int>(c.pixels.size());
        image.height = 1;
        image.pixels = c.pixels;
        const std::string path = input("frame.png", image, ImageFormat::Png);
        fs::create_directories(out());
        const ToolRun r =
            run({"codec", "encode", "--codec", "tcrvl", "--threshold", "65535", path, "-o", out("frame.tcrvl")});
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(hasLineWith(r.out, {"encoded tcrvl", "largest error"})) << r.out;
        const ToolRun d = run({"codec", "decode", "--codec", "tcrvl", "--width", std::to_string(image.width),
                               "--height", "1", out("frame.tcrvl"), "-o", out("back.png")});
        ASSERT_EQ(d.status, 0) << d.err;
        const DepthImage decoded = readDepthImage(out("back.png"));
        size_t changed = 0;
        std::vector<uint16_t> validBefore;
        std::vector<uint16_t> validAfter;
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            changed += (image.pixels[i] == 0) != (decoded.pixels[i] == 0);
            if (image.pixels[i] != 0 && decoded.pixels[i] != 0) {
                validBefore.push_back(image.pixels[i]);
                validAfter.push_back(decoded.pixels[i]);
            }
        }
        auto varies = [](const std::vector<uint16_t>& v) {
            return std::any_of(v.begin(), v.end(), [&](uint16_t x) { return x != v.front(); });
        };
        const bool flattened = varies(validBefore) && !varies(validAfter);
        EXPECT_TRUE(changed != 0 || flattened) << "the case shows no loss to warn about";
        EXPECT_EQ(hasLineWith(r.out, {"warning: ", "threshold 65535 changed " + std::to_string(changed) + " pixels"}),
                  changed != 0)
            << r.out;
        EXPECT_EQ(hasLineWith(r.out, {"warning: ", "flattened the frame to a single depth"}), flattened) << r.out;
        fs::remove_all(out());
    }
}

TEST_F(TqdepthWorkflow, RefusesWithMessagesThatLeadSomewhere) {
    const DepthImage image = distinctPixels(16, 8, 700);
    const std::string png = input("a.png", image, ImageFormat::Png);
    fs::create_directories(dir / "coded");
    ASSERT_EQ(run({"codec", "encode", "--codec", "mtrvl", png, "-o", dir / "coded/p.pkt"}).status, 0);
    std::vector<uint8_t> damaged = tqtest::readBytes(dir / "coded/p.pkt");
    damaged[0] ^= 0xFF;
    tqtest::writeBytes(dir / "coded/damaged.pkt", damaged);
    fs::create_directories(dir / "adir");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string cause;
    };
    const Case cases[] = {
        // Not "give --width and --height", which would only fail a second time.
        {"damaged packet header", {"codec", "decode", dir / "coded/damaged.pkt", "-o", out("x.png")},
         "damaged RVL packet (its header's magic is wrong)"},
        {"unknown codec option", {"codec", "encode", "--bogus", png, "-o", out("x.rvl")}, "unknown option '--bogus'"},
        {"unknown chain option", {"chain", "--device", "2BC5:066B", "--bogus", "-o", out()}, "unknown option '--bogus'"},
        {"directory where a file is expected",
         {"chain", "--device", "2BC5:0660", "--alignment", dir / "adir", "-o", out()},
         "adir: is a directory; a file is needed here"},
        {"raw codec input of a packed format",
         {"codec", "encode", "--format", "y12", "--width", "4", "--height", "2", png, "-o", out("x.rvl")},
         "take 16-bit depth (--format z16 or y16), not y12"},
        {"raw codec input of the wrong size",
         {"codec", "encode", "--format", "z16", "--width", "4", "--height", "2", png, "-o", out("x.rvl")},
         "bytes, but a 4x2 z16 frame is 16 bytes"},
        {"two codec inputs of one name",
         {"codec", "encode", png, dir / "coded/../in/a.png", "-o", out()}, "would both be written as a.rvl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tqtest::expectRefusal(run(c.args), c.cause);
        EXPECT_FALSE(fs::exists(out()));
    }
}

}  // namespace
}  // namespace tqdepth
