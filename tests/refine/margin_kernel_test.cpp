// The margin kernels against the plain rules: worked rows and chamfer values, argument checks, and depth
// with invalid borders (synthetic and recorded) over a table of sizes and strip settings, including
// settings that reach beyond the image, which must never write outside it (the sanitizer build and
// exactly-sized buffers prove it).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "refine/bordered_depth.h"
#include "refine/depth_samples.h"
#include "reference/margin_reference.h"

#ifdef TQ_KERNEL_LINKED_IN
#include "refine/kernels/margin.h"
#else
#include "support/plugin_library.h"
#endif

namespace {

using HorizontalFn = int (*)(uint16_t*, int, int, int, int);
using MarginFn = int (*)(uint16_t*, int, int, int, int, int, int);
using ChamferInitFn = int (*)(uint16_t*, int, int, int, int, int, int);
using ChamferFn = int (*)(uint16_t*, int, int, int, int, int, const uint16_t*);

struct Kernels {
    HorizontalFn horizontal;
    MarginFn margin;
    ChamferInitFn chamferInit;
    ChamferFn chamfer;
};

const Kernels& kernels() {
#ifdef TQ_KERNEL_LINKED_IN
    static const Kernels k{&depth_api_horizontal_margin_filter, &depth_api_margin_filter,
                           &depth_api_init_margin_chamfer, &depth_api_margin_filter_with_chamfer};
#else
    static tqtest::PluginLibrary lib("librefine.so");
    static const Kernels k{lib.symbol<HorizontalFn>("depth_api_horizontal_margin_filter"),
                           lib.symbol<MarginFn>("depth_api_margin_filter"),
                           lib.symbol<ChamferInitFn>("depth_api_init_margin_chamfer"),
                           lib.symbol<ChamferFn>("depth_api_margin_filter_with_chamfer")};
#endif
    return k;
}

class MarginKernel : public ::testing::Test {
protected:
    void SetUp() override {
        const Kernels& k = kernels();
        ASSERT_TRUE(k.horizontal && k.margin && k.chamferInit && k.chamfer);
    }
    const Kernels& k = kernels();
};

using tqtest::borderedDepth;

struct StripCase {
    const char* name;
    int width, height;
    int marginX, marginY, limitX, limitY;
};

// Sizes at and off the vector width, and settings inside, at and beyond the image.
const StripCase kStripCases[] = {
    {"one pixel", 1, 1, 1, 1, 2, 2},
    {"below one vector", 7, 3, 2, 1, 4, 2},
    {"one vector", 8, 8, 2, 2, 5, 4},
    {"vector and tail", 19, 5, 3, 2, 9, 3},
    {"odd frame", 33, 9, 4, 3, 12, 5},
    {"wider strips", 64, 40, 6, 6, 20, 12},
    {"typical", 200, 120, 6, 6, 70, 30},
    {"margins 0", 40, 20, 0, 0, 10, 10},
    {"negative margins", 40, 20, -3, -2, 5, 4},
    {"negative limits", 40, 20, -9, -9, -5, -5},
    {"limits beyond the image", 19, 9, 6, 6, 100, 1600},
    {"margins beyond the image", 19, 9, 50, 40, 60, 50},
    {"limits at the int end", 21, 11, 5, 7, INT_MAX, INT_MAX},
    {"margins at the int end", 21, 11, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    {"limits at the int start", 21, 11, INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1},
    {"one column", 1, 30, 1, 4, 1, 8},
    {"one row", 70, 1, 5, 1, 30, 1},
};

TEST_F(MarginKernel, StripFiltersFollowTheRulesAtEverySize) {
    for (const StripCase& c : kStripCases) {
        SCOPED_TRACE(c.name);
        for (uint32_t seed : {1u, 2u, 3u}) {
            const std::vector<uint16_t> img = borderedDepth(c.width, c.height, seed, std::max(1, c.width / 4));
            std::vector<uint16_t> want = img;
            tqref::marginFilter(want, c.width, c.height, c.marginX, 0, c.limitX, 0);
            std::vector<uint16_t> got = img;
            ASSERT_EQ(k.horizontal(got.data(), c.width, c.height, c.marginX, c.limitX), 0);
            EXPECT_EQ(got, want) << "rows only, seed " << seed;

            want = img;
            tqref::marginFilter(want, c.width, c.height, c.marginX, c.marginY, c.limitX, c.limitY);
            got = img;
            ASSERT_EQ(k.margin(got.data(), c.width, c.height, c.marginX, c.marginY, c.limitX, c.limitY), 0);
            EXPECT_EQ(got, want) << "rows and columns, seed " << seed;
        }
    }
}

TEST_F(MarginKernel, ChamferFilterFollowsTheRulesAtEverySize) {
    for (const StripCase& c : kStripCases) {
        SCOPED_TRACE(c.name);
        // A table of the corner rule, and one of random widths up to the largest an entry holds.
        std::vector<uint16_t> tables[2] = {tqref::chamferTable(c.width, c.height, c.width / 8, 2, c.width / 6, 0),
                                           std::vector<uint16_t>(2 * static_cast<size_t>(c.height))};
        std::mt19937 rng(5);
        for (uint16_t& w : tables[1]) w = static_cast<uint16_t>(rng() % 4 == 0 ? 65535 : rng() % (c.width + 2));
        for (const std::vector<uint16_t>& table : tables) {
            const std::vector<uint16_t> img = borderedDepth(c.width, c.height, 9, std::max(1, c.width / 4));
            std::vector<uint16_t> want = img;
            tqref::marginFilter(want, c.width, c.height, 0, c.marginY, c.limitX, c.limitY, &table);
            std::vector<uint16_t> got = img;
            ASSERT_EQ(k.chamfer(got.data(), c.width, c.height, c.marginY, c.limitX, c.limitY, table.data()), 0);
            EXPECT_EQ(got, want);
        }
    }
}

TEST_F(MarginKernel, RecordedDepthWithItsOwnBorder) {
    const std::vector<tqtest::DepthImage> frames = tqtest::recordedDepth();
    if (frames.empty()) GTEST_SKIP() << "no recorded depth in " << TQ_DATA_DIR;
    for (const tqtest::DepthImage& f : frames) {
        SCOPED_TRACE(f.width);
        std::vector<uint16_t> want = f.pixels;
        tqref::marginFilter(want, f.width, f.height, 6, 6, 70, 30);
        std::vector<uint16_t> got = f.pixels;
        ASSERT_EQ(k.margin(got.data(), f.width, f.height, 6, 6, 70, 30), 0);
        EXPECT_EQ(got, want);
        EXPECT_NE(got, f.pixels) << "the recorded border must leave a strip to clear";

        const std::vector<uint16_t> table = tqref::chamferTable(f.width, f.height, 80, 6, 80, 0);
        want = f.pixels;
        tqref::marginFilter(want, f.width, f.height, 0, 0, 120, 120, &table);
        got = f.pixels;
        ASSERT_EQ(k.chamfer(got.data(), f.width, f.height, 0, 120, 120, table.data()), 0);
        EXPECT_EQ(got, want);
    }
}

TEST_F(MarginKernel, WorkedRows) {
    // Row 0, 0, 0, 500, 510, 520, ... with margin_x 2.
    std::vector<uint16_t> row(12, 0);
    for (int x = 3; x < 12; ++x) row[x] = static_cast<uint16_t>(500 + 10 * (x - 3));
    std::vector<uint16_t> got = row;
    ASSERT_EQ(k.horizontal(got.data(), 12, 1, 2, 5), 0);
    std::vector<uint16_t> want = row;
    want[3] = want[4] = 0;  // left strip; the right end has no invalid run, which limit 5 also clears
    want[10] = want[11] = 0;
    EXPECT_EQ(got, want);
    got = row;
    ASSERT_EQ(k.horizontal(got.data(), 12, 1, 2, 3), 0);
    EXPECT_EQ(got[3], 500) << "limit_x 3: three invalid pixels are too many on the left";
    EXPECT_EQ(got[4], 510);

    // An all-zero row and column are left alone, and the other rows and columns still get their strips.
    std::vector<uint16_t> img(6 * 5, 100);
    for (int x = 0; x < 6; ++x) img[2 * 6 + x] = 0;
    for (int y = 0; y < 5; ++y) img[y * 6 + 4] = 0;
    got = img;
    ASSERT_EQ(k.margin(got.data(), 6, 5, 1, 1, 2, 2), 0);
    want = img;
    tqref::marginFilter(want, 6, 5, 1, 1, 2, 2);
    EXPECT_EQ(got, want);
    EXPECT_EQ(got[0], 0);

    // margin_x 8 over limit_x 6 is refused and changes nothing.
    got = row;
    EXPECT_EQ(k.horizontal(got.data(), 12, 1, 8, 6), -2);
    EXPECT_EQ(got, row);
    EXPECT_EQ(k.margin(got.data(), 12, 1, 8, 0, 6, 1), -2);
    EXPECT_EQ(got, row);

    // Column with y_first 1, margin_y 3, limit_y 3: rows 1 and 2 are cleared, row 3 is not (rows 6 and 7
    // are the bottom strip: the last valid row lies within limit_y of the bottom).
    std::vector<uint16_t> column = {0, 700, 710, 720, 730, 740, 750, 760, 770, 0, 0, 0};
    got = column;
    ASSERT_EQ(k.margin(got.data(), 1, 12, 0, 3, 0, 3), 0);
    EXPECT_EQ(got, (std::vector<uint16_t>{0, 0, 0, 720, 730, 740, 750, 760, 770, 0, 0, 0}));
}

TEST_F(MarginKernel, ColumnEndsComeFromTheImageBeforeAnyClearing) {
    // Rows 1..9 start at column 3, too far in for their left strip. Row 0 holds columns 2 and 3 only, and
    // its own left strip clears them. Column 3 still starts at row 0, so its top strip is rows 0..2; taken
    // after the row strips it would be rows 1..3.
    const int w = 10;
    const int h = 10;
    std::vector<uint16_t> img(w * h, 900);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 3; ++x) img[y * w + x] = 0;
    }
    for (int x = 4; x < w; ++x) img[x] = 0;
    img[2] = 900;
    std::vector<uint16_t> got = img;
    ASSERT_EQ(k.margin(got.data(), w, h, 2, 3, 3, 4), 0);
    std::vector<uint16_t> want = img;
    tqref::marginFilter(want, w, h, 2, 3, 3, 4);
    EXPECT_EQ(got, want);
    EXPECT_EQ(got[2 * w + 3], 0);
    EXPECT_EQ(got[3 * w + 3], 900) << "row 3 of column 3 lies outside its top strip";
}

