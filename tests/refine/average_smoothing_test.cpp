// depth_api_average_filter against its loops written out plainly, at sizes that are and are not multiples
// of the vector width, with and without a band table, on synthetic and recorded depth; known worked values
// as literal expectations; refused arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "reference/average_smoothing_reference.h"
#include "refine/depth_samples.h"
#include "refine/spatial_kernel_access.h"

namespace {

// Seven bands, passed with shift 9 and, where the size is given by hand, a size of 7; the same
// table serves the synthetic, recorded and refused-argument cases.
const std::vector<uint16_t> kBandTable = {6, 25, 56, 100, 156, 225, 306};

TEST(AverageSmoothing, FollowsTheWindowRule) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_average_filter);
    ASSERT_NE(kernel, nullptr);
    struct Size {
        int width, height;
    };
    // Widths of 1, 5, 7, 9, 17, 33 and 70 reach both the vector loop and its leftover columns, and
    // the 1 x 12 and 12 x 1 shapes give the window a single column or row.
    const Size sizes[] = {{1, 1}, {1, 12}, {12, 1},  {5, 5},   {7, 9},   {8, 8},
                          {9, 7}, {16, 3}, {17, 16}, {24, 11}, {33, 20}, {70, 13}};
    std::vector<uint16_t> manyBands(150);
    // 150 entries of k * 3 (0..447), still small enough to pass as the uint8_t table size.
    for (size_t k = 0; k < manyBands.size(); ++k) manyBands[k] = static_cast<uint16_t>(k * 3);
    struct Setting {
        const char* name;
        int radius, magnitude;
        std::vector<uint16_t> lut;
        int shift;
        int threshold;
    };
    // Radius -1 is accepted here but -2 is refused in the last test, and 255 is the largest radius
    // accepted, so radius 19 is a legal value.
    const Setting settings[] = {
        {"radius 5", 5, 1, {}, 0, 160},
        {"radius 3, three rounds", 3, 3, {}, 0, 40},
        {"radius 7", 7, 2, {}, 0, 60},
        {"radius 4 is a 5 x 5 window", 4, 1, {}, 0, 60},
        {"radius 1 and 0 change nothing", 1, 1, {}, 0, 60},
        {"radius -1", -1, 1, {}, 0, 60},
        {"zero threshold", 5, 1, {}, 0, 0},
        {"threshold above 65535", 5, 1, {}, 0, 100000},
        {"radius 9, beyond the vector path", 9, 1, {}, 0, 80},
        {"radius 19", 19, 1, {}, 0, 80},
        {"seven bands", 5, 2, kBandTable, 9, 160},
        {"shift beyond 16 bits", 5, 1, kBandTable, 30, 160},
        {"many bands", 3, 1, manyBands, 4, 0},
    };
    for (const Size& size : sizes) {
        for (const Setting& s : settings) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " " << s.name);
            // A fixed seed, so a failing size and setting gives the same image on every run.
            std::vector<uint16_t> actual = tqtest::syntheticDepth(size.width, size.height, 17);
            std::vector<uint16_t> expected = actual;
            tqref::averageFilter(expected, s.radius, size.width, size.height, s.magnitude, s.lut, s.shift, s.threshold);
            // An empty table goes in as a null pointer with size 0; the shift and size are cut to
            // uint8_t as the kernel takes them, and 0 is the kernel's success code.
            ASSERT_EQ(kernel(actual.data(), s.radius, size.width, size.height, s.magnitude,
                             s.lut.empty() ? nullptr : s.lut.data(), static_cast<uint8_t>(s.shift),
                             static_cast<uint8_t>(s.lut.size()), s.threshold),
                      0);
            ASSERT_EQ(actual, expected);
        }
    }
}

TEST(AverageSmoothing, RecordedFramesFollowTheWindowRule) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_average_filter);
    ASSERT_NE(kernel, nullptr);
    const std::vector<tqtest::DepthImage> frames = tqtest::recordedDepth();
    // Recorded frames are optional; without them under TQ_DATA_DIR the test is skipped, not
    // failed.
    if (frames.empty()) GTEST_SKIP() << "no recorded depth under " << TQ_DATA_DIR;
    for (const tqtest::DepthImage& frame : frames) {
        SCOPED_TRACE(frame.width);
        std::vector<uint16_t> actual = frame.pixels;
        std::vector<uint16_t> expected = frame.pixels;
        // Radius 5, two rounds, the seven-band table at shift 9 and threshold 0, the same setting
        // for every recorded frame.
        tqref::averageFilter(expected, 5, frame.width, frame.height, 2, kBandTable, 9, 0);
        ASSERT_EQ(kernel(actual.data(), 5, frame.width, frame.height, 2, kBandTable.data(), 9, 7, 0), 0);
        EXPECT_EQ(actual, expected);
    }
}

