// tqdepth's device commands end to end: `devices` and `chain` run as a user runs them, with exit status,
// output lines and written files checked.
#include "tools/tqdepth/image_io.h"
#include "tools/tqdepth/synthetic.h"

#include "depth_geometry.h"
#include "run_tool.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The product with a fixed identifier whose depth chain is the noise remover (created disabled) and
// the geometric tail.
const std::string kMaple = "2BC5:066B";

// Index of the first line at or after from that contains all the words; lines.size() when none does.
size_t findLine(const std::vector<std::string>& lines, const std::vector<std::string>& words, size_t from = 0) {
    // When from is at or past the end, lines.size() is returned without any search. An empty word
    // list matches the first line at or after from, since std::all_of is true over nothing.
    for (size_t i = from; i < lines.size(); ++i) {
        if (std::all_of(words.begin(), words.end(),
                        [&](const std::string& w) { return lines[i].find(w) != std::string::npos; })) {
            return i;
        }
    }
    return lines.size();
}

// The fixture adds nothing to ToolTest and only groups these tests under one name.
class TqdepthChain : public tqtest::ToolTest {};

TEST_F(TqdepthChain, UsageNamesTheDeviceCommands) {
    // Usage asked for through chain must still exit 0 and name both commands.
    const ToolRun r = run({"chain", "--help"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("tqdepth devices"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tqdepth chain --device VID:PID"), std::string::npos) << r.out;
}

TEST_F(TqdepthChain, DevicesListsAClassWithItsProductsAndDepthChain) {
    const ToolRun r = run({"devices"});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    // A successful listing writes nothing to standard error.
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = linesOf(r.out);

    // The Maple heading is found first and the depth heading is searched from there, so a depth
    // heading of an earlier class cannot match.
    const size_t maple = findLine(lines, {"Maple: 2BC5:066B"});
    ASSERT_LT(maple, lines.size()) << r.out;
    const size_t depth = findLine(lines, {"sensor 3 (depth):"}, maple);
    ASSERT_LT(depth, lines.size()) << r.out;
    // The chain follows its heading, slot by slot in processing order.
    const std::vector<std::vector<std::string>> kSlots = {
        {"NoiseRemovalFilter", "disabled", "host", "args 50 10 640 576", "publishes #0 #1 #255"},
        {"FrameMirror", "disabled", "host", "publishes #255"},
        {"FrameFlip", "disabled", "host", "publishes #255"},
        {"FrameRotate", "enabled", "host", "publishes #0"},
    };
    for (size_t i = 0; i < kSlots.size(); ++i) {
        SCOPED_TRACE(kSlots[i][0]);
        ASSERT_LT(depth + 1 + i, lines.size());
        // Slot i must be exactly i + 1 lines below the heading: findLine returns that same index
        // only if that very line holds all the slot's words. For example, the noise remover must
        // be at depth + 1 and the rotation at depth + 4.
        EXPECT_EQ(findLine(lines, kSlots[i], depth + 1 + i), depth + 1 + i) << lines[depth + 1 + i];
    }

    struct Product {
        const char* id;
        const char* listedUnder;  // the class the device actually registers as
    };
    // 0671 is in the Spruce list but registers as Birch; the SpecialOpenNIMax products are a subset of
    // the SpecialOpenNI list.
    const Product kProducts[] = {{"2BC5:0671", "Birch:"},
                                 {"2BC5:0670", "Spruce:"},
                                 {"2BC5:069A", "SpecialOpenNIMax:"},
                                 {"2BC5:0659", "SpecialOpenNI:"}};
    for (const Product& p : kProducts) {
        SCOPED_TRACE(p.id);
        const size_t line = findLine(lines, {p.id});
        ASSERT_LT(line, lines.size());
        // rfind at position 0 acts as a starts-with test: the line naming the id must begin with
        // its class.
        EXPECT_EQ(lines[line].rfind(p.listedUnder, 0), 0u) << lines[line];
        // Searching again from the next line must reach the end, so each product appears only once
        // in the whole listing.
        EXPECT_EQ(findLine(lines, {p.id}, line + 1), lines.size()) << "listed twice";
    }
    // The run-time families say where their products come from.
    for (const char* family : {"Alder:", "Cedar:", "Birch:"}) {
        SCOPED_TRACE(family);
        // The family name and the table function must appear on the same line.
        EXPECT_LT(findLine(lines, {family, "tq_set_device_info_data"}), lines.size());
    }
}

TEST_F(TqdepthChain, SchemaOfAColourChainIsTheGeometricTail) {
    struct Case {
        const char* device;
        const char* sensor;
        const char* mirrorLine;
    };
    // The two mirror lines differ only in the sixth field, 0 or 1, which is the switch's value.
    const char* kMirrorOff = "FrameMirror#255, boolean, 0, 1, 1, 0, FrameMirror enable switch";
    const char* kMirrorOn = "FrameMirror#255, boolean, 0, 1, 1, 1, FrameMirror enable switch";
    const Case kCases[] = {
        {"2BC5:066B", "2", kMirrorOff},
        {"0x2bc5:0x0840", "2", kMirrorOff},  // hex in either case, with 0x
        {"2BC5:0660", "1", kMirrorOn},       // an IR chain that starts mirrored, after its unpacker
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.device) + " sensor " + c.sensor);
        const ToolRun r = run({"chain", "--device", c.device, "--sensor", c.sensor, "--schema"});
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = linesOf(r.out);
        // The schema must hold exactly the three geometric slots, in the order mirror, flip,
        // rotation.
        ASSERT_EQ(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[0], c.mirrorLine);
        EXPECT_EQ(lines[1], "FrameFlip#255, boolean, 0, 1, 1, 0, FrameFlip enable switch");
        EXPECT_EQ(lines[2], "FrameRotate#0, integer, 0, 270, 90, 0, rotation angle in degrees, clockwise");
    }
}

TEST_F(TqdepthChain, SettingsConfigureTheChainOverEachInput) {
    struct Input {
        const char* name;
        int width, height;
        ImageFormat format;
    };
    const Input kInputs[] = {{"a.png", 7, 5, ImageFormat::Png}, {"b.pgm", 4, 6, ImageFormat::Pgm}};
    std::vector<DepthImage> images;
    std::vector<std::string> paths;
    for (const Input& in : kInputs) {
        // The third argument is 100 for the first input and 400 for the second, so the two inputs
        // are built from different values.
        images.push_back(distinctPixels(in.width, in.height, static_cast<uint16_t>(100 + 300 * images.size())));
        paths.push_back(input(in.name, images.back(), in.format));
    }

    struct Case {
        const char* name;
        std::vector<std::string> settings;
        DepthImage (*expected)(const DepthImage&);
    };
    // Mirroring and then turning by 180 degrees gives the same image as a flip alone, which is why
    // the last two cases both expect flippedImage.
    const Case kCases[] = {
        {"as built: only a rotation by 0", {}, [](const DepthImage& in) { return in; }},
        {"mirror switched on", {"--set", "FrameMirror#255=1"}, mirroredImage},
        {"mirror and a half turn", {"--set", "FrameMirror#255=1", "--set", "FrameRotate#0=180"}, flippedImage},
        {"flip switched on, mirror left off", {"--set", "FrameFlip#255=1", "--set", "FrameMirror#255=0"}, flippedImage},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"chain", "--device", kMaple};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        // All inputs go through one run into one output directory.
        args.insert(args.end(), paths.begin(), paths.end());
        args.insert(args.end(), {"-o", out()});
        const ToolRun r = run(args);
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.status, 0) << r.err;
        for (size_t i = 0; i < std::size(kInputs); ++i) {
            SCOPED_TRACE(kInputs[i].name);
            // readDepthImage sets format through the pointer. It starts as Png, so for b.pgm the
            // check passes only if the reader actually reports Pgm.
            ImageFormat format = ImageFormat::Png;
            EXPECT_TRUE(sameImage(readDepthImage(out(kInputs[i].name), &format), c.expected(images[i])));
            EXPECT_EQ(format, kInputs[i].format);
            // Reading the input again confirms the tool wrote only into the output directory.
            EXPECT_TRUE(sameImage(readDepthImage(paths[i]), images[i])) << "the input was changed";
        }
        // The output directory is removed after each case, so each case reads only its own files.
        fs::remove_all(out());
    }
}