TEST_F(MarginKernel, ArgumentsAreCheckedInOrder) {
    std::vector<uint16_t> img(4 * 3, 50);
    const std::vector<uint16_t> table(2 * 3, 1);
    // height <= 0 returns 0 before anything is looked at.
    EXPECT_EQ(k.horizontal(nullptr, 4, 0, 9, 1), 0);
    EXPECT_EQ(k.margin(nullptr, 4, -1, 9, 9, 1, 1), 0);
    EXPECT_EQ(k.chamferInit(nullptr, 4, 0, 1, 1, 1, 1), 0);
    EXPECT_EQ(k.chamfer(nullptr, 4, 0, 9, 1, 1, nullptr), 0);
    // Null data, then margins over limits, then the table.
    EXPECT_EQ(k.horizontal(nullptr, 4, 3, 9, 1), -1);
    EXPECT_EQ(k.margin(nullptr, 4, 3, 9, 9, 1, 1), -1);
    EXPECT_EQ(k.margin(img.data(), 4, 3, 1, 5, 1, 4), -2);
    EXPECT_EQ(k.chamferInit(nullptr, 4, 3, 1, 1, 1, 1), -1);
    EXPECT_EQ(k.chamfer(nullptr, 4, 3, 9, 1, 1, nullptr), -1);
    EXPECT_EQ(k.chamfer(img.data(), 4, 3, 9, 1, 1, nullptr), -2);
    EXPECT_EQ(k.chamfer(img.data(), 4, 3, 1, 1, 1, nullptr), -3);
    EXPECT_EQ(img, std::vector<uint16_t>(4 * 3, 50));
    // A width of 0 or below has no pixels to touch.
    EXPECT_EQ(k.margin(img.data(), 0, 3, 1, 1, 2, 2), 0);
    EXPECT_EQ(k.chamfer(img.data(), -4, 3, 1, 2, 2, table.data()), 0);
}

