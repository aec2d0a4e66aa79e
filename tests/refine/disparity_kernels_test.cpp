// The disparity kernels on their own (compiled in: they are internal to librefine), against the rules
// written plainly, at lengths that are and are not multiples of the unrolled step and across every bit
// size and pack mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "reference/disparity_reference.h"
#include "refine/kernels/depth_band.h"
#include "refine/kernels/disparity_map.h"
#include "refine/kernels/disparity_sampling.h"
#include "refine/kernels/disparity_table.h"

namespace {

// Copies the table input into the public parameter record the reference functions take. The depth
// limits, inverse unit and frame offset are not in it; the test passes them to the reference
// separately as a DepthSetting.
TQDisparityParam paramOf(const refine::DisparityTableInput& in, bool dual) {
    TQDisparityParam p{};
    p.zpd = in.zpd;
    p.baseline = in.baseline;
    p.fx = in.fx;
    p.bitSize = in.bitSize;
    p.unit = in.unit;
    p.minDisparity = in.minDisparity;
    p.packMode = in.packMode;
    p.dispOffset = in.dispOffset;
    p.invalidDisp = in.invalidDisp;
    p.isDualCamera = dual ? 1 : 0;
    return p;
}

// Camera values stay fixed. Only the bit size and pack mode vary, so each table difference comes
// from those two.
refine::DisparityTableInput tableInput(uint8_t bitSize, uint8_t packMode) {
    refine::DisparityTableInput in;
    in.zpd = 450.0;
    in.baseline = 48.5f;
    in.fx = 612.25;
    in.bitSize = bitSize;
    in.unit = 1.0f;
    in.minDisparity = 2.5f;
    in.packMode = packMode;
    in.dispOffset = 0.75f;
    in.invalidDisp = 12;
    in.frameDisparityOffset = 1.0f;
    // A 2.0 inverse unit reaches the reference as a unit of 1 / 2.0 = 0.5.
    in.inverseUnit = 2.0f;
    in.maxDepth = 40000;
    in.minDepth = 20;
    return in;
}

// 16 bit sizes times 6 pack modes give 96 combinations. All use one buffer, so each fill must
// write every entry, the zeros of a refused fill included.
TEST(DisparityTables, EveryBitSizeAndPackModeFollowsTheRules) {
    std::vector<uint16_t> table(refine::kDisparityTableEntries);
    for (int bits = 1; bits <= 16; ++bits) {
        for (uint8_t mode = 0; mode <= 5; ++mode) {
            SCOPED_TRACE(::testing::Message() << bits << " bits, pack mode " << int(mode));
            const refine::DisparityTableInput in = tableInput(static_cast<uint8_t>(bits), mode);
            const tqref::DepthSetting setting{in.maxDepth, in.minDepth, 1.0f / in.inverseUnit, in.frameDisparityOffset};
            const TQDisparityParam p = paramOf(in, true);

            const bool stereo = refine::fillStereoDisparityTable(table.data(), in);
            // Only pack modes 1 to 3 give a stereo table. For the others the fill returns false
            // and the whole table must read 0.
            ASSERT_EQ(stereo, mode >= 1 && mode <= 3);
            for (uint32_t code = 0; code < table.size(); ++code) {
                ASSERT_EQ(table[code], stereo ? tqref::stereoDepth(code, p, setting, false) : 0) << "code " << code;
            }
            const bool mono = refine::fillMonoDisparityTable(table.data(), in);
            // Mono tables exist for modes 1, 2 and 4, so modes 0 and 5 get neither a stereo nor a
            // mono table.
            ASSERT_EQ(mono, mode == 1 || mode == 2 || mode == 4);
            for (uint32_t code = 0; code < table.size(); ++code) {
                ASSERT_EQ(table[code], mono ? tqref::monoDepth(code, paramOf(in, false), setting) : 0)
                    << "code " << code;
            }
            // The OpenNI fill returns nothing here. It is compared against the reference for every
            // mode and bit size.
            refine::fillOpenNIDisparityTable(table.data(), in);
            for (uint32_t code = 0; code < table.size(); ++code) {
                ASSERT_EQ(table[code], tqref::openNIDepth(code, p, setting)) << "code " << code;
            }
        }
    }
}

// The low 16 bits of each Mersenne twister output. A fixed seed makes every run see the same
// codes.
std::vector<uint16_t> randomCodes(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> codes(count);
    for (uint16_t& c : codes) c = static_cast<uint16_t>(rng());
    return codes;
}

TEST(DisparityMapping, EveryLengthMapsThroughTheTable) {
    std::vector<uint16_t> table(refine::kDisparityTableEntries);
    refine::fillStereoDisparityTable(table.data(), tableInput(16, 2));
    std::vector<uint16_t> pixelTable(refine::kDisparityTableEntries);
    refine::prepareZ16ConfidenceTable(table.data(), pixelTable.data());
    // Lengths around the first few multiples of a small unrolled step, plus 0 and a long odd
    // length. Each would expose a tail loop that skips or overruns elements.
    for (size_t count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 1283}) {
        SCOPED_TRACE(count);
        const std::vector<uint16_t> src = randomCodes(count, static_cast<uint32_t>(count) + 1);
        // 0xBEEF marks any element the kernel does not write.
        std::vector<uint16_t> dst(count, 0xBEEF);
        refine::mapDisparityToDepth(src.data(), dst.data(), count, table.data());
        std::vector<uint16_t> z16(count, 0xBEEF);
        refine::mapDisparityToDepth(src.data(), z16.data(), count, pixelTable.data());
        for (size_t i = 0; i < count; ++i) {
            ASSERT_EQ(dst[i], table[src[i]]);
            // The Z16 table keeps the code's low four bits and puts the depth of code >> 4 above
            // them. Depths of 4096 and more become 0. For example, code 0x1234 with table[0x123] =
            // 100 maps to 4 | (100 << 4) = 1604.
            const uint16_t depth = table[src[i] >> 4];
            ASSERT_EQ(z16[i], (src[i] & 0xF) | ((depth < 4096 ? depth : 0) << 4));
        }
    }
}

