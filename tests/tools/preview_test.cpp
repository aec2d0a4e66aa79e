// Previews of tqdepth: the colour range ignores invalid pixels and outliers, invalid pixels are black,
// near and far are told apart, and the halves sit side by side with a gap.
#include "tools/tqdepth/preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tqdepth {
namespace {

DepthImage imageOf(const std::vector<uint16_t>& values, int width) {
    DepthImage image;
    image.width = width;
    image.height = static_cast<int>(values.size()) / width;
    image.pixels = values;
    return image;
}

std::vector<uint16_t> repeated(uint16_t value, size_t count) {
    return std::vector<uint16_t>(count, value);
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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
    EXPECT_FALSE(previewRange(imageOf(repeated(0, 12), 4)).has_value());
}

TEST(Preview, InvalidIsBlackNearIsBlueFarIsRedAndTheEndsClamp) {
    const DepthRange range{1000, 3000};
    const DepthImage image = imageOf({0, 1000, 3000, 1, 65535, 2000}, 6);
    const RgbImage rgb = colourise(image, range);
    ASSERT_EQ(rgb.width, 6);
    ASSERT_EQ(rgb.height, 1);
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

}  // namespace
}  // namespace tqdepth
