// The recursive smoothing kernels against their pixel rule written out plainly, at sizes that are and
// are not multiples of the vector width and of the eight rows walked together, on synthetic and recorded
// depth; known worked values as literal expectations; refused arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "reference/recursive_smoothing_reference.h"
#include "refine/depth_samples.h"
#include "refine/spatial_kernel_access.h"

namespace {

struct Size {
    int width, height;
};
// Widths around 8 and 16 and their multiples, heights below and above the 8 rows walked together, one
// row and one column.
const Size kSizes[] = {{1, 1},  {1, 13},  {13, 1}, {2, 9},   {3, 8},   {7, 7},    {8, 8},  {9, 17},
                       {16, 5}, {17, 16}, {24, 9}, {33, 23}, {64, 16}, {101, 15}, {20, 27}};

const std::vector<uint16_t> kBandTable = {6, 25, 56, 100, 156, 225, 306};

// Each size is run under every setting below, and the kernel result must equal one round of the
// reference rule. The kernel gets magnitude 3 here, yet the reference applies only one round, so
// the single-threshold kernel is held to one round whatever the magnitude.
TEST(RecursiveSmoothing, SingleThresholdFollowsThePixelRule) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin);
    ASSERT_NE(kernel, nullptr);
    struct Setting {
        int radius;
        int horizontal;
        uint8_t vertical;
        float threshold;
    };
    // Radius 0x104 is compared against the reference with radius 4, because the reference takes
    // only the low byte of the radius. Thresholds of 0, 1e6 and 40000 and the fractional 45.9
    // probe the extremes and the rounding of the compare. One setting turns the vertical passes
    // off and one turns the horizontal passes off.
    const Setting settings[] = {{0, 1, 1, 60.0f},     {1, 1, 1, 160.0f}, {3, 1, 1, 45.9f},
                                {8, 1, 0, 80.0f},     {2, 0, 1, 30.0f},  {5, 1, 1, 0.0f},
                                {0x104, 1, 1, 70.0f}, {255, 1, 1, 1e6f}, {3, 1, 1, 40000.0f}};
    for (const Size& size : kSizes) {
        for (const Setting& s : settings) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " radius " << s.radius << " h "
                                            << s.horizontal << " v " << int(s.vertical) << " T " << s.threshold);
            // Both copies start from the same synthetic depth, so any difference comes only from
            // the kernel against the reference.
            std::vector<uint16_t> actual = tqtest::syntheticDepth(size.width, size.height, 11);
            std::vector<uint16_t> expected = actual;
            tqref::recursiveRound(expected, size.width, size.height, tqref::fixedThreshold(s.threshold),
                                  s.radius & 0xff, s.horizontal != 0, s.vertical != 0);
            // A return of 0 means the arguments were accepted. Any other value stops the test
            // before the pixels are compared.
            ASSERT_EQ(kernel(actual.data(), size.width, size.height, 3, s.radius, s.horizontal, s.vertical, 0.5f,
                             s.threshold),
                      0);
            ASSERT_EQ(actual, expected);
        }
    }
}

