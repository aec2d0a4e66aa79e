// Depth image files of tqdepth: exact round trips, exact byte layouts, and refusal of every file that is
// not a 16-bit single-channel depth image.
#include "tools/tqdepth/image_io.h"

#include "png_bytes.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tqdepth {
namespace {

using tqtest::bigEndian;
using tqtest::buildPng;
using tqtest::readBytes;
using tqtest::ScratchDir;
using tqtest::writeBytes;

// Every extreme a 16-bit sample can take, and bytes that look like PGM whitespace or a PNG signature.
DepthImage patterned(int width, int height) {
    // The first ten pixels take these fixed values, and a 1x1 image uses only the first. Later
    // pixels take the top 16 bits of a 32-bit linear congruential state. The state wraps modulo
    // 2^32, so every run gives the same samples.
    static const uint16_t kValues[] = {0, 65535, 1, 0x0a0d, 0x2000, 0x8950, 255, 256, 0x00ff, 0xff00};
    DepthImage image;
    image.width = width;
    image.height = height;
    uint32_t state = 12345;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1103515245u + 12345u;
        image.pixels.push_back(i < 10 ? kValues[i] : static_cast<uint16_t>(state >> 16));
    }
    return image;
}

// Returns the ImageError message, or an empty string when the call succeeded. Any other exception
// type escapes and fails the test. probeOnly selects probeDepthImage, which the refusal cases
// expect to report only header defects.
std::string errorOf(const std::string& path, bool probeOnly) {
    try {
        if (probeOnly) {
            probeDepthImage(path);
        } else {
            readDepthImage(path);
        }
    } catch (const ImageError& error) {
        return error.what();
    }
    return "";
}

TEST(ImageIo, RoundTripsEveryValueAtAnySize) {
    struct Case {
        int width, height;
    };
    // The sizes include a single pixel, a single column and a wide odd width of 641. Together they
    // cover rows shorter and longer than the ten fixed values.
    const Case kSizes[] = {{1, 1}, {3, 5}, {17, 2}, {1, 31}, {641, 3}};
    ScratchDir dir;
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Pgm}) {
        for (const Case& c : kSizes) {
            SCOPED_TRACE(std::string(formatName(format)) + " " + std::to_string(c.width) + "x" +
                         std::to_string(c.height));
            const DepthImage image = patterned(c.width, c.height);
            // Every case writes to the same name, replacing the previous file. The name has no
            // extension, so the format reported on reading cannot come from the name.
            const std::string path = dir / "image";
            writeDepthImage(path, image, format);

            // readFormat is preset to the other format. EXPECT_EQ then passes only if
            // readDepthImage overwrote it with the format it found.
            ImageFormat readFormat = format == ImageFormat::Png ? ImageFormat::Pgm : ImageFormat::Png;
            const DepthImage back = readDepthImage(path, &readFormat);
            EXPECT_EQ(readFormat, format);
            EXPECT_EQ(back.width, c.width);
            EXPECT_EQ(back.height, c.height);
            EXPECT_EQ(back.pixels, image.pixels);

            const ImageInfo info = probeDepthImage(path);
            EXPECT_EQ(info.format, format);
            EXPECT_EQ(info.width, c.width);
            EXPECT_EQ(info.height, c.height);
        }
    }
}

TEST(ImageIo, PgmIsWrittenAsBigEndianSamplesWithMaxval65535) {
    ScratchDir dir;
    DepthImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {0x0102, 0, 65535, 0xabcd, 1, 0x1000};
    writeDepthImage(dir / "a.pgm", image, ImageFormat::Pgm);

    const std::string header = "P5\n3 2\n65535\n";
    std::vector<uint8_t> expected(header.begin(), header.end());
    // The samples are written row-major with the high byte first and nothing between rows. For
    // example, 0x0102 becomes 01 02 and 65535 becomes ff ff, straight after a header with single
    // newlines.
    for (uint8_t b : {0x01, 0x02, 0x00, 0x00, 0xff, 0xff, 0xab, 0xcd, 0x00, 0x01, 0x10, 0x00}) {
        expected.push_back(b);
    }
    EXPECT_EQ(readBytes(dir / "a.pgm"), expected);
}

