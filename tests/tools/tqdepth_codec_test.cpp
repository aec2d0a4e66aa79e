// tqdepth codec end to end: depth images encoded with each codec and decoded back, bare RVL streams that
// other RVL implementations write and read, and the refusals of inputs that are not what they claim.
#include "tools/tqdepth/image_io.h"

#include "reference/rvl_reference.h"
#include "refine/depth_samples.h"
#include "run_tool.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tqdepth {
namespace {

using tqtest::ToolRun;

// Adds raw byte helpers and a shared success check to tqtest::ToolTest, which supplies run, input
// and out.
class TqdepthCodec : public tqtest::ToolTest {
protected:
    // Each seed gives its own tqtest::syntheticDepth content, so each test encodes different
    // pixels.
    DepthImage depth(int width, int height, uint32_t seed) {
        DepthImage image;
        image.width = width;
        image.height = height;
        image.pixels = tqtest::syntheticDepth(width, height, seed);
        return image;
    }

    // Reads the whole file as bytes. If the file cannot be opened, the stream fails and the vector
    // comes back empty.
    std::vector<unsigned char> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A success has status 0, stdout that starts with firstWord ("encoded" or "decoded"), and both
    // a compression ratio and a time in ms.
    void expectSuccess(const ToolRun& r, const std::string& firstWord) {
        ASSERT_TRUE(r.exited) << "crashed";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(firstWord, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("ratio"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" ms"), std::string::npos) << r.out;
    }
};

TEST_F(TqdepthCodec, RoundTripsImagesThroughEveryLosslessCodec) {
    const DepthImage image = depth(64, 30, 1);
    const std::string png = input("depth.png", image, ImageFormat::Png);
    const std::string pgm = input("depth.pgm", image, ImageFormat::Pgm);
    std::filesystem::create_directories(out());
    for (const char* codec : {"rvl", "mtrvl", "neon"}) {
        SCOPED_TRACE(codec);
        // PNG and PGM sources are both encoded to the same coded file in turn, so the codec output
        // cannot depend on the container it was read from.
        for (const std::string& source : {png, pgm}) {
            const std::string coded = out(std::string("depth.") + codec);
            expectSuccess(run({"codec", "encode", "--codec", codec, source, "-o", coded}), "encoded");
            std::vector<std::string> decode = {"codec", "decode", coded, "-o", out("back.png")};
            // A bare rvl stream holds no size, so decoding it needs --width and --height; the
            // other codecs decode without them.
            if (std::string(codec) == "rvl") {
                decode.insert(decode.end(), {"--width", "64", "--height", "30"});
            }
            expectSuccess(run(decode), "decoded");
            EXPECT_EQ(readDepthImage(out("back.png")).pixels, image.pixels);
        }
    }
}

TEST_F(TqdepthCodec, ThresholdCodecsStayCloseAndDecode) {
    DepthImage image = depth(40, 20, 2);
    const std::string png = input("depth.png", image, ImageFormat::Png);
    std::filesystem::create_directories(out());
    // Threshold 0 clusters only equal values, so it is lossless.
    expectSuccess(run({"codec", "encode", "--codec", "mttcrvl", "--threshold", "0", png, "-o", out("a.pkt")}),
                  "encoded");
    // The mttcrvl packet decodes with no --codec or size given, unlike tcrvl below, which needs
    // all three.
    expectSuccess(run({"codec", "decode", out("a.pkt"), "-o", out("a.pgm")}), "decoded");
    EXPECT_EQ(readDepthImage(out("a.pgm")).pixels, image.pixels);
    expectSuccess(run({"codec", "encode", "--codec", "tcrvl", "--threshold", "0", png, "-o", out("b.tc")}), "encoded");
    expectSuccess(run({"codec", "decode", "--codec", "tcrvl", "--width", "40", "--height", "20", out("b.tc"), "-o",
                       out("b.png")}),
                  "decoded");
    EXPECT_EQ(readDepthImage(out("b.png")).pixels, image.pixels);
}

TEST_F(TqdepthCodec, BareRvlStreamsInteroperate) {
    // A stream written by the paper's coder decodes with tqdepth, and tqdepth's stream is that stream.
    DepthImage image = depth(50, 12, 3);
    // Clearing the top bit keeps every value within int16_t, the pixel type the reference coder
    // takes.
    for (uint16_t& v : image.pixels) v = static_cast<uint16_t>(v & 0x7FFF);
    const std::string png = input("depth.png", image, ImageFormat::Png);
    std::vector<int16_t> signedPixels(image.pixels.begin(), image.pixels.end());
    // The buffer allows 4 bytes per pixel plus 16 as headroom. It is then cut to the length
    // compress returns.
    std::vector<unsigned char> stream(image.pixels.size() * 4 + 16);
    tqtest::ReferenceRvl reference;
    stream.resize(static_cast<size_t>(
        reference.compress(signedPixels.data(), stream.data(), static_cast<int>(signedPixels.size()))));
    std::filesystem::create_directories(out());
    writeBytes(out("theirs.rvl"), stream);

    expectSuccess(run({"codec", "decode", "--width", "50", "--height", "12", out("theirs.rvl"), "-o", out("t.png")}),
                  "decoded");
    EXPECT_EQ(readDepthImage(out("t.png")).pixels, image.pixels);
    expectSuccess(run({"codec", "encode", "--codec", "rvl", png, "-o", out("ours.rvl")}), "encoded");
    // Equal bytes, not just equal pixels: the rvl encoder's output must be the reference stream.
    EXPECT_EQ(bytesOf(out("ours.rvl")), stream);
}

TEST_F(TqdepthCodec, RefusesWhatItCannotDecode) {
    const DepthImage image = depth(32, 16, 4);
    const std::string png = input("depth.png", image, ImageFormat::Png);
    std::filesystem::create_directories(out());
    expectSuccess(run({"codec", "encode", "--codec", "mtrvl", png, "-o", out("p.pkt")}), "encoded");
    expectSuccess(run({"codec", "encode", "--codec", "rvl", png, "-o", out("s.rvl")}), "encoded");
    std::vector<unsigned char> packet = bytesOf(out("p.pkt"));
    // Dropping 5 bytes leaves a packet that ends early.
    packet.resize(packet.size() - 5);
    writeBytes(out("cut.pkt"), packet);

    tqtest::expectRefusal(run({"codec", "decode", out("cut.pkt"), "-o", out("x.png")}), "not a valid mtrvl packet");
    tqtest::expectRefusal(run({"codec", "decode", out("s.rvl"), "-o", out("x.png")}), "bare stream needs --width");
    // A height of 17 for a 32 × 16 stream does not match its contents, so the stream is refused as
    // invalid.
    tqtest::expectRefusal(run({"codec", "decode", "--width", "32", "--height", "17", out("s.rvl"), "-o", out("x.png")}),
                          "not a valid rvl stream");
    tqtest::expectRefusal(run({"codec", "encode", "--codec", "zip", png, "-o", out("x")}), "--codec takes");
    tqtest::expectRefusal(run({"codec", "encode", "--codec", "rvl", "--threshold", "3", png, "-o", out("x")}),
                          "--threshold is for tcrvl");
    tqtest::expectRefusal(run({"codec", "encode", png}), "needs an output file");
    // No refused decode may leave x.png behind.
    EXPECT_FALSE(std::filesystem::exists(out("x.png")));
}

TEST_F(TqdepthCodec, HelpDescribesTheCommand) {
    const ToolRun help = run({"codec", "--help"});
    ASSERT_TRUE(help.exited);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("tqdepth codec encode --codec rvl|tcrvl|mtrvl|mttcrvl|neon"), std::string::npos);
    // The top-level help also lists the decode form.
    EXPECT_NE(run({"--help"}).out.find("tqdepth codec decode"), std::string::npos);
}

}  // namespace
}  // namespace tqdepth