// The table kernel takes a band table, a shift and a band count. Its result must equal `magnitude`
// reference rounds of the band rule, so each extra round is checked.
TEST(RecursiveSmoothing, BandThresholdsFollowThePixelRuleForEveryRound) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin_lut);
    ASSERT_NE(kernel, nullptr);
    std::vector<uint16_t> manyBands(200);
    // The values cycle through 5..94, for example k=0 gives 5, k=1 gives 42 and k=3 gives 5 + 111
    // % 90 = 26. With 200 entries the table is longer than the seven or eight bands the other
    // settings use.
    for (size_t k = 0; k < manyBands.size(); ++k) manyBands[k] = static_cast<uint16_t>(5 + (k * 37) % 90);
    struct Setting {
        const char* name;
        std::vector<uint16_t> lut;
        uint8_t shift;
        int magnitude;
        uint8_t radius;
        uint8_t horizontal, vertical;
    };
    // These settings cover table entries above 32767, shifts of 0 and of 40, one band, unordered
    // tables, and eight, nine and 200 bands. Each one is run at every size.
    const Setting settings[] = {
        {"seven bands", kBandTable, 9, 1, 2, 1, 1},
        {"seven bands, three rounds", kBandTable, 8, 3, 4, 1, 1},
        {"horizontal only", {40, 80, 120}, 10, 2, 3, 1, 0},
        {"vertical only", {40, 80, 120}, 10, 2, 3, 0, 1},
        {"one band", {90}, 9, 1, 1, 1, 1},
        {"table entries above 32767", {65535, 40000, 0}, 11, 1, 2, 1, 1},
        {"shift beyond 16 bits", kBandTable, 40, 1, 2, 1, 1},
        {"more bands than compares", manyBands, 4, 2, 3, 1, 1},
        {"eight bands, out of order", {30, 5, 60, 12, 90, 20, 45, 70}, 8, 2, 2, 1, 1},
        {"nine bands", {30, 5, 60, 12, 90, 20, 45, 70, 8}, 8, 1, 3, 1, 1},
        {"shift 0", {40, 80, 120}, 0, 1, 2, 1, 1},
    };
    for (const Size& size : kSizes) {
        for (const Setting& s : settings) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " " << s.name);
            std::vector<uint16_t> actual = tqtest::syntheticDepth(size.width, size.height, 5);
            std::vector<uint16_t> expected = actual;
            for (int round = 0; round < s.magnitude; ++round) {
                tqref::recursiveRound(expected, size.width, size.height, tqref::bandThreshold(s.lut, s.shift), s.radius,
                                      s.horizontal != 0, s.vertical != 0);
            }
            // The band count is passed as a uint8_t, and 200 still fits, so the long table is
            // passed whole.
            ASSERT_EQ(kernel(actual.data(), size.width, size.height, s.lut.data(), s.shift,
                             static_cast<uint8_t>(s.lut.size()), s.magnitude, s.radius, s.horizontal, s.vertical, 0.5f),
                      0);
            ASSERT_EQ(actual, expected);
        }
    }
}

// Recorded frames are optional. Without any files the test is skipped rather than failed. Each
// frame goes through one single-threshold round and then, from the unfiltered pixels again, two
// banded rounds.
TEST(RecursiveSmoothing, RecordedFramesFollowThePixelRule) {
    const auto single = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin);
    const auto banded = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin_lut);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(banded, nullptr);
    const std::vector<tqtest::DepthImage> frames = tqtest::recordedDepth();
    if (frames.empty()) GTEST_SKIP() << "no recorded depth under " << TQ_DATA_DIR;
    for (const tqtest::DepthImage& frame : frames) {
        // Frames are told apart in failure messages only by their width.
        SCOPED_TRACE(frame.width);
        std::vector<uint16_t> actual = frame.pixels;
        std::vector<uint16_t> expected = frame.pixels;
        tqref::recursiveRound(expected, frame.width, frame.height, tqref::fixedThreshold(20.0f), 3, true, true);
        ASSERT_EQ(single(actual.data(), frame.width, frame.height, 1, 3, 1, 1, 0.5f, 20.0f), 0);
        EXPECT_EQ(actual, expected);

        // Both copies go back to the recorded pixels, so the banded kernel starts from the
        // unfiltered frame and not from the single-threshold result.
        actual = frame.pixels;
        expected = frame.pixels;
        for (int round = 0; round < 2; ++round) {
            tqref::recursiveRound(expected, frame.width, frame.height, tqref::bandThreshold(kBandTable, 9), 2, true,
                                  true);
        }
        ASSERT_EQ(banded(actual.data(), frame.width, frame.height, kBandTable.data(), 9, 7, 2, 2, 1, 1, 0.5f), 0);
        EXPECT_EQ(actual, expected);
    }
}

