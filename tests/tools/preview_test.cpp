// Previews of tqdepth: the colour range ignores invalid pixels and outliers, invalid pixels are black,
// near and far are told apart, and the halves sit side by side with a gap.
#include "tools/tqdepth/preview.h"
#include "tools/tqdepth/preview_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tqdepth {
namespace {

DepthImage imageOf(const std::vector<uint16_t>& values, int width) {
    DepthImage image;
    image.width = width;
    // The height is found by integer division, so the values must fill whole rows; width 1 makes
    // each list a single column.
    image.height = static_cast<int>(values.size()) / width;
    image.pixels = values;
    return image;
}

std::vector<uint16_t> repeated(uint16_t value, size_t count) {
    return std::vector<uint16_t>(count, value);
}

// Concatenates two lists. a is taken by value and extended, so the caller's vector is left
// unchanged.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The counter is 32-bit so that a ramp ending at 65535 stops. A 16-bit counter would wrap to 0 and
// never pass the end.
std::vector<uint16_t> ramp(uint16_t from, uint16_t to) {
    std::vector<uint16_t> values;
    for (uint32_t v = from; v <= to; ++v) {
        values.push_back(static_cast<uint16_t>(v));
    }
    return values;
}

TEST(Preview, RangeIsFirstToNinetyNinthPercentileOfValidPixels) {
    struct Case {
        const char* name;
        std::vector<uint16_t> values;
        uint16_t nearest, farthest;
    };
    // With 1000 values the 1st percentile is the 10th smallest (10) and the 99th is 991. In the
    // outlier case the five values at 1 and at 60000 fall outside those picks, so both ends land
    // on 2000.
    const Case kCases[] = {
        {"one value", repeated(1234, 10), 1234, 1234},
        {"1..100 once each", ramp(1, 100), 1, 100},
        {"1..1000 cuts ten at each end", ramp(1, 1000), 10, 991},
        {"zeros do not count", ramp(1, 100) + repeated(0, 5000), 1, 100},
        {"outliers do not stretch it", repeated(2000, 990) + repeated(60000, 5) + repeated(1, 5), 2000, 2000},
        {"full 16-bit extremes", repeated(65535, 50) + repeated(1, 50), 1, 65535},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto range = previewRange(imageOf(c.values, 1));
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->nearest, c.nearest);
        EXPECT_EQ(range->farthest, c.farthest);
    }
    // An image of only zeros has no valid pixels and so no range.
    EXPECT_FALSE(previewRange(imageOf(repeated(0, 12), 4)).has_value());
}

TEST(Preview, InvalidIsBlackNearIsBlueFarIsRedAndTheEndsClamp) {
    const DepthRange range{1000, 3000};
    // The pixels are invalid, exactly the near end, exactly the far end, below the range, above
    // it, and the midpoint.
    const DepthImage image = imageOf({0, 1000, 3000, 1, 65535, 2000}, 6);
    const RgbImage rgb = colourise(image, range);
    ASSERT_EQ(rgb.width, 6);
    ASSERT_EQ(rgb.height, 1);
    // With height 1, pixel x sits at bytes 3x to 3x+2 in R, G, B order.
    auto pixel = [&rgb](int x) { return std::vector<int>{rgb.rgb[x * 3], rgb.rgb[x * 3 + 1], rgb.rgb[x * 3 + 2]}; };

    EXPECT_EQ(pixel(0), (std::vector<int>{0, 0, 0}));
    const std::vector<int> nearColour = pixel(1);
    const std::vector<int> farColour = pixel(2);
    EXPECT_GT(nearColour[2], nearColour[0]);  // blue over red
    EXPECT_GT(farColour[0], farColour[2]);    // red over blue
    EXPECT_EQ(pixel(3), nearColour);          // nearer than the range
    EXPECT_EQ(pixel(4), farColour);           // farther than the range
    const std::vector<int> middle = pixel(5);
    EXPECT_NE(middle, nearColour);
    EXPECT_NE(middle, farColour);
    // Valid pixels are never black, so holes stay recognisable.
    for (int x = 1; x < 6; ++x) {
        EXPECT_NE(pixel(x), (std::vector<int>{0, 0, 0})) << x;
    }
}

TEST(Preview, FlatRangeStillColoursEveryValidPixel) {
    // A range of zero width must still colour 500, and 700 above it, non-black. Index 2 is zero
    // and stays black, so it is skipped.
    const RgbImage rgb = colourise(imageOf({500, 500, 0, 700}, 4), DepthRange{500, 500});
    for (int x : {0, 1, 3}) {
        EXPECT_GT(rgb.rgb[x * 3] + rgb.rgb[x * 3 + 1] + rgb.rgb[x * 3 + 2], 0) << x;
    }
}

