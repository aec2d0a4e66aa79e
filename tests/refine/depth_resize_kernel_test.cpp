// The depth resize's sampling (internal to librefine, built into this test) against the rule written out
// plainly: every width from one pixel to past two vectors, the short heights, scales from 0.1 to 50 with
// extended and cropped borders; sources too wide for 32-bit positions; and the results it refuses with.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "reference/depth_resize_reference.h"
#include "refine/kernels/depth_resize.h"

namespace {

using refine::ResizeParam;

constexpr float kScales[] = {0.1f, 0.5f, 1.0f, 1.5f, 2.0f, 3.7f, 50.0f};

std::vector<uint16_t> ramp(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> v(static_cast<size_t>(width) * height);
    for (uint16_t& x : v) x = static_cast<uint16_t>(rng());
    return v;
}

// Runs the resize into a target of exactly the size the parameters give, with its own column buffer of
// exactly that width: the sanitizers catch any write or read past either.
int resize(const std::vector<uint16_t>& src, int width, int height, const tqref::ResizeCase& c,
           std::vector<uint16_t>& out) {
    const int dstWidth = tqref::resizedSide(width, c.scale, c.left, c.right);
    const int dstHeight = tqref::resizedSide(height, c.scale, c.top, c.bottom);
    if (dstWidth <= 0 || dstHeight <= 0) return refine::kResizeNoImage;
    out.assign(static_cast<size_t>(dstWidth) * dstHeight, 0xBEEF);
    std::vector<uint32_t> columns(static_cast<size_t>(dstWidth));
    const ResizeParam param{c.scale, c.left, c.top, c.right, c.bottom};
    return refine::resizeDepthNearest(src.data(), width, height, param, out.data(), dstWidth, dstHeight,
                                      columns.data());
}

TEST(DepthResizeKernel, MatchesTheRuleAtEverySmallSizeScaleAndMargin) {
    struct Margins {
        int left, top, right, bottom;
    };
    const Margins margins[] = {{0, 0, 0, 0}, {3, 1, 2, 4}, {-1, -1, 0, 0}, {-2, 0, -3, -1}, {5, -1, -4, 2}};
    int checked = 0;
    for (float scale : kScales) {
        for (const Margins& m : margins) {
            for (int height = 1; height <= 3; ++height) {
                for (int width = 1; width <= 17; ++width) {
                    const tqref::ResizeCase c{scale, m.left, m.top, m.right, m.bottom};
                    const std::vector<uint16_t> src = ramp(width, height, static_cast<uint32_t>(width * 7 + height));
                    std::vector<uint16_t> out;
                    const int result = resize(src, width, height, c, out);
                    if (result == refine::kResizeNoImage) continue;  // the margins crop the whole target away
                    ASSERT_EQ(result, refine::kResizeDone);
                    ASSERT_EQ(out, tqref::resize(src, width, height, c))
                        << width << "x" << height << " scale " << scale << " margins " << m.left << "," << m.top
                        << "," << m.right << "," << m.bottom;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 1000) << "the table must reach most of its cases";
}

TEST(DepthResizeKernel, MatchesTheRuleOnRowsLongerThanAVector) {
    struct Case {
        int width, height, left, top, right, bottom;
    };
    const Case cases[] = {{33, 5, 0, 0, 0, 0}, {37, 4, -3, -1, 2, 1}, {64, 3, 4, 2, -5, 0}, {1280, 4, 0, 0, 0, 0},
                          {1283, 3, -17, 0, 9, -1}};
    for (float scale : kScales) {
        for (const Case& k : cases) {
            const tqref::ResizeCase c{scale, k.left, k.top, k.right, k.bottom};
            const std::vector<uint16_t> src = ramp(k.width, k.height, static_cast<uint32_t>(k.width));
            std::vector<uint16_t> out;
            const int result = resize(src, k.width, k.height, c, out);
            if (result == refine::kResizeNoImage) continue;
            ASSERT_EQ(result, refine::kResizeDone);
            ASSERT_EQ(out, tqref::resize(src, k.width, k.height, c)) << k.width << "x" << k.height << " scale " << scale;
        }
    }
}

TEST(DepthResizeKernel, LargeScalesNeverSamplePastTheLastRowOrColumn) {
    // At scale 50 the "+ 1" of the step carries the last positions of a 1280-wide row onto column 1280.
    for (int width : {1280, 640, 33}) {
        SCOPED_TRACE(width);
        const std::vector<uint16_t> src = ramp(width, 2, 3);
        std::vector<uint16_t> out;
        const tqref::ResizeCase c{50.0f, 0, 0, 0, 0};
        ASSERT_EQ(resize(src, width, 2, c, out), refine::kResizeDone);
        const size_t dstWidth = static_cast<size_t>(width) * 50;
        EXPECT_EQ(out[dstWidth - 1], src[static_cast<size_t>(width) - 1]);
        EXPECT_EQ(out.back(), src.back());
        EXPECT_EQ(out, tqref::resize(src, width, 2, c));
    }
}

TEST(DepthResizeKernel, PositionsDoNotWrapOnWideSources) {
    // 70000 columns at scale 1 take positions past 2^32 in 16.16 fixed point.
    const int width = 70000;
    const std::vector<uint16_t> src = ramp(width, 2, 9);
    for (const tqref::ResizeCase& c : {tqref::ResizeCase{1.0f, 0, 0, 0, 0}, tqref::ResizeCase{1.0f, -66000, 0, 0, 0},
                                       tqref::ResizeCase{0.5f, 0, 0, 0, 0}}) {
        std::vector<uint16_t> out;
        ASSERT_EQ(resize(src, width, 2, c, out), refine::kResizeDone);
        EXPECT_EQ(out, tqref::resize(src, width, 2, c)) << "scale " << c.scale << " left " << c.left;
        // The first columns sample the start of the row (or of the crop), never a wrapped position.
        EXPECT_EQ(out[0], src[c.left < 0 ? 66000 : 0]);
    }
}

TEST(DepthResizeKernel, RefusesEmptySizesSmallScalesAndOtherTargets) {
    const std::vector<uint16_t> src(12, 7);
    std::vector<uint16_t> dst(12, 1);
    std::vector<uint32_t> columns(16);
    const ResizeParam one{1.0f, 0, 0, 0, 0};
    struct Case {
        const char* name;
        int width, height, dstWidth, dstHeight;
        ResizeParam param;
        int result;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"empty source", 0, 3, 4, 3, one, refine::kResizeNoImage},
        {"empty target", 4, 3, 4, 0, one, refine::kResizeNoImage},
        {"negative size", -4, 3, 4, 3, one, refine::kResizeNoImage},
        {"scale below 0.001", 4, 3, 4, 3, {0.0009f, 0, 0, 0, 0}, refine::kResizeScaleTooSmall},
        {"scale not a number", 4, 3, 4, 3, {nan, 0, 0, 0, 0}, refine::kResizeScaleTooSmall},
        {"one column too many", 4, 3, 5, 3, one, refine::kResizeSizeMismatch},
        {"margin not counted", 4, 3, 4, 3, {1.0f, 1, 0, 0, 0}, refine::kResizeSizeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refine::resizeDepthNearest(src.data(), c.width, c.height, c.param, dst.data(), c.dstWidth,
                                             c.dstHeight, columns.data()),
                  c.result);
        EXPECT_EQ(dst, std::vector<uint16_t>(12, 1)) << "a refused resize writes nothing";
    }
    EXPECT_EQ(refine::resizeDepthNearest(nullptr, 4, 3, one, dst.data(), 4, 3, columns.data()),
              refine::kResizeNoImage);
    EXPECT_EQ(refine::resizeDepthNearest(src.data(), 4, 3, one, dst.data(), 4, 3, nullptr), refine::kResizeNoImage);
}

TEST(DepthResizeKernel, ACropPastTheImageLeavesAnEmptyTarget) {
    // Width 4 at scale 1 cropped by 6 on the left and extended by 5 on the right: 3 columns, all zero.
    const std::vector<uint16_t> src(8, 7);
    std::vector<uint16_t> dst(6, 1);
    std::vector<uint32_t> columns(3);
    const ResizeParam param{1.0f, -6, 0, 5, 0};
    ASSERT_EQ(refine::resizeDepthNearest(src.data(), 4, 2, param, dst.data(), 3, 2, columns.data()),
              refine::kResizeDone);
    EXPECT_EQ(dst, std::vector<uint16_t>(6, 0));
}

}  // namespace