// Runs the single-threshold kernel with the horizontal passes only over `rows` copies of `row`; returns
// the first row of the result and checks that every row came out the same.
std::vector<uint16_t> horizontalOnly(std::vector<uint16_t> row, int rows, int radius, float threshold) {
    // The call uses magnitude 1, horizontal passes on and vertical passes off. Each row is then
    // filtered on its own, so identical input rows must give identical output rows, whether they
    // fall inside or across a group of eight.
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin);
    const int width = static_cast<int>(row.size());
    std::vector<uint16_t> image;
    for (int y = 0; y < rows; ++y) image.insert(image.end(), row.begin(), row.end());
    EXPECT_EQ(kernel(image.data(), width, rows, 1, radius, 1, 0, 0.5f, threshold), 0);
    // Every later row is compared with row 0. A mismatch names the row, which shows where rows
    // walked together diverge.
    for (int y = 1; y < rows; ++y) {
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + width, image.begin() + static_cast<size_t>(y) * width))
            << "row " << y;
    }
    return std::vector<uint16_t>(image.begin(), image.begin() + width);
}

TEST(RecursiveSmoothing, WorkedValues) {
    ASSERT_NE(TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin), nullptr);
    struct Case {
        const char* name;
        std::vector<uint16_t> row;
        int radius;
        float threshold;
        std::vector<uint16_t> expected;
    };
    // Every expectation is a literal. In the 40000 case the middle pixel comes out as 100, the way
    // a 0 between two 100s would be filled. In the edge case, differences of 100 against T 99
    // leave the row as it was.
    const Case cases[] = {
        // Forward fills two of the three holes, the third stays 0 and is filled on the way back.
        {"holes filled from both sides", {100, 0, 0, 0, 100}, 3, 1000.0f, {100, 100, 100, 100, 100}},
        {"radius 1 fills nothing but smooths", {100, 0, 100, 104, 0}, 1, 1000.0f, {100, 0, 101, 102, 0}},
        {"difference equal to T is smoothed", {1000, 1010}, 2, 10.9f, {1005, 1010}},
        {"40000 is a hole", {100, 40000, 100}, 2, 1000.0f, {100, 100, 100}},
        {"a jump above T is an edge", {1000, 1100, 1000}, 0, 99.0f, {1000, 1100, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows 1, 8 and 11 give one row alone, exactly one group of eight and a group plus a
        // remainder of three. Each must give the same first row.
        for (int rows : {1, 8, 11}) {
            SCOPED_TRACE(rows);
            EXPECT_EQ(horizontalOnly(c.row, rows, c.radius, c.threshold), c.expected);
        }
    }
}

// Only the vertical passes run, with radius 0, over two rows whose difference is exactly 10.
// Widths 1, 8 and 13 give a single column, exactly eight columns and eight plus a remainder.
TEST(RecursiveSmoothing, VerticalPassesNeedADifferenceBelowT) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin);
    ASSERT_NE(kernel, nullptr);
    for (int width : {1, 8, 13}) {
        SCOPED_TRACE(width);
        std::vector<uint16_t> image(static_cast<size_t>(width), 1000);
        image.insert(image.end(), static_cast<size_t>(width), 1010);
        const std::vector<uint16_t> before = image;
        // T 10 leaves the image as it was, so a difference equal to T is not smoothed vertically.
        ASSERT_EQ(kernel(image.data(), width, 2, 1, 0, 0, 1, 0.5f, 10.0f), 0);
        EXPECT_EQ(image, before);
        // The second call runs on the image the first call left unchanged, so it starts from the
        // same two rows.
        ASSERT_EQ(kernel(image.data(), width, 2, 1, 0, 0, 1, 0.5f, 11.0f), 0);
        // Down: 1010 -> 1005; up: 1000 against 1005 -> 1002.
        EXPECT_EQ(image.front(), 1002);
        EXPECT_EQ(image.back(), 1005);
    }
}