TEST(Preview, HalvesSitSideBySideWithAGap) {
    struct Case {
        const char* name;
        int leftWidth, leftHeight, rightWidth, rightHeight;
    };
    const Case kCases[] = {
        {"same size", 5, 3, 5, 3},
        {"rotated output", 5, 3, 3, 5},
        {"one pixel", 1, 1, 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RgbImage left;
        left.width = c.leftWidth;
        left.height = c.leftHeight;
        left.rgb.assign(size_t(c.leftWidth) * c.leftHeight * 3, 10);
        RgbImage right;
        right.width = c.rightWidth;
        right.height = c.rightHeight;
        right.rgb.assign(size_t(c.rightWidth) * c.rightHeight * 3, 200);

        // The left half fills columns 0 to leftWidth-1 and the right half starts after kPreviewGap
        // gap columns. The height is the taller half's. The corners of each half are checked, and
        // the first gap column must differ from both fills.
        const RgbImage both = sideBySide(left, right);
        ASSERT_EQ(both.width, c.leftWidth + kPreviewGap + c.rightWidth);
        ASSERT_EQ(both.height, std::max(c.leftHeight, c.rightHeight));
        auto red = [&both](int x, int y) { return both.rgb[(size_t(y) * both.width + x) * 3]; };
        EXPECT_EQ(red(0, c.leftHeight - 1), 10);
        EXPECT_EQ(red(c.leftWidth - 1, 0), 10);
        EXPECT_EQ(red(c.leftWidth + kPreviewGap, c.rightHeight - 1), 200);
        EXPECT_EQ(red(both.width - 1, 0), 200);
        const int gapRed = red(c.leftWidth, 0);
        EXPECT_NE(gapRed, 10);
        EXPECT_NE(gapRed, 200);
    }
}

size_t pixelsOfColour(const RgbImage& image, uint8_t r, uint8_t g, uint8_t b) {
    size_t count = 0;
    // The bound i + 2 < size stops a partial final triple from being read.
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        count += image.rgb[i] == r && image.rgb[i + 1] == g && image.rgb[i + 2] == b;
    }
    return count;
}

// Each kind of change has its colour in the difference panel, one pixel per changed pixel: a sheet
// with one more change of a kind shows exactly one more pixel of that colour (the legend's words in
// those colours are there in both).
TEST(PreviewSheet, DifferencePanelShowsEachChangedPixel) {
    // A 4x2 image. The cases turn a valid pixel into another value, a zero into a valid value, and
    // a valid pixel into zero.
    const std::vector<uint16_t> before = {1000, 1000, 0, 2000, 2000, 0, 1500, 1500};
    struct Case {
        const char* name;
        size_t index;
        uint16_t value;
        uint8_t r, g, b;
    };
    const Case kCases[] = {
        {"changed", 0, 1010, 255, 220, 0},
        {"filled", 2, 1200, 0, 230, 255},
        {"removed", 3, 0, 255, 0, 200},
    };
    const DepthImage input = imageOf(before, 4);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> after = before;
        after[c.index] = c.value;
        const DepthImage same = imageOf(before, 4);
        const DepthImage changed = imageOf(after, 4);
        PreviewPanels panels;
        panels.input = &input;
        panels.inputRange = panels.outputRange = DepthRange{1000, 2000};
        panels.difference = true;
        panels.output = &same;
        // The baseline sheet has output equal to input. Any pixels of the case's colour there come
        // from elsewhere on the sheet, so only the difference of one is checked.
        const RgbImage unchangedSheet = previewSheet(panels);
        panels.output = &changed;
        const RgbImage changedSheet = previewSheet(panels);
        EXPECT_EQ(pixelsOfColour(changedSheet, c.r, c.g, c.b), pixelsOfColour(unchangedSheet, c.r, c.g, c.b) + 1);
    }
}

TEST(PreviewSheet, PanelsSideBySideWithLabelsAboveAndTheBarBelow) {
    // ramp(1000, 1239) holds 240 values, so width 24 gives 10 rows and width 10 gives 24 rows.
    const DepthImage image = imageOf(ramp(1000, 1239), 24);  // 24 x 10
    const DepthImage turned = imageOf(ramp(1000, 1239), 10);  // 10 x 24: no difference panel
    struct Case {
        const char* name;
        const DepthImage* input;
        const DepthImage* output;
        bool difference;
        int panels;
    };
    const Case kCases[] = {
        {"input and output", &image, &image, false, 2},
        {"with a difference panel", &image, &image, true, 3},
        {"sizes differ: nothing to compare", &image, &turned, true, 2},
        {"raw input: output alone", nullptr, &image, false, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PreviewPanels panels;
        panels.input = c.input;
        panels.output = c.output;
        panels.inputRange = panels.outputRange = DepthRange{1000, 1239};
        panels.difference = c.difference;
        const RgbImage sheet = previewSheet(panels);
        // The expected width is the panel widths plus a gap between neighbours. The output width
        // counts once for output and once for a difference panel. For example, with a difference
        // panel: 2 gaps + 24 + 24 + 24; with no input: 24.
        int width = (c.panels - 1) * kPreviewGap + c.output->width * (c.panels - (c.input ? 1 : 0));
        if (c.input != nullptr) width += c.input->width;
        EXPECT_EQ(sheet.width, width);
        const int panelHeight = std::max(c.output->height, c.input ? c.input->height : 0);
        // Labels above and the bar below make the sheet taller than its tallest panel.
        EXPECT_GT(sheet.height, panelHeight);
        // The label row above the panels carries text.
        const RgbImage top = [&] {
            RgbImage rows = sheet;
            rows.height = 10;
            // Rows are stored in order, so keeping width*10*3 bytes keeps exactly the first ten
            // rows.
            rows.rgb.resize(size_t(sheet.width) * 10 * 3);
            return rows;
        }();
        EXPECT_GT(pixelsOfColour(top, 235, 235, 235), 0u);
    }
}

TEST(PreviewSheet, MillimetresAreSaidShortly) {
    EXPECT_EQ(millimetresText(1500), "1500");
    // Whole values print without decimals, even 1000.0000001. 0.2 * 7 is not exactly 1.4 in binary
    // floating point, yet prints as 1.4.
    EXPECT_EQ(millimetresText(1000.0000001), "1000");
    EXPECT_EQ(millimetresText(0.2 * 7), "1.4");
}

}  // namespace
}  // namespace tqdepth