TEST(ImageIo, ReadsHandBuiltFilesExactly) {
    const std::vector<uint16_t> samples = {0x0102, 0, 65535, 0xabcd, 1, 0x1000};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Puts a header in front of the big-endian raster of the shared six samples, so every PGM case
    // must decode to the same values as the PNG case.
    auto pgm = [&samples](const std::string& header) {
        std::vector<uint8_t> bytes(header.begin(), header.end());
        const std::vector<uint8_t> raster = bigEndian(samples);
        bytes.insert(bytes.end(), raster.begin(), raster.end());
        return bytes;
    };
    // The odd-spacing case puts a '#' comment on three header lines, uses a tab between the sizes,
    // and ends the header with a single carriage return after maxval.
    const Case kCases[] = {
        {"png 16-bit grey", buildPng(3, 2, 16, 0, bigEndian(samples))},
        {"pgm plain header", pgm("P5\n3 2\n65535\n")},
        {"pgm comments and odd spacing", pgm("P5 # made by hand\n 3\t2 # size\n#maxval next\n65535\r")},
        {"pgm trailing data ignored",
         [&] {
             std::vector<uint8_t> b = pgm("P5\n3 2\n65535\n");
             b.push_back(7);
             return b;
         }()},
    };
    ScratchDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / "in", c.bytes);
        const DepthImage image = readDepthImage(dir / "in");
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, samples);
    }
}

// With maxval 4095 the samples come back as stored, without scaling: 0x0fff reads as 4095 and
// 0x0010 reads as 16.
TEST(ImageIo, AcceptsPgmWithSmallerSixteenBitMaxval) {
    ScratchDir dir;
    std::string bytes = "P5\n2 1\n4095\n";
    for (uint8_t b : {0x0f, 0xff, 0x00, 0x10}) {
        bytes.push_back(static_cast<char>(b));
    }
    writeBytes(dir / "a.pgm", bytes);
    EXPECT_EQ(readDepthImage(dir / "a.pgm").pixels, (std::vector<uint16_t>{4095, 16}));
}