// Alpha values of 0.2 and 0.9 must give identical output. The second check proves the output
// changed at all, so the equality is not trivial.
TEST(RecursiveSmoothing, AlphaIsCheckedButNeverWeighs) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin);
    ASSERT_NE(kernel, nullptr);
    const std::vector<uint16_t> input = tqtest::syntheticDepth(40, 16, 3);
    std::vector<uint16_t> low = input;
    std::vector<uint16_t> high = input;
    ASSERT_EQ(kernel(low.data(), 40, 16, 1, 2, 1, 1, 0.2f, 100.0f), 0);
    ASSERT_EQ(kernel(high.data(), 40, 16, 1, 2, 1, 1, 0.9f, 100.0f), 0);
    EXPECT_EQ(low, high);
    EXPECT_NE(low, input);
}

// Magnitudes 1 and 5 must give the same image from the same input.
TEST(RecursiveSmoothing, OneRoundWhateverTheMagnitudeWithASingleThreshold) {
    const auto kernel = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin);
    ASSERT_NE(kernel, nullptr);
    std::vector<uint16_t> once = tqtest::syntheticDepth(24, 9, 8);
    std::vector<uint16_t> fiveTimes = once;
    ASSERT_EQ(kernel(once.data(), 24, 9, 1, 2, 1, 1, 0.5f, 80.0f), 0);
    ASSERT_EQ(kernel(fiveTimes.data(), 24, 9, 5, 2, 1, 1, 0.5f, 80.0f), 0);
    EXPECT_EQ(once, fiveTimes);
}

// The lut2 and lut3 variants share the table kernel's signature and must match its output. The
// general kernel takes one more argument, a threshold, and must also match when given a table.
TEST(RecursiveSmoothing, VariantsAgreeWithTheTableKernel) {
    using TableFn = decltype(&depth_api_spatial_filter_origin_lut);
    const TableFn table = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin_lut);
    const TableFn variants[] = {TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin_lut2),
                                TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin_lut3)};
    const auto general = TQ_SPATIAL_KERNEL(depth_api_spatial_filter);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(general, nullptr);
    for (const Size& size : {Size{19, 21}, Size{64, 8}}) {
        const std::vector<uint16_t> input = tqtest::syntheticDepth(size.width, size.height, 21);
        std::vector<uint16_t> expected = input;
        ASSERT_EQ(table(expected.data(), size.width, size.height, kBandTable.data(), 9, 7, 2, 3, 1, 1, 0.5f), 0);
        for (TableFn variant : variants) {
            // Each variant is checked for null just before use, so a missing variant fails on its
            // own.
            ASSERT_NE(variant, nullptr);
            std::vector<uint16_t> actual = input;
            ASSERT_EQ(variant(actual.data(), size.width, size.height, kBandTable.data(), 9, 7, 2, 3, 1, 1, 0.5f), 0);
            EXPECT_EQ(actual, expected);
        }
        std::vector<uint16_t> actual = input;
        ASSERT_EQ(general(actual.data(), size.width, size.height, kBandTable.data(), 9, 7, 2, 3, 1, 1, 0.5f, 1.0f), 0);
        EXPECT_EQ(actual, expected);

        // Without a table: `magnitude` rounds of the single threshold.
        actual = input;
        expected = input;
        for (int round = 0; round < 3; ++round) {
            tqref::recursiveRound(expected, size.width, size.height, tqref::fixedThreshold(70.5f), 2, true, true);
        }
        // A null table with a count of 0 selects the single-threshold path. Unlike the
        // single-threshold kernel, this path applies all three rounds.
        ASSERT_EQ(general(actual.data(), size.width, size.height, nullptr, 0, 0, 3, 2, 1, 1, 0.5f, 70.5f), 0);
        EXPECT_EQ(actual, expected);
    }
}

