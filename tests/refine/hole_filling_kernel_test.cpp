// depth_api_hole_filling_filter against the per-pixel rules written out plainly, at every width from one
// pixel to past two vectors and the heights where the first and last rows matter, on synthetic and
// recorded depth; the worked cases; and the arguments it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "reference/hole_filling_reference.h"
#include "refine/depth_samples.h"

#ifdef TQ_KERNEL_LINKED_IN
#include "refine/kernels/hole_filling.h"
#else
#include "support/plugin_library.h"
#endif

namespace {

using HoleFillingFn = int (*)(uint16_t*, int, int, int);

// Returns the kernel linked into the test, or else looks it up by name in librefine.so. The
// library object is static, so it stays loaded while the returned pointer is in use. A failed
// lookup surfaces as the null that each test asserts against.
HoleFillingFn kernel() {
#ifdef TQ_KERNEL_LINKED_IN
    return &depth_api_hole_filling_filter;
#else
    static tqtest::PluginLibrary lib("librefine.so");
    return lib.symbol<HoleFillingFn>("depth_api_hole_filling_filter");
#endif
}

constexpr int kModes[] = {0, 1, 2};

// Depth where holes come alone and in runs longer than a vector, with 65535 and rows of nothing.
std::vector<uint16_t> holeyDepth(int width, int height, uint32_t seed, int holePercent) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> v(static_cast<size_t>(width) * height);
    int run = 0;
    for (uint16_t& x : v) {
        const uint32_t r = rng();
        // A run begun by an earlier hole keeps writing zeros until it is used up.
        if (run > 0) {
            --run;
            x = 0;
        } else if (static_cast<int>(r % 100) < holePercent) {
            x = 0;
            // One hole in seven starts a run of 0 to 19 more zeros.
            if (r % 7 == 0) run = static_cast<int>((r >> 8) % 20);
        } else if (r % 53 == 0) {
            x = 65535;
        } else {
            // Ordinary values lie in 1 to 65534, so 0 and 65535 come only from the hole branch and
            // the 1-in-53 branch.
            x = static_cast<uint16_t>(1 + (r >> 8) % 65534);
        }
    }
    return v;
}

// The image is taken by value so the kernel works on its own copy. A non-zero return stops the
// test before the images are compared.
void expectMatchesReference(HoleFillingFn run, std::vector<uint16_t> image, int width, int height, int mode) {
    std::vector<uint16_t> expected = image;
    tqref::holeFilling(expected, width, height, mode);
    ASSERT_EQ(run(image.data(), width, height, mode), 0);  // exactly width x height values: overruns are caught
    ASSERT_EQ(image, expected) << width << "x" << height << " mode " << mode;
}

TEST(HoleFillingKernel, MatchesTheRulesAtEveryWidthAndShortHeight) {
    HoleFillingFn run = kernel();
    ASSERT_NE(run, nullptr);
    for (int mode : kModes) {
        for (int height = 1; height <= 3; ++height) {
            for (int width = 1; width <= 17; ++width) {
                for (int holePercent : {0, 30, 80, 100}) {
                    SCOPED_TRACE(holePercent);
                    // A seed of width x 31 + height differs for each size. At 0 percent no hole
                    // appears and so no run can start; at 100 percent every pixel is a hole.
                    expectMatchesReference(run, holeyDepth(width, height, width * 31 + height, holePercent), width,
                                           height, mode);
                }
            }
        }
    }
}

TEST(HoleFillingKernel, MatchesTheRulesOnLargerAndRecordedFrames) {
    HoleFillingFn run = kernel();
    ASSERT_NE(run, nullptr);
    struct Case {
        const char* name;
        int width, height, holePercent;
    };
    // The shapes add a row far wider than two vectors, a single column and a mostly empty frame,
    // all with seed 5.
    const Case cases[] = {{"vector rows", 64, 9, 20}, {"tail of 5", 61, 7, 40}, {"wide", 1283, 5, 10},
                          {"one column", 1, 40, 50}, {"mostly holes", 35, 11, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int mode : kModes) {
            expectMatchesReference(run, holeyDepth(c.width, c.height, 5, c.holePercent), c.width, c.height, mode);
        }
    }
    // Recorded frames join the checks when they are present; with none, this loop adds nothing.
    for (const tqtest::DepthImage& frame : tqtest::recordedDepth()) {
        SCOPED_TRACE(frame.width);
        for (int mode : kModes) {
            expectMatchesReference(run, frame.pixels, frame.width, frame.height, mode);
        }
    }
}

TEST(HoleFillingKernel, WorkedCases) {
    HoleFillingFn run = kernel();
    ASSERT_NE(run, nullptr);
    // Centre hole with 1000 above, 1200 below and 900 to the left.
    const std::vector<uint16_t> cross = {5, 1000, 5, 900, 0, 5, 5, 1200, 5};
    struct Case {
        const char* name;
        std::vector<uint16_t> image;
        int width, height, mode;
        std::vector<uint16_t> expected;
    };
    // Top copies row 0's 7 down column 0. Column 1, and the hole in row 1 of the 3 x 2 image, stay
    // 0 because the pixel above is itself a hole. Nearest turns the centre 65535 into 0. Both
    // neighbour modes leave a two-row image unchanged, even though top does change a two-row
    // image.
    const Case cases[] = {
        {"top fills the column from row 0", {7, 0, 0, 0, 0, 0}, 2, 3, 0, {7, 0, 7, 0, 7, 0}},
        {"top never changes row 0", {0, 0, 0, 3, 0, 4}, 3, 2, 0, {0, 0, 0, 3, 0, 4}},
        {"farthest takes the largest", cross, 3, 3, 2, {5, 1000, 5, 900, 1200, 5, 5, 1200, 5}},
        {"nearest takes the smallest", cross, 3, 3, 1, {5, 1000, 5, 900, 900, 5, 5, 1200, 5}},
        {"nearest clears a lone 65535", {0, 0, 0, 0, 65535, 0, 0, 65535, 0}, 3, 3, 1, {0, 0, 0, 0, 0, 0, 0, 65535, 0}},
        {"nearest leaves two rows alone", {0, 9, 0, 0, 0, 4}, 3, 2, 1, {0, 9, 0, 0, 0, 4}},
        {"farthest leaves two rows alone", {0, 9, 0, 0, 0, 4}, 3, 2, 2, {0, 9, 0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> image = c.image;
        ASSERT_EQ(run(image.data(), c.width, c.height, c.mode), 0);
        EXPECT_EQ(image, c.expected);
    }
}

TEST(HoleFillingKernel, RefusesWhatIsNoImageAndUnknownModes) {
    HoleFillingFn run = kernel();
    ASSERT_NE(run, nullptr);
    std::vector<uint16_t> image = {0, 5, 0, 6};
    const std::vector<uint16_t> before = image;
    // A null image, a zero or negative side, a 65536 x 65536 size and modes outside 0 to 2 must
    // each return -1.
    EXPECT_EQ(run(nullptr, 2, 2, 0), -1);
    for (auto size : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, 2}, std::pair{2, -4}, std::pair{65536, 65536}}) {
        EXPECT_EQ(run(image.data(), size.first, size.second, 0), -1) << size.first << "x" << size.second;
    }
    for (int mode : {-1, 3, 100}) {
        EXPECT_EQ(run(image.data(), 2, 2, mode), -1) << mode;
    }
    // The image must be untouched by every refused call.
    EXPECT_EQ(image, before);
}

}  // namespace
