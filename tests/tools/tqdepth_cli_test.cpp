// tqdepth end to end: the built program run as a user runs it, over files written here, with its exit
// status, its output lines and the files it writes checked.
#include "tools/tqdepth/image_io.h"
#include "tools/tqdepth/preview.h"
#include "tools/tqdepth/synthetic.h"

#include "depth_geometry.h"
#include "png_bytes.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
using tqtest::turnedAnticlockwise;
using tqtest::turnedClockwise;

class Tqdepth : public tqtest::ToolTest {};

// Asking for help is a success: usage goes to stdout and the status is 0.
TEST_F(Tqdepth, PrintsUsageWhenAskedOrGivenNothing) {
    const ToolRun help = run({"--help"});
    EXPECT_TRUE(help.exited);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("tqdepth run FILTER"), std::string::npos) << help.out;

    // With no arguments the same usage text is expected, but on stderr and with a nonzero status,
    // so a bare call reads as an error and not as a help request.
    const ToolRun nothing = run({});
    EXPECT_TRUE(nothing.exited);
    EXPECT_NE(nothing.status, 0);
    EXPECT_NE(nothing.err.find("tqdepth run FILTER"), std::string::npos) << nothing.err;
}

TEST_F(Tqdepth, ListsTheHostFiltersWithTheirItems) {
    const ToolRun r = run({"filters"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    // Lines are compared whole with std::find, so each filter name must stand alone on its own
    // line; a name with other text beside it would not count.
    const std::vector<std::string> lines = linesOf(r.out);
    for (const char* name : {"FrameMirror", "FrameFlip", "FrameRotate"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << name << " missing in\n" << r.out;
    }
    // FrameRotate's item, with its type and range on its line.
    bool rotateItem = false;
    // The item line is matched by three substrings rather than exact text, so only the parameter
    // name, its type and a ".." range on one line are fixed here, not the layout.
    for (const std::string& line : lines) {
        rotateItem |= line.find("rotate") != std::string::npos && line.find("int") != std::string::npos &&
                      line.find("..") != std::string::npos;
    }
    EXPECT_TRUE(rotateItem) << r.out;
}

TEST_F(Tqdepth, MirrorsEachInputUnderItsOwnNameAndFormat) {
    struct Input {
        const char* name;
        int width, height;
        ImageFormat format;
    };
    // The second frame has another size: the filter must take it without the first one's geometry.
    const Input kInputs[] = {
        {"a.png", 7, 5, ImageFormat::Png}, {"b.pgm", 4, 6, ImageFormat::Pgm}, {"c.png", 7, 5, ImageFormat::Png}};
    std::vector<std::string> args = {"run", "FrameMirror"};
    std::vector<DepthImage> images;
    for (const Input& in : kInputs) {
        // images.size() is 0, 1 and 2 before each push, giving seeds 1, 101 and 201, so no two
        // frames share content and an output written under the wrong name would not match.
        images.push_back(distinctPixels(in.width, in.height, static_cast<uint16_t>(100 * images.size() + 1)));
        // input writes the image under dir/in in the requested format and returns that path, which
        // is what the tool receives as an argument.
        args.push_back(input(in.name, images.back(), in.format));
    }
    // -o and its directory are placed after all the inputs.
    args.insert(args.end(), {"-o", out()});

    const ToolRun r = run(args);
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = linesOf(r.out);
    for (size_t i = 0; i < std::size(kInputs); ++i) {
        SCOPED_TRACE(kInputs[i].name);
        ImageFormat format = ImageFormat::Png;
        // format starts as Png, so the check below passes for b.pgm only if readDepthImage reports
        // the format it actually read; the output must keep its input's format.
        const DepthImage result = readDepthImage(out(kInputs[i].name), &format);
        EXPECT_EQ(format, kInputs[i].format);
        EXPECT_TRUE(sameImage(result, mirroredImage(images[i])));
        // The input is left as it was.
        EXPECT_TRUE(sameImage(readDepthImage(dir / (std::string("in/") + kInputs[i].name)), images[i]));
        // One line per frame, in order, with its time.
        ASSERT_GT(lines.size(), i);
        // rfind with position 0 is a starts-with test: each line must begin with its input's file
        // name, in input order.
        EXPECT_EQ(lines[i].rfind(kInputs[i].name, 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(" ms"), std::string::npos) << lines[i];
    }
    // The summary counts the frames: three inputs give "3 frames, mean".
    EXPECT_NE(r.out.find("3 frames, mean"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(out()), std::string::npos) << r.out;
}

TEST_F(Tqdepth, RotatesBySetting) {
    const DepthImage image = distinctPixels(6, 4, 500);
    const std::string path = input("r.png", image, ImageFormat::Png);
    // Every call writes to the same output directory, so out/r.png is overwritten and each read
    // returns the latest angle's result.
    auto rotated = [&](const char* angle) {
        const ToolRun r = run({"run", "FrameRotate", "--set", std::string("rotate=") + angle, path, "-o", out()});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0) << angle << ": " << r.err;
        return readDepthImage(out("r.png"));
    };
    EXPECT_TRUE(sameImage(rotated("0"), image));
    // A half turn equals a mirror followed by a flip, whichever way the host turns.
    EXPECT_TRUE(sameImage(rotated("180"), mirroredImage(flippedImage(image))));
    // The host fixes which way a quarter turn goes; either way it is a true quarter turn, and 270 is
    // the other one. The rotated frame has the swapped size, and the summary line says so.
    const DepthImage quarter = rotated("90");
    // Either direction is accepted for 90, because the host decides which way a quarter turn goes.
    EXPECT_TRUE(sameImage(quarter, turnedClockwise(image)) || sameImage(quarter, turnedAnticlockwise(image)));
    const DepthImage threeQuarters = rotated("270");
    // 270 is 90 followed by a half turn, so it must equal the 90 result mirrored and flipped; this
    // holds for either direction the host chose.
    EXPECT_TRUE(sameImage(threeQuarters, mirroredImage(flippedImage(quarter))));
    // The angle is run again only to capture stdout: the 6-wide, 4-high input becomes 4 wide and 6
    // high.
    const ToolRun r = run({"run", "FrameRotate", "--set", "rotate=90", path, "-o", out()});
    EXPECT_NE(r.out.find("6x4 -> 4x6"), std::string::npos) << r.out;
}

TEST_F(Tqdepth, RunsOverTheSyntheticSequenceWithoutInputs) {
    // With no inputs, --frames and --size make the tool generate its own frames; they are checked
    // against syntheticFrame, so the tool and this library must produce the same frames.
    const ToolRun r = run({"run", "FrameFlip", "--frames", "3", "--size", "64x48", "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(sameImage(readDepthImage(out(syntheticFrameName(i))), flippedImage(syntheticFrame(64, 48, i))));
    }
    // Exactly three frames are written: there is no output for index 3.
    EXPECT_FALSE(fs::exists(out(syntheticFrameName(3))));
    EXPECT_NE(r.out.find("3 synthetic frames of 64x48"), std::string::npos) << r.out;
}

TEST_F(Tqdepth, WritesSideBySidePreviews) {
    const int w = 9;
    const int h = 4;
    const std::string a = input("a.png", distinctPixels(w, h, 900), ImageFormat::Png);
    const std::string b = input("b.pgm", distinctPixels(w, h, 1200), ImageFormat::Pgm);
    const ToolRun r = run({"run", "FrameMirror", "--preview", a, b, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    // b.pgm's preview is b.png: previews are always written as PNG, whatever the input format.
    for (const char* name : {"preview/a.png", "preview/b.png"}) {
        SCOPED_TRACE(name);
        tqtest::PngHeaderFacts facts;
        ASSERT_TRUE(tqtest::readPngHeaderFacts(out(name), &facts));
        // The two panels side by side, with their labels above and the colour bar below.
        EXPECT_EQ(facts.width, uint32_t(2 * w + kPreviewGap));
        EXPECT_GT(facts.height, uint32_t(h));
        EXPECT_EQ(facts.bitDepth, 8);
        // Bit depth 8 with PNG colour type 2 is 8-bit RGB. Previews are colour images, while the
        // depth inputs must be 16-bit grey.
        EXPECT_EQ(facts.colourType, 2);
    }
    // The range is chosen once and said once; the user is told where the previews went.
    const size_t said = r.out.find("preview colour range: ");
    ASSERT_NE(said, std::string::npos) << r.out;
    // A second search that starts just past the first match finds any repeat; none is allowed.
    EXPECT_EQ(r.out.find("preview colour range: ", said + 1), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(out("preview")), std::string::npos) << r.out;
}

// An all-zero first frame must not stop the run: the tool names it as having no valid pixels and
// still writes the later frame's preview.
TEST_F(Tqdepth, PreviewsAFirstFrameWithoutValidPixels) {
    DepthImage empty;
    empty.width = 6;
    empty.height = 2;
    // 12 = 6 × 2 pixels, all zero.
    empty.pixels.assign(12, 0);
    const std::string a = input("empty.png", empty, ImageFormat::Png);
    const std::string b = input("later.png", distinctPixels(6, 2, 800), ImageFormat::Png);
    const ToolRun r = run({"run", "FrameFlip", "--preview", a, b, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("empty.png has no valid pixels"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(out("preview/later.png")));
}

TEST_F(Tqdepth, RefusesBadRequestsWithOneLineAndNoOutput) {
    const std::string good = input("good.png", distinctPixels(5, 3, 40), ImageFormat::Png);
    const std::string in = dir / "in/";
    tqtest::writeBytes(in + "text.png", std::string("just some text\n"));
    // 8-bit greyscale (colour type 0): 2 × 2 pixels of one byte each.
    tqtest::writeBytes(in + "eight.png", tqtest::buildPng(2, 2, 8, 0, std::vector<uint8_t>(4, 9)));
    // 16-bit RGB (colour type 2): 2 × 2 pixels × 3 channels × 2 bytes = 24 bytes.
    tqtest::writeBytes(in + "rgb.png", tqtest::buildPng(2, 2, 16, 2, std::vector<uint8_t>(24, 9)));
    // A well-formed P5 PGM whose maxval of 255 makes it 8-bit, so it must be refused.
    tqtest::writeBytes(in + "small.pgm", std::string("P5\n2 1\n255\n\1\2"));
    std::vector<uint8_t> cut = tqtest::readBytes(good);
    // Dropping the last 16 bytes of a valid PNG makes the file end early.
    cut.resize(cut.size() - 16);
    tqtest::writeBytes(in + "cut.png", cut);
    // An existing directory with nothing in it, given as an input.
    fs::create_directories(in + "empty");

    const std::string o = out();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string cause;  // the one stderr line must mention it
    };
    const Case kCases[] = {
        {"missing file", {"run", "FrameMirror", in + "absent.png", "-o", o}, "absent.png: No such file"},
        {"not an image", {"run", "FrameMirror", in + "text.png", "-o", o}, "neither a PNG nor a PGM"},
        {"8-bit PNG", {"run", "FrameMirror", in + "eight.png", "-o", o}, "8-bit"},
        {"colour PNG", {"run", "FrameMirror", in + "rgb.png", "-o", o}, "colour"},
        {"8-bit PGM", {"run", "FrameMirror", in + "small.pgm", "-o", o}, "maxval 255"},
        {"truncated PNG", {"run", "FrameMirror", in + "cut.png", "-o", o}, "cut.png: damaged PNG: file is truncated"},
        {"bad file after a good one", {"run", "FrameMirror", good, in + "eight.png", "-o", o}, "eight.png"},
        {"directory without images", {"run", "FrameMirror", in + "empty", "-o", o}, "holds no .png or .pgm"},
        {"glob matching nothing", {"run", "FrameMirror", in + "*.tiff", "-o", o}, "matches no .png or .pgm"},
        {"settings after the inputs", {"run", "FrameRotate", good, "--set", "rotate=90", "-o", o}, "--set after"},
        {"size above the limit", {"run", "FrameMirror", "--size", "32768x32768", "-o", o}, "at most 32768 a side"},
        {"difference without previews", {"run", "FrameMirror", "--diff", "-o", o}, "--diff adds a panel"},
        {"depth unit zero", {"run", "FrameMirror", "--depth-unit", "0", "-o", o}, "--depth-unit takes"},
        {"unknown filter", {"run", "NoSuchFilter", good, "-o", o}, "unknown filter 'NoSuchFilter'"},
        {"unknown parameter", {"run", "FrameRotate", "--set", "spin=90", good, "-o", o}, "unknown parameter 'spin'"},
        {"out of range", {"run", "FrameRotate", "--set", "rotate=1000", good, "-o", o}, "rotate=1000 is out of range"},
        {"negative out of range", {"run", "FrameRotate", "--set", "rotate=-90", good, "-o", o}, "out of range"},
        {"not a number", {"run", "FrameRotate", "--set", "rotate=ninety", good, "-o", o}, "'ninety' is not a number"},
        {"number with junk", {"run", "FrameRotate", "--set", "rotate=90deg", good, "-o", o}, "not a number"},
        {"whole number item", {"run", "FrameRotate", "--set", "rotate=90.5", good, "-o", o}, "whole numbers"},
        {"setting without value", {"run", "FrameRotate", "--set", "rotate", good, "-o", o}, "NAME=VALUE"},
        {"missing -o", {"run", "FrameMirror", good}, "-o OUTDIR"},
        {"-o without directory", {"run", "FrameMirror", good, "-o"}, "-o needs a value"},
        {"unknown option", {"run", "FrameMirror", "--bogus", good, "-o", o}, "unknown option '--bogus'"},
        {"unknown command", {"frobnicate"}, "unknown command 'frobnicate'"},
        {"no filter", {"run", "-o", o}, "filter name"},
        {"frames with inputs", {"run", "FrameMirror", "--frames", "3", good, "-o", o}, "--frames and --size"},
        {"frames zero", {"run", "FrameMirror", "--frames", "0", "-o", o}, "--frames"},
        {"bad size", {"run", "FrameMirror", "--size", "64by48", "-o", o}, "--size"},
        {"output is a file", {"run", "FrameMirror", good, "-o", in + "text.png"}, "cannot create output directory"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // expectRefusal checks the run against this case's cause, which must appear in the one
        // stderr line.
        tqtest::expectRefusal(run(c.args), c.cause);
        // Refused before any frame was written, and no empty output directory left behind.
        EXPECT_FALSE(fs::exists(o));
        // Removing o keeps a case that did leave output from also failing every case after it.
        fs::remove_all(o);
    }
    // After all the refusals, the one good input still holds its original pixels.
    EXPECT_TRUE(sameImage(readDepthImage(good), distinctPixels(5, 3, 40)));
}

TEST_F(Tqdepth, NeverOverwritesItsInputs) {
    const DepthImage image = distinctPixels(5, 3, 70);
    const std::string a = input("a.png", image, ImageFormat::Png);
    fs::create_directories(dir / "other");
    // The twin has the same file name and the same pixels as a but lives in another directory.
    const std::string twin = dir / "other/a.png";
    writeDepthImage(twin, image, ImageFormat::Png);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string cause;
    };
    const Case kCases[] = {
        {"output into the input directory", {"run", "FrameMirror", a, "-o", dir / "in"}, "would overwrite an input"},
        {"two inputs of one name", {"run", "FrameMirror", a, twin, "-o", out()}, "would both be written as a.png"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        ASSERT_TRUE(r.exited);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
        // The input must be untouched whichever way the run was refused.
        EXPECT_TRUE(sameImage(readDepthImage(a), image));
        // No frame was written into the output directory either.
        EXPECT_FALSE(fs::exists(out("a.png")));
    }
}

TEST_F(Tqdepth, RunsOverRealCameraFrames) {
    const std::string sequence = std::string(TQ_DATA_DIR) + "/depth/kinect1_7scenes_redkitchen_seq/";
    // The recorded sequence is optional test data; without it the test is skipped, not failed.
    if (!fs::exists(sequence)) {
        GTEST_SKIP() << "no real depth data in " << sequence;
    }
    const std::vector<std::string> names = {"frame-000150.depth.png", "frame-000151.depth.png",
                                            "frame-000152.depth.png"};
    std::vector<std::string> args = {"run", "FrameMirror", "--preview"};
    for (const std::string& name : names) {
        args.push_back(sequence + name);
    }
    args.insert(args.end(), {"-o", out()});
    const ToolRun r = run(args);
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameImage(readDepthImage(out(name)), mirroredImage(readDepthImage(sequence + name))));
        // A preview is named after its input's stem with .png added.
        EXPECT_TRUE(fs::exists(out("preview/" + fs::path(name).stem().string() + ".png")));
    }
    // The first frame holds 939..2857 mm; the colour range lies inside it.
    unsigned nearest = 0;
    unsigned farthest = 0;
    const size_t at = r.out.find("preview colour range: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // sscanf returns 2 only if both bounds after the label were parsed as unsigned numbers.
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "preview colour range: %u..%u", &nearest, &farthest), 2);
    EXPECT_GE(nearest, 939u);
    // The range must be a real interval inside the first frame's depths, not a single value.
    EXPECT_LT(nearest, farthest);
    EXPECT_LE(farthest, 2857u);
}

TEST_F(Tqdepth, RunsTemporalFilterOverTheSyntheticSequence) {
    // TemporalFilter comes from the librefine plugin; the test is skipped when that plugin was not
    // built.
    if (!fs::exists(std::string(TQ_PLUGIN_DIR) + "/librefine.so")) {
        GTEST_SKIP() << "librefine is not built";
    }
    const int frames = 4;
    const ToolRun r = run({"run", "TemporalFilter", "--set", "weight=0.5", "--preview", "--frames",
                           std::to_string(frames), "--size", "160x120", "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    bool blended = false;
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE(i);
        const DepthImage input = syntheticFrame(160, 120, i);
        const DepthImage output = readDepthImage(out(syntheticFrameName(i)));
        ASSERT_EQ(output.width, 160);
        ASSERT_EQ(output.height, 120);
        // Frame 0 has no history, so only later frames count; one later output that differs from
        // its synthetic input is enough.
        blended |= i > 0 && output.pixels != input.pixels;
        EXPECT_TRUE(fs::exists(out("preview/" + fs::path(syntheticFrameName(i)).stem().string() + ".png")));
    }
    // With history to blend with, the filter changes later frames.
    EXPECT_TRUE(blended);
    // The summary's frame count must match --frames.
    EXPECT_NE(r.out.find(std::to_string(frames) + " frames, mean"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tqdepth
