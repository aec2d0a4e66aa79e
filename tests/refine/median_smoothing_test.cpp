// The 3 x 3 and 5 x 5 median smoothers against windows gathered and sorted plainly, at sizes that are and
// are not multiples of the vector width, on synthetic and recorded depth; every destination pixel is
// written; worked values as literal expectations; refused arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "reference/median_smoothing_reference.h"
#include "refine/depth_samples.h"
#include "refine/spatial_kernel_access.h"

namespace {

using MedianFn = int (*)(const uint16_t*, uint16_t*, int, int);
using ReferenceFn = void (*)(const std::vector<uint16_t>&, std::vector<uint16_t>&, int, int);

struct Smoother {
    const char* name;
    MedianFn kernel;
    ReferenceFn reference;
};

std::vector<Smoother> smoothers() {
    return {{"3x3", TQ_SPATIAL_KERNEL(depth_api_medianSmooth3x3), &tqref::median3x3},
            {"5x5", TQ_SPATIAL_KERNEL(depth_api_medianSmooth5x5), &tqref::median5x5}};
}

// Few distinct values, so windows are full of ties, with zeros and values of 32768 and above.
std::vector<uint16_t> tiedDepth(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    const uint16_t values[] = {0, 0, 700, 701, 702, 32767, 32768, 40000, 65535};
    std::vector<uint16_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint16_t& v : px) v = values[rng() % 9];
    return px;
}

TEST(MedianSmoothing, EveryPixelFollowsTheWindowRules) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1, 1},  {2, 7},  {3, 3},  {4, 9},   {5, 5},   {7, 2},  {8, 8},
                          {9, 1},  {10, 4}, {12, 3}, {13, 13}, {16, 16}, {17, 5}, {23, 11},
                          {24, 9}, {31, 2}, {32, 6}, {33, 17}, {1, 12},  {100, 7},
                          // Wider than one strip or chunk of columns of the widest vectors.
                          {1100, 6}, {1543, 3}};
    for (const Smoother& s : smoothers()) {
        ASSERT_NE(s.kernel, nullptr) << s.name;
        for (const Size& size : sizes) {
            for (uint32_t seed : {1u, 2u}) {
                SCOPED_TRACE(testing::Message()
                             << s.name << " " << size.width << "x" << size.height << " seed " << seed);
                const std::vector<uint16_t> src = seed == 1 ? tqtest::syntheticDepth(size.width, size.height, 9)
                                                            : tiedDepth(size.width, size.height, 9);
                // A destination full of a value no rule produces shows any pixel left unwritten.
                std::vector<uint16_t> actual(src.size(), 12345);
                std::vector<uint16_t> expected(src.size(), 12345);
                s.reference(src, expected, size.width, size.height);
                ASSERT_EQ(s.kernel(src.data(), actual.data(), size.width, size.height), 0);
                ASSERT_EQ(actual, expected);
            }
        }
    }
}

TEST(MedianSmoothing, RecordedFramesFollowTheWindowRules) {
    const std::vector<tqtest::DepthImage> frames = tqtest::recordedDepth();
    if (frames.empty()) GTEST_SKIP() << "no recorded depth under " << TQ_DATA_DIR;
    for (const Smoother& s : smoothers()) {
        ASSERT_NE(s.kernel, nullptr) << s.name;
        // The smaller frame: the reference sorts every window afresh.
        for (const tqtest::DepthImage& frame : {frames.front()}) {
            SCOPED_TRACE(testing::Message() << s.name << " " << frame.width);
            std::vector<uint16_t> actual(frame.pixels.size(), 12345);
            std::vector<uint16_t> expected(frame.pixels.size(), 12345);
            s.reference(frame.pixels, expected, frame.width, frame.height);
            ASSERT_EQ(s.kernel(frame.pixels.data(), actual.data(), frame.width, frame.height), 0);
            EXPECT_EQ(actual, expected);
        }
    }
}

TEST(MedianSmoothing, WorkedValues) {
    const auto median3 = TQ_SPATIAL_KERNEL(depth_api_medianSmooth3x3);
    const auto median5 = TQ_SPATIAL_KERNEL(depth_api_medianSmooth5x5);
    ASSERT_NE(median3, nullptr);
    ASSERT_NE(median5, nullptr);

    // Ten columns: 0..3 and 6..9 pass unchanged, 4 and 5 take their medians. Row 1 carries a spike of
    // 40000 (above the signed range) that the median removes, and a run of zeros that outvotes 900s
    // except in the top row, whose window repeats it: 900, 900, 0 twice over 40000, 0, 0.
    const std::vector<uint16_t> src = {
        900, 900, 900, 900, 900,   900, 0, 0, 0, 900,  //
        900, 900, 900, 900, 40000, 0,   0, 0, 0, 900,  //
        900, 900, 900, 900, 900,   0,   0, 0, 0, 900,
    };
    std::vector<uint16_t> dst(src.size(), 1);
    ASSERT_EQ(median3(src.data(), dst.data(), 10, 3), 0);
    const std::vector<uint16_t> expected3 = {
        900, 900, 900, 900, 900, 900, 0, 0, 0, 900,  //
        900, 900, 900, 900, 900, 0,   0, 0, 0, 900,  //
        900, 900, 900, 900, 900, 0,   0, 0, 0, 900,
    };
    EXPECT_EQ(dst, expected3);

    // A 5 x 5 image of 100 .. 2500: its centre sees the whole image and takes the 13th value, 1300.
    std::vector<uint16_t> ramp(25);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint16_t>(100 * (i + 1));
    std::vector<uint16_t> out(25, 1);
    ASSERT_EQ(median5(ramp.data(), out.data(), 5, 5), 0);
    EXPECT_EQ(out[2 * 5 + 2], 1300);
    // Column 0 of row 2: column 0 of all rows (100, 600, 1100, 1600, 2100) and column 1 of rows 0..3
    // (200, 700, 1200, 1700): the fifth of nine is 1100.
    EXPECT_EQ(out[2 * 5 + 0], 1100);
    // Column 1 of row 2: the 15 values of columns 0..2, the eighth is 1200.
    EXPECT_EQ(out[2 * 5 + 1], 1200);
}

TEST(MedianSmoothing, RefusedArgumentsWriteNothing) {
    std::vector<uint16_t> image = tqtest::syntheticDepth(16, 16, 3);
    const std::vector<uint16_t> before = image;
    std::vector<uint16_t> dst(image.size(), 7);
    for (const Smoother& s : smoothers()) {
        ASSERT_NE(s.kernel, nullptr) << s.name;
        struct Case {
            const char* name;
            const uint16_t* src;
            uint16_t* dst;
            int width, height;
        };
        const Case cases[] = {
            {"null source", nullptr, dst.data(), 16, 16},
            {"null destination", image.data(), nullptr, 16, 16},
            {"zero width", image.data(), dst.data(), 0, 16},
            {"negative height", image.data(), dst.data(), 16, -16},
            {"pixel count above INT_MAX", image.data(), dst.data(), 65536, 65536},
            {"in place", image.data(), image.data(), 16, 16},
            {"overlapping by one pixel", image.data(), image.data() + 1, 8, 16},
            {"overlapping from below", image.data() + 3, image.data(), 8, 16},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << s.name << " " << c.name);
            EXPECT_EQ(s.kernel(c.src, c.dst, c.width, c.height), -1);
        }
    }
    EXPECT_EQ(image, before);
    EXPECT_EQ(dst, std::vector<uint16_t>(image.size(), 7));
}

}  // namespace