TEST(AverageSmoothing, WorkedValues) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_average_filter);
    ASSERT_NE(kernel, nullptr);
    // A flat patch of 1000 with one pixel 1200, threshold 160: nothing within 160 of the 1200 but itself,
    // and the 1000s ignore it.
    std::vector<uint16_t> patch(9 * 9, 1000);
    patch[4 * 9 + 4] = 1200;
    std::vector<uint16_t> expected = patch;
    // Radius 3 on a 9 x 9 patch, so the 1200 at (4, 4) has a full window around it.
    ASSERT_EQ(kernel(patch.data(), 3, 9, 9, 1, nullptr, 0, 0, 160), 0);
    EXPECT_EQ(patch, expected);

    // A zero centre stays zero although every neighbour is valid; its neighbours ignore it.
    std::vector<uint16_t> hole(9 * 9, 1000);
    hole[4 * 9 + 4] = 0;
    expected = hole;
    ASSERT_EQ(kernel(hole.data(), 3, 9, 9, 1, nullptr, 0, 0, 160), 0);
    EXPECT_EQ(hole, expected);

    // 3 x 3 windows along a ramp 1000, 1030, 1060 with threshold 40: the centre takes the mean of itself
    // and its two horizontal neighbours in the same row and those of the rows around it.
    std::vector<uint16_t> ramp = {1000, 1030, 1060, 1000, 1030, 1060, 1000, 1030, 1060};
    // Every pixel is 30 from the centre, within 40, so the centre takes (3 * 1000 + 3 * 1030 + 3 *
    // 1060) / 9 = 9270 / 9 = 1030.
    ASSERT_EQ(kernel(ramp.data(), 3, 3, 3, 1, nullptr, 0, 0, 40), 0);
    EXPECT_EQ(ramp[4], 1030);
    ramp = {1000, 1030, 1080, 1000, 1030, 1080, 1000, 1030, 1080};
    ASSERT_EQ(kernel(ramp.data(), 3, 3, 3, 1, nullptr, 0, 0, 40), 0);
    EXPECT_EQ(ramp[4], 1015);  // (3 * 1000 + 3 * 1030) / 6; the 1080s are 50 away
}

TEST(AverageSmoothing, NothingToDoLeavesTheImageAlone) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_average_filter);
    ASSERT_NE(kernel, nullptr);
    const std::vector<uint16_t> input = tqtest::syntheticDepth(10, 6, 2);
    struct Case {
        const char* name;
        int radius, magnitude;
    };
    // These cases must return 0 rather than -1: doing nothing is a success, unlike the refusals
    // below.
    const Case cases[] = {{"no rounds", 5, 0},
                          {"negative rounds", 5, -3},
                          {"window taller than the image", 6, 1},
                          {"window as tall as the image", 13, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> image = input;
        // A threshold of 1000 would let most of the window in, so an unchanged image shows the
        // window was never applied.
        EXPECT_EQ(kernel(image.data(), c.radius, 10, 6, c.magnitude, nullptr, 0, 0, 1000), 0);
        EXPECT_EQ(image, input);
    }
}

TEST(AverageSmoothing, RefusedArgumentsLeaveTheImageUntouched) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_average_filter);
    ASSERT_NE(kernel, nullptr);
    const std::vector<uint16_t> input = tqtest::syntheticDepth(10, 10, 2);
    std::vector<uint16_t> image = input;
    struct Case {
        const char* name;
        bool nullImage;
        int radius, width, height, threshold;
        bool nullTable;
        uint8_t lutSize;
    };
    // 65536 x 65536 is 2^32 pixels, beyond INT_MAX, although each side alone passes; the last case
    // gives a table size of 7 with a null table.
    const Case cases[] = {
        {"null image", true, 3, 10, 10, 100, false, 0},
        {"zero width", false, 3, 0, 10, 100, false, 0},
        {"negative height", false, 3, 10, -1, 100, false, 0},
        {"pixel count above INT_MAX", false, 3, 65536, 65536, 100, false, 0},
        {"radius below -1", false, -2, 10, 10, 100, false, 0},
        {"radius above 255", false, 256, 10, 10, 100, false, 0},
        {"negative threshold", false, 3, 10, 10, -1, false, 0},
        {"table size without a table", false, 3, 10, 10, 100, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case shares one image, so the single comparison after the loop shows that no
        // refused call wrote to it.
        EXPECT_EQ(kernel(c.nullImage ? nullptr : image.data(), c.radius, c.width, c.height, 1,
                         c.nullTable ? nullptr : kBandTable.data(), 9, c.lutSize, c.threshold),
                  -1);
    }
    EXPECT_EQ(image, input);
}

}  // namespace