TEST(ImageIo, RefusesWhatIsNotASixteenBitDepthImage) {
    // A valid 4x3 16-bit grey PNG with every sample 1000. The truncated and damaged cases are
    // derived from it.
    const std::vector<uint8_t> good = buildPng(4, 3, 16, 0, bigEndian(std::vector<uint16_t>(12, 1000)));
    // Keeping 20 bytes leaves the 8-byte signature, the IHDR length and type, and the width, so
    // the file ends inside IHDR data. Keeping size-16 drops the IDAT CRC and IEND.
    auto cut = [](std::vector<uint8_t> bytes, size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    auto corruptIdat = [](std::vector<uint8_t> bytes) {
        // IEND takes the last 12 bytes and the IDAT CRC takes the 4 before them. So size-18 lies
        // two bytes into the compressed data before that CRC.
        bytes[bytes.size() - 12 - 6] ^= 0x55;  // inside IDAT, so its CRC no longer matches
        return bytes;
    };
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
        bool refusedByHeader;  // found before any pixel is read
    };
    // The raster sizes equal height times buildPng's row bytes. For example, 16-bit RGB at width 2
    // is 12 bytes a row and 24 in all. Colour types 2, 6, 3 and 4 are RGB, RGBA, palette and
    // grey+alpha. The width 99999999999999999999 does not fit any integer type, and 100000 x
    // 100000 is 10^10 pixels.
    const Case kCases[] = {
        {"8-bit grey PNG", buildPng(4, 3, 8, 0, std::vector<uint8_t>(12, 9)), "8-bit", true},
        {"16-bit RGB PNG", buildPng(2, 2, 16, 2, std::vector<uint8_t>(24, 1)), "colour", true},
        {"8-bit RGBA PNG", buildPng(2, 2, 8, 6, std::vector<uint8_t>(16, 1)), "colour", true},
        {"palette PNG", buildPng(2, 2, 8, 3, std::vector<uint8_t>(4, 1)), "colour", true},
        {"16-bit grey+alpha PNG", buildPng(2, 2, 16, 4, std::vector<uint8_t>(16, 1)), "alpha", true},
        {"PNG cut inside IHDR", cut(good, 20), "truncated", true},
        {"PNG cut inside IDAT", cut(good, good.size() - 16), "truncated", false},
        {"PNG with damaged IDAT", corruptIdat(good), "damaged", false},
        {"PGM maxval 255", text("P5\n2 2\n255\n\1\2\3\4"), "8-bit", true},
        {"PGM maxval 0", text("P5\n2 2\n0\n"), "maxval", true},
        {"PGM maxval 65536", text("P5\n2 2\n65536\n"), "maxval", true},
        {"PGM samples cut", text("P5\n2 2\n65535\n\1\2\3"), "truncated", false},
        {"PGM sample above maxval", text("P5\n1 1\n1000\n\xff\xff"), "exceeds maxval", false},
        {"PGM without height", text("P5\n2\n"), "bad PGM header", true},
        {"PGM number glued to text", text("P5\n2x2 65535\n"), "bad PGM header", true},
        {"PGM without separator after maxval", text("P5 1 1 65535"), "bad PGM header", true},
        {"PGM of width 0", text("P5\n0 2\n65535\n"), "no pixels", true},
        {"PGM too large", text("P5\n100000 100000\n65535\n"), "too large", true},
        {"PGM with absurd width", text("P5\n99999999999999999999 2\n65535\n"), "bad PGM header", true},
        {"ASCII PGM", text("P2\n2 2\n65535\n1 2 3 4\n"), "ASCII", true},
        {"colour PPM", text("P6\n1 1\n255\n\1\2\3"), "colour", true},
        {"empty file", {}, "empty", true},
        {"text file", text("depth,values\n1,2\n"), "neither a PNG nor a PGM", true},
    };
    // A full read must fail with the path and the reason in its message. The probe must fail
    // exactly for header defects and succeed when the damage lies only in pixel data.
    ScratchDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "bad";
        writeBytes(path, c.bytes);
        const std::string error = errorOf(path, false);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        const std::string probeError = errorOf(path, true);
        EXPECT_EQ(!probeError.empty(), c.refusedByHeader) << probeError;
    }
}

TEST(ImageIo, RefusesPathsThatAreNotReadableFiles) {
    ScratchDir dir;
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case kCases[] = {
        {dir / "missing.png", "No such file"},
        {dir.path().string(), "is a directory; a file is needed here"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        for (bool probeOnly : {true, false}) {
            // Both the probe and the full read must give the same reason for a missing file and
            // for a directory.
            EXPECT_NE(errorOf(c.path, probeOnly).find(c.reason), std::string::npos);
        }
    }
}

TEST(ImageIo, FailedWriteIsReportedAndLeavesNoFile) {
    ScratchDir dir;
    // "plain" is a regular file, so "plain/out" has no directory to go into. Every format, and the
    // RGB writer too, must throw ImageError.
    writeBytes(dir / "plain", std::string("not a directory"));
    const DepthImage image = patterned(4, 4);
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Pgm}) {
        SCOPED_TRACE(formatName(format));
        const std::string path = dir / "plain/out";
        EXPECT_THROW(writeDepthImage(path, image, format), ImageError);
    }
    RgbImage rgb;
    rgb.width = 2;
    rgb.height = 1;
    rgb.rgb.assign(6, 7);
    EXPECT_THROW(writeRgbPng(dir / "plain/out.png", rgb), ImageError);

    // A directory in the way of the target: the old entry stays and no temporary is left beside it.
    std::filesystem::create_directory(dir / "taken");
    EXPECT_THROW(writeDepthImage(dir / "taken", image, ImageFormat::Png), ImageError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
    // Counting every entry catches a leftover temporary file under any name.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);  // "plain" and "taken"
}

