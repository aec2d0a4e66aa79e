// The synthetic sequence of tqdepth: the same on every run, shaped like a depth camera's output (mostly
// valid indoor distances, with holes), and changing from frame to frame.
#include "tools/tqdepth/synthetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tqdepth {
namespace {

struct Size {
    int width, height;
};
const Size kSizes[] = {{640, 480}, {160, 120}, {33, 17}};

size_t countZeros(const DepthImage& image) {
    return static_cast<size_t>(std::count(image.pixels.begin(), image.pixels.end(), 0));
}

TEST(Synthetic, EveryGenerationIsTheSame) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        for (int index : {0, 7, 29, 1000}) {
            const DepthImage a = syntheticFrame(s.width, s.height, index);
            const DepthImage b = syntheticFrame(s.width, s.height, index);
            ASSERT_EQ(a.width, s.width);
            ASSERT_EQ(a.height, s.height);
            ASSERT_EQ(a.pixels.size(), static_cast<size_t>(s.width) * s.height);
            EXPECT_EQ(a.pixels, b.pixels) << "frame " << index;
        }
    }
}

TEST(Synthetic, LooksLikeIndoorDepthWithHoles) {
    for (int index : {0, 15, 29}) {
        SCOPED_TRACE(index);
        const DepthImage image = syntheticFrame(640, 480, index);
        const size_t zeros = countZeros(image);
        // Holes are there (shadows, dropouts) but most of the scene is measured.
        EXPECT_GT(zeros, image.pixels.size() / 200);
        EXPECT_LT(zeros, image.pixels.size() / 4);

        std::vector<uint16_t> valid;
        for (uint16_t v : image.pixels) {
            if (v != 0) {
                valid.push_back(v);
                EXPECT_GE(v, 300);
                EXPECT_LE(v, 7000);
            }
        }
        std::nth_element(valid.begin(), valid.begin() + valid.size() / 2, valid.end());
        const uint16_t median = valid[valid.size() / 2];
        EXPECT_GT(median, 1500);
        EXPECT_LT(median, 4500);

        // Shadows and dropouts are areas, not only single pixels: some row has a run of invalid pixels.
        int longestRun = 0;
        for (int y = 0; y < image.height; ++y) {
            int run = 0;
            for (int x = 0; x < image.width; ++x) {
                run = image.at(x, y) == 0 ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
            }
        }
        EXPECT_GE(longestRun, 4);
    }
}

// Pixels valid in both frames whose depth differs by far more than the noise: a surface moved there
// (or a speckle came or went).
size_t pixelsThatJumped(const DepthImage& a, const DepthImage& b) {
    size_t jumped = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] != 0 && b.pixels[i] != 0 && std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 300) {
            ++jumped;
        }
    }
    return jumped;
}

TEST(Synthetic, FramesChangeAndObjectsMoveOverTime) {
    const DepthImage first = syntheticFrame(320, 240, 0);
    const DepthImage next = syntheticFrame(320, 240, 1);
    const DepthImage later = syntheticFrame(320, 240, 29);
    EXPECT_NE(first.pixels, next.pixels);
    // Noise and speckles change every frame alike; only motion makes the gap grow with time.
    EXPECT_GT(pixelsThatJumped(first, later), 4 * pixelsThatJumped(first, next) + 100);
}

TEST(Synthetic, NamesFollowTheFrameIndex) {
    EXPECT_EQ(syntheticFrameName(0), "synth_0000.png");
    EXPECT_EQ(syntheticFrameName(29), "synth_0029.png");
    EXPECT_EQ(syntheticFrameName(12345), "synth_12345.png");
}

}  // namespace
}  // namespace tqdepth