TEST_F(MarginKernel, ChamferWorkedValues) {
    std::vector<uint16_t> table(2 * 800);
    ASSERT_EQ(k.chamferInit(table.data(), 1280, 800, 80, 6, 80, 640), 0);
    // c = 409600 - 160000 = 249600, s0 = 499: the top row gets 86 on both sides. The circle is centred on
    // row 400, so row 799 pairs with row 1 (s = 500, 85); row 0 is the only one at s0.
    EXPECT_EQ(table[0], 86);
    EXPECT_EQ(table[1], 86);
    EXPECT_EQ(table[2 * 1], 85);
    EXPECT_EQ(table[2 * 799], 85);
    EXPECT_EQ(table[2 * 799 + 1], 85);
    for (int y = 0; y < 800; ++y) {
        const int64_t s = tqref::wholeRoot(static_cast<int64_t>(y) * (800 - y) + 249600);
        if (s >= 579) {
            ASSERT_EQ(table[2 * y], 6) << y;
            ASSERT_EQ(table[2 * y + 1], 6) << y;
        }
    }
    EXPECT_EQ(table[800], 6) << "the middle row keeps the margin";
    EXPECT_EQ(table, tqref::chamferTable(1280, 800, 80, 6, 80, 640));

    // radius 0 on 640 x 400 is radius 320.
    std::vector<uint16_t> implied(2 * 400);
    std::vector<uint16_t> explicitRadius(2 * 400);
    ASSERT_EQ(k.chamferInit(implied.data(), 640, 400, 40, 3, 40, 0), 0);
    ASSERT_EQ(k.chamferInit(explicitRadius.data(), 640, 400, 40, 3, 40, 320), 0);
    EXPECT_EQ(implied, explicitRadius);
    EXPECT_EQ(implied[0], 43);
}