TEST(DisparitySampling, WritesEveryTargetPixel) {
    // The target starts with garbage: every pixel must come out sampled or 0.
    std::vector<uint16_t> table(refine::kDisparityTableEntries);
    refine::fillOpenNIDisparityTable(table.data(), tableInput(12, 1));
    const int width = 37;
    const int height = 23;
    const std::vector<uint16_t> src = randomCodes(static_cast<size_t>(width) * height, 5);
    // The windows cover scale 1, 0.5 and 1.7, the extremes 0.1 and 50, cuts past the image (30, 20
    // and 65535), a negative cut, and a set offset near the target's edge.
    const tqref::Sampling windows[] = {
        {37, 23, 1.0f, 0, 0, 0, 0},   {19, 11, 0.5f, 1, 2, 0, 0},     {60, 40, 1.7f, 4, 3, 5, 2},
        {37, 23, 1.0f, 30, 20, 0, 0}, {37, 23, 1.0f, 65535, 0, 0, 0}, {37, 23, 1.0f, -7, 65535, 3, 3},
        {37, 23, 1.0f, 0, 0, 19, 12}, {50, 30, 0.1f, 0, 0, 0, 0},     {41, 29, 50.0f, 2, 2, 1, 1},
    };
    for (const tqref::Sampling& g : windows) {
        SCOPED_TRACE(::testing::Message() << g.dstWidth << "x" << g.dstHeight << " scale " << g.scale << " cut "
                                          << g.xCut << "," << g.yCut << " set " << g.xSet << "," << g.ySet);
        refine::SamplingWindow window;
        window.dstWidth = g.dstWidth;
        window.dstHeight = g.dstHeight;
        window.scale = g.scale;
        window.xCut = g.xCut;
        window.yCut = g.yCut;
        window.xSet = g.xSet;
        window.ySet = g.ySet;
        // The kernel gets a copy of the table with entry 0 cleared, while the reference is given
        // the table as filled.
        std::vector<uint16_t> forced = table;
        forced[0] = 0;  // as the filter hands it over
        std::vector<uint16_t> dst(static_cast<size_t>(g.dstWidth) * g.dstHeight, 0xBEEF);
        // Every window here is accepted, even those whose cut lies entirely outside the source.
        ASSERT_TRUE(refine::sampleDisparityToDepth(src.data(), width, height, dst.data(), window, forced.data()));
        EXPECT_EQ(dst, tqref::sampleReference(src, width, height, table, g));
    }
}

TEST(DisparitySampling, RefusesWhatItCannotSample) {
    // Every entry is 7 and the target starts at 9, so a single write by a refused call would show
    // up at 780.
    std::vector<uint16_t> table(refine::kDisparityTableEntries, 7);
    const std::vector<uint16_t> src(12, 1);
    std::vector<uint16_t> dst(12, 9);
    refine::SamplingWindow window;
    window.dstWidth = 4;
    window.dstHeight = 3;
    window.scale = 1.0f;
    // A zero width and a negative height are refused.
    EXPECT_FALSE(refine::sampleDisparityToDepth(src.data(), 0, 3, dst.data(), window, table.data()));
    EXPECT_FALSE(refine::sampleDisparityToDepth(src.data(), 4, -1, dst.data(), window, table.data()));
    // A scale of 0.0005 and a NaN scale are refused as well.
    window.scale = 0.0005f;
    EXPECT_FALSE(refine::sampleDisparityToDepth(src.data(), 4, 3, dst.data(), window, table.data()));
    window.scale = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(refine::sampleDisparityToDepth(src.data(), 4, 3, dst.data(), window, table.data()));
    EXPECT_EQ(dst, std::vector<uint16_t>(12, 9));
}

TEST(DepthBands, TruncatedDepthIsTheBandOfItsUnit) {
    const std::vector<uint16_t> depths = randomCodes(4099, 3);
    // Each value times the scale is truncated toward zero and cleared when it equals the depth.
    // For example, at scale 0.25 and depth 1 the values 4 to 7 (1.0 to 1.75) are cleared. The
    // products are never negative, so depths -1 and -3 clear nothing.
    for (float scale : {0.05f, 0.25f, 1.0f, 3.0f}) {
        for (int32_t depth : {-3, -1, 0, 1, 2, 250, 1000, 40000}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", depth " << depth);
            std::vector<uint16_t> data = depths;
            refine::clearTruncatedDepth(data.data(), data.size(), scale, depth);
            for (size_t i = 0; i < data.size(); ++i) {
                // The product is taken in float and only then widened, so this check truncates the
                // same float value the kernel works from.
                const double d = static_cast<float>(depths[i]) * scale;
                ASSERT_EQ(data[i], std::trunc(d) == depth ? 0 : depths[i]) << depths[i];
            }
        }
    }
}

}  // namespace