TEST_F(TqdepthChain, TimesEachFilterThatRanOverTheSyntheticSequence) {
    // Three 64x48 synthetic frames with only the mirror switched on, written along with previews.
    const ToolRun r = run({"chain", "--device", kMaple, "--set", "FrameMirror#255=1", "--frames", "3", "--size",
                           "64x48", "--preview", "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = linesOf(r.out);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string name = syntheticFrameName(i);
        // The expected frame is regenerated and mirrored, since syntheticFrame gives the same
        // pixels on every call and the rotation by 0 changes nothing.
        EXPECT_TRUE(sameImage(readDepthImage(out(name)), mirroredImage(syntheticFrame(64, 48, i))));
        EXPECT_TRUE(fs::exists(out("preview/" + name)));
        // One line per frame with its total and, in chain order, the filters that ran; the disabled ones
        // (the noise remover and the flip) did not.
        const size_t line = findLine(lines, {name, "total", " ms"});
        ASSERT_LT(line, lines.size()) << r.out;
        const std::string& text = lines[line];
        const size_t mirror = text.find("FrameMirror ");
        const size_t rotate = text.find("FrameRotate ");
        ASSERT_NE(mirror, std::string::npos) << text;
        ASSERT_NE(rotate, std::string::npos) << text;
        // Position on the line stands for chain order: the mirror must be reported before the
        // rotation.
        EXPECT_LT(mirror, rotate) << text;
        EXPECT_EQ(text.find("FrameFlip"), std::string::npos) << text;
        EXPECT_EQ(text.find("NoiseRemovalFilter"), std::string::npos) << text;
    }
    // --frames 3 produces indices 0 to 2 only.
    EXPECT_FALSE(fs::exists(out(syntheticFrameName(3))));
    EXPECT_LT(findLine(lines, {"3 frames, mean", "per frame"}), lines.size()) << r.out;
    // The summary line gives run counts, three for each filter that ran.
    EXPECT_LT(findLine(lines, {"FrameMirror", "(3 runs)", "FrameRotate"}), lines.size()) << r.out;
}

TEST_F(TqdepthChain, RefusesBadRequestsWithOneLineAndNoOutput) {
    const std::string good = input("good.png", distinctPixels(5, 3, 40), ImageFormat::Png);
    // o comes into being only through a run that succeeds, so every refusal below must leave it
    // absent.
    const std::string o = out();
    // chain on device with the options, over the good input into o.
    auto chain = [&](const std::string& device, std::vector<std::string> options) {
        std::vector<std::string> args = {"chain", "--device", device};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {good, "-o", o});
        return args;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string cause;  // the one stderr line must mention it
    };
    // The mirror publishes only #255, which makes FrameMirror#0 unknown. The rotation runs from 0
    // to 270 in steps of 90, so 45 is off the step and 360 is out of range. Device ids fail on a
    // missing product, a non-hex digit, or five digits. The last four cases leave out or misplace
    // the options that the usage line requires.
    const Case kCases[] = {
        {"unknown key", chain(kMaple, {"--set", "FrameMirror#0=1"}), "unknown key 'FrameMirror#0'"},
        {"item name instead of key", chain(kMaple, {"--set", "rotate=90"}), "unknown key 'rotate'"},
        {"switch value other than 0 or 1", chain(kMaple, {"--set", "FrameMirror#255=2"}), "FrameMirror#255=2"},
        {"angle off the step", chain(kMaple, {"--set", "FrameRotate#0=45"}), "steps of 90"},
        {"angle out of range", chain(kMaple, {"--set", "FrameRotate#0=360"}), "out of range"},
        {"value not a number", chain(kMaple, {"--set", "FrameMirror#255=on"}), "'on' is not a number"},
        {"key set twice", chain(kMaple, {"--set", "FrameMirror#255=1", "--set", "FrameMirror#255=0"}),
         "more than once"},
        {"device without product", chain("2BC5", {}), "--device expects VID:PID"},
        {"device not hex", chain("2BC5:06GB", {}), "--device expects VID:PID"},
        {"device id too long", chain("12BC5:066B", {}), "--device expects VID:PID"},
        {"unknown device", chain("1234:066B", {}), "1234:066B is not a device"},
        {"sensor without chain", chain(kMaple, {"--sensor", "5"}), "has no chain for sensor 5"},
        {"sensor not a sensor type", chain(kMaple, {"--sensor", "13"}), "--sensor"},
        {"sensor zero", chain(kMaple, {"--sensor", "0"}), "--sensor"},
        {"sensor by name", chain(kMaple, {"--sensor", "depth"}), "--sensor"},
        {"no device", {"chain", good, "-o", o}, "--device VID:PID"},
        {"no output", {"chain", "--device", kMaple, good}, "-o OUTDIR"},
        {"schema with output", {"chain", "--device", kMaple, "--schema", "-o", o}, "--schema"},
        {"devices with an argument", {"devices", "2BC5:066B"}, "devices takes no arguments"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        tqtest::expectRefusal(run(c.args), c.cause);
        // A refusal must come before anything is written.
        EXPECT_FALSE(fs::exists(o));
    }
}

}  // namespace
}  // namespace tqdepth