TEST_F(MarginKernel, ChamferTablesAtTheEndsOfTheirRanges) {
    struct Case {
        const char* name;
        int width, height, left, margin, right, radius;
    };
    const Case cases[] = {
        {"right 0 takes left", 64, 40, 9, 2, 0, 30},
        {"different sides", 64, 40, 9, 2, 3, 30},
        {"radius above 46340", 100, 300, 50, 4, 60, 50000},
        {"radius at the int end", 10, 7, 3, 1, 3, INT_MAX},
        {"radius below half the height", 30, 100, 20, 3, 20, 10},
        {"negative radius", 30, 100, 20, 3, 20, -70},
        {"negative margin", 30, 20, 5, -9, 5, 15},
        {"widths beyond an entry", 30, 20, INT_MAX, INT_MAX, INT_MAX, 15},
        {"negative sides", 30, 20, -5, 4, -6, 15},
        {"one row", 8, 1, 4, 1, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> table(2 * static_cast<size_t>(c.height), 0xdead);
        ASSERT_EQ(k.chamferInit(table.data(), c.width, c.height, c.left, c.margin, c.right, c.radius), 0);
        EXPECT_EQ(table, tqref::chamferTable(c.width, c.height, c.left, c.margin, c.right, c.radius));
    }
    // Nothing wraps: a negative margin gives width 0, not a strip of 65527; widths beyond an entry hold.
    std::vector<uint16_t> table(2 * 20);
    ASSERT_EQ(k.chamferInit(table.data(), 30, 20, 0, -9, 0, 15), 0);
    EXPECT_EQ(table[0], 0);
    ASSERT_EQ(k.chamferInit(table.data(), 30, 20, INT_MAX, INT_MAX, INT_MAX, 15), 0);
    EXPECT_EQ(table[0], 65535);
}

}  // namespace