// Every case must be refused with -1 by all four entry points. The same buffer is reused
// throughout and compared with the input at the end, so a refused call that wrote anything would
// show up there.
TEST(RecursiveSmoothing, RefusedArgumentsLeaveTheImageUntouched) {
    const auto single = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin);
    const auto banded = TQ_SPATIAL_KERNEL(depth_api_spatial_filter_origin_lut);
    const auto general = TQ_SPATIAL_KERNEL(depth_api_spatial_filter);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(banded, nullptr);
    ASSERT_NE(general, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        bool nullImage;
        int width, height, magnitude;
        uint8_t horizontal, vertical;
        float alpha;
    };
    // 65536 x 65536 is 2^32 pixels, above INT_MAX, while the buffer holds only 64. The refusal has
    // to come before any pixel is touched.
    const Case cases[] = {
        {"null image", true, 8, 8, 1, 1, 1, 0.5f},
        {"zero width", false, 0, 8, 1, 1, 1, 0.5f},
        {"negative height", false, 8, -8, 1, 1, 1, 0.5f},
        {"pixel count above INT_MAX", false, 65536, 65536, 1, 1, 1, 0.5f},
        {"zero magnitude", false, 8, 8, 0, 1, 1, 0.5f},
        {"alpha above 1", false, 8, 8, 1, 1, 1, 1.5f},
        {"negative alpha", false, 8, 8, 1, 1, 1, -0.1f},
        {"NaN alpha", false, 8, 8, 1, 1, 1, nan},
        {"no direction", false, 8, 8, 1, 0, 0, 0.5f},
    };
    const std::vector<uint16_t> input = tqtest::syntheticDepth(8, 8, 4);
    std::vector<uint16_t> image = input;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The null-image case passes a null pointer but the usual sizes, so the null check alone
        // must refuse it.
        uint16_t* data = c.nullImage ? nullptr : image.data();
        const int w = c.width, h = c.height, m = c.magnitude;
        EXPECT_EQ(single(data, w, h, m, 2, c.horizontal, c.vertical, c.alpha, 10.0f), -1);
        EXPECT_EQ(banded(data, w, h, kBandTable.data(), 9, 7, m, 2, c.horizontal, c.vertical, c.alpha), -1);
        EXPECT_EQ(general(data, w, h, kBandTable.data(), 9, 7, m, 2, c.horizontal, c.vertical, c.alpha, 10.0f), -1);
        EXPECT_EQ(general(data, w, h, nullptr, 9, 0, m, 2, c.horizontal, c.vertical, c.alpha, 10.0f), -1);
    }
    // Negative thresholds, even -0.0001, and NaN are refused by both kernels that take a
    // threshold.
    for (float threshold : {-1.0f, -0.0001f, nan}) {
        SCOPED_TRACE(threshold);
        EXPECT_EQ(single(image.data(), 8, 8, 1, 2, 1, 1, 0.5f, threshold), -1);
        EXPECT_EQ(general(image.data(), 8, 8, nullptr, 9, 0, 1, 2, 1, 1, 0.5f, threshold), -1);
    }
    // A null table with a nonzero count is refused. The table kernel also refuses a real table
    // with a count of 0, although the general kernel accepts a null table with a count of 0.
    EXPECT_EQ(banded(image.data(), 8, 8, nullptr, 9, 7, 1, 2, 1, 1, 0.5f), -1);
    EXPECT_EQ(general(image.data(), 8, 8, nullptr, 9, 7, 1, 2, 1, 1, 0.5f, 10.0f), -1);
    EXPECT_EQ(banded(image.data(), 8, 8, kBandTable.data(), 9, 0, 1, 2, 1, 1, 0.5f), -1);
    EXPECT_EQ(image, input);
}

// INT_MIN has no positive counterpart in int, and the expectation is INT_MAX for it. Every other
// value maps to its plain absolute value.
TEST(RecursiveSmoothing, FastAbs) {
    const auto kernel = TQ_SPATIAL_KERNEL(fast_abs);
    ASSERT_NE(kernel, nullptr);
    const int cases[][2] = {{0, 0}, {5, 5}, {-5, 5}, {INT_MAX, INT_MAX}, {-INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    for (const auto& c : cases) EXPECT_EQ(kernel(c[0]), c[1]) << c[0];
}

}  // namespace