TEST(ImageIo, ReplacingAFileKeepsItsNameAndTakesTheNewContent) {
    ScratchDir dir;
    writeDepthImage(dir / "a.png", patterned(5, 5), ImageFormat::Png);
    // The second image is smaller than the first, so leftover bytes from the 5x5 file would spoil
    // the read if the file were not fully replaced.
    const DepthImage second = patterned(2, 3);
    writeDepthImage(dir / "a.png", second, ImageFormat::Png);
    EXPECT_EQ(readDepthImage(dir / "a.png").pixels, second.pixels);
}

// Camera depth written by other encoders, with statistics measured by an independent decoder.
TEST(ImageIo, DecodesRealDepthFilesToTheirKnownStatistics) {
    // The real files are optional; without the data directory the test is skipped, not failed.
    const std::string data = std::string(TQ_DATA_DIR) + "/depth/";
    if (!std::filesystem::exists(data)) {
        GTEST_SKIP() << "no real depth data in " << data;
    }
    struct Case {
        const char* file;
        int width, height;
        uint16_t maximum, minimumValid;
        double zeroPercent;
    };
    const Case kCases[] = {
        {"kinect1_7scenes_redkitchen_seq/frame-000150.depth.png", 640, 480, 2857, 939, 12.00},
        {"kinect1_7scenes_redkitchen_seq/frame-000159.depth.png", 640, 480, 2930, 1007, 11.87},
        {"kinect1_tum/tum_depth_u16_1of5000m.png", 640, 480, 46655, 7320, 19.19},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const DepthImage image = readDepthImage(data + c.file);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        // The maximum starts at 0 and minimumValid at 65535, so the first valid value replaces
        // minimumValid. Zeros are counted apart and never lower minimumValid.
        uint16_t maximum = 0;
        uint16_t minimumValid = 65535;
        size_t zeros = 0;
        for (uint16_t v : image.pixels) {
            maximum = std::max(maximum, v);
            if (v == 0) {
                ++zeros;
            } else {
                minimumValid = std::min(minimumValid, v);
            }
        }
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(minimumValid, c.minimumValid);
        // A 640x480 frame has 307200 pixels, so one pixel is about 0.00033 percent. The 0.005
        // tolerance therefore allows about 15 pixels.
        EXPECT_NEAR(100.0 * zeros / image.pixels.size(), c.zeroPercent, 0.005);
    }
    // Quarter-pixel disparity in 8 bits is not depth in millimetres.
    EXPECT_NE(errorOf(data + "middlebury2003_cones/cones_disp2_left_gt_x4.png", true).find("8-bit"), std::string::npos);
}

TEST(ImageIo, RgbPreviewIsAnEightBitRgbPng) {
    ScratchDir dir;
    RgbImage rgb;
    rgb.width = 3;
    rgb.height = 2;
    // The 18 bytes are 3x2 pixels times 3 channels, with values 0 to 238 in steps of 14.
    for (int i = 0; i < 18; ++i) {
        rgb.rgb.push_back(static_cast<uint8_t>(i * 14));
    }
    writeRgbPng(dir / "p.png", rgb);
    tqtest::PngHeaderFacts facts;
    // The header is read from the raw bytes, not through the tool's reader. Bit depth 8 and colour
    // type 2 mean 8-bit RGB.
    ASSERT_TRUE(tqtest::readPngHeaderFacts(dir / "p.png", &facts));
    EXPECT_EQ(facts.width, 3u);
    EXPECT_EQ(facts.height, 2u);
    EXPECT_EQ(facts.bitDepth, 8);
    EXPECT_EQ(facts.colourType, 2);
    // The depth reader must not mistake it for depth.
    EXPECT_NE(errorOf(dir / "p.png", false).find("colour"), std::string::npos);
}

}  // namespace
}  // namespace tqdepth
