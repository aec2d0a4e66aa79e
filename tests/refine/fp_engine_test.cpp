// The false-positive engine through librefine's exports: the whole pipeline against the plain reference
// on crafted scenes that trigger each rule, on random scenes and on the recorded frames; each stage on
// its own (edge-bleed runs with the window and right-edge cases, rotation, the pattern confirmation);
// the worked cases; and calls the engine must refuse without touching memory it does not own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "reference/fp_engine_reference.h"
#include "refine/depth_samples.h"
#include "refine/fp_test_support.h"
#include "refine/engines/fp_filter.h"

namespace {

using refine::defaultFpFilterParams;
using tqtest::enableAll;
using tqtest::patchyScene;

// Every test starts from the library defaults with only the frame size replaced. Sizes up to 65535
// survive the cast unchanged, so 32768 and 40000 reach the engine's own checks in
// RefusesCallsItCannotServe.
FalsePositiveFilterParams paramsFor(int width, int height) {
    FalsePositiveFilterParams p = defaultFpFilterParams();
    p.width = static_cast<uint16_t>(width);
    p.height = static_cast<uint16_t>(height);
    return p;
}

// Runs a fresh engine on the image; returns fp_filter_Impl's result.
int runEngine(std::vector<uint16_t>& image, int width, int height, const FalsePositiveFilterParams& p) {
    FpFilterHandle* h = fp_filter_init(&p);
    EXPECT_NE(h, nullptr);
    if (h == nullptr) return -2;
    const int rc = fp_filter_Impl(h, image.data(), width, height, &p);
    // A fresh handle per call keeps runs independent. The -2 marks a failed init, so it cannot be
    // confused with the engine's own 0 or -1.
    EXPECT_EQ(fp_filter_deinit(h), 0);
    // The handle is released in two steps: fp_filter_deinit drops the buffers it holds, then the
    // caller frees the handle itself with std::free, as every test here does.
    std::free(h);
    return rc;
}

// Engine and reference on the same image must agree on every pixel and on the result.
void expectMatchesReference(const std::vector<uint16_t>& input, int width, int height,
                            const FalsePositiveFilterParams& p) {
    // Both copies start from the same pixels because the engine and the reference each rewrite
    // their image in place.
    std::vector<uint16_t> engine = input;
    std::vector<uint16_t> reference = input;
    const int rc = runEngine(engine, width, height, p);
    const int expected = tqref::fpReference(reference, width, height, p);
    EXPECT_EQ(rc, expected);
    ASSERT_EQ(engine.size(), reference.size());
    // Counting the differing pixels keeps a failure message short instead of printing two whole
    // images.
    size_t differing = 0;
    for (size_t i = 0; i < engine.size(); ++i) differing += engine[i] != reference[i];
    EXPECT_EQ(differing, 0u) << "pixels that differ from the reference";
}

// Counts pixels equal to 0; comparing the count before and after a run shows whether anything was
// cleared.
size_t zeros(const std::vector<uint16_t>& image) {
    size_t n = 0;
    for (uint16_t v : image) n += v == 0;
    return n;
}

// A scene of width x height: a background sloping gently in x (so it never looks like a smeared run),
// onto which rectangles are painted.
struct Scene {
    int width, height;
    std::vector<uint16_t> px;
    // Each pixel is base + x % 2, so horizontal neighbours always differ by one: with base 2000 a
    // row reads 2000, 2001, 2000, and so on, and the background never forms a run of one depth.
    Scene(int w, int h, int base = 2000) : width(w), height(h), px(static_cast<size_t>(w) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(base + (x % 2));
    }
    // The rectangle must lie inside the image, since no bounds are checked. With ripple it
    // alternates like the background (1000, 1001, ...); without it every pixel holds exactly
    // depth, which is what edge-bleed runs, flat patches and zero rings need.
    void fill(int x0, int y0, int w, int h, int depth, bool ripple = true) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) px[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(depth + (ripple ? x % 2 : 0));
    }
    // A rectangle ringed by one pixel of invalid depth.
    void island(int x0, int y0, int w, int h, int depth) {
        // The ring is drawn as a flat zero rectangle one pixel larger on each side, then the
        // interior is painted over it: island(20, 20, 10, 10, 1000) zeroes rows and columns 19..30
        // and fills 20..29. x0 and y0 must be at least 1 so the ring stays inside the image.
        fill(x0 - 1, y0 - 1, w + 2, h + 2, 0, false);
        fill(x0, y0, w, h, depth);
    }
    // Row-major: pixel (x, y) is at y * width + x.
    uint16_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

TEST(FpEngine, CraftedScenesTriggerEachRuleAsTheReferenceDoes) {
    // enable switches on the one rule under test, paint draws the scene meant to trigger it, and
    // the probe is read at probeY * 160 + probeX.
    struct Case {
        const char* name;
        void (*enable)(FalsePositiveFilterParams&);
        void (*paint)(Scene&);
        int probeX, probeY;  // a pixel the rule must clear
    };
    const Case cases[] = {
        {"texture sparsity: an island with an open lower edge",
         [](FalsePositiveFilterParams& p) { p.textureSparsityFilterParams.is_textureSparsityFilter_enable = 1; },
         [](Scene& s) { s.island(20, 20, 10, 10, 1000); }, 25, 25},
        {"edge bleed: runs of one depth smeared along two rows",
         [](FalsePositiveFilterParams& p) { p.edgeBleedFilterParams.is_edgeBleedFilter_enable = 1; },
         [](Scene& s) { s.fill(30, 10, 60, 2, 1500, false); }, 60, 10},
        {"edge-bleed coupling: a flat patch",
         [](FalsePositiveFilterParams& p) { p.edgeBleedFilterParams.is_edgeBleedFilter_enable = 1; },
         [](Scene& s) { s.fill(60, 80, 20, 20, 3000, false); }, 70, 90},
        {"ground below",
         [](FalsePositiveFilterParams& p) {
             p.groundBelowFilterParams.is_groundBelowFilter_enable = 1;
             // The principal point (80, 60) is the centre of the 160 x 120 scene, with a focal
             // length of 80 pixels on both axes.
             p.groundBelowFilterParams.fx = p.groundBelowFilterParams.fy = 80;
             p.groundBelowFilterParams.cx = 80;
             p.groundBelowFilterParams.cy = 60;
         },
         [](Scene& s) { s.fill(70, 95, 15, 15, 1000); }, 75, 100},
        {"box selected",
         [](FalsePositiveFilterParams& p) { p.boxSelectedFilterParams.is_boxSelectedFilter_enable = 1; },
         [](Scene& s) { s.fill(3, 60, 10, 10, 1000); }, 5, 65},
        {"pattern ambiguity: a smooth patch unlike its surroundings",
         [](FalsePositiveFilterParams& p) {
             p.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable = 1;
         },
         [](Scene& s) { s.fill(40, 20, 20, 20, 1600); }, 50, 30},
    };
    // Each case is checked four ways. The defaults must leave the probe intact, so any clearing
    // comes from the enabled rule. The rule alone must clear it. The rule alone must match the
    // reference pixel for pixel. With enableAll, the combined rules must still match the
    // reference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case, so one case's painting never leaks into the next.
        Scene scene(160, 120);
        c.paint(scene);
        FalsePositiveFilterParams off = paramsFor(160, 120);
        FalsePositiveFilterParams on = off;
        c.enable(on);
        std::vector<uint16_t> kept = scene.px;
        ASSERT_EQ(runEngine(kept, 160, 120, off), 0);
        EXPECT_NE(kept[static_cast<size_t>(c.probeY) * 160 + c.probeX], 0) << "no rule on: the region stays";
        std::vector<uint16_t> cleared = scene.px;
        ASSERT_EQ(runEngine(cleared, 160, 120, on), 0);
        EXPECT_EQ(cleared[static_cast<size_t>(c.probeY) * 160 + c.probeX], 0) << "the rule clears the region";
        expectMatchesReference(scene.px, 160, 120, on);
        enableAll(on);
        expectMatchesReference(scene.px, 160, 120, on);
    }
}


TEST(FpEngine, RandomScenesMatchTheReferenceUnderEveryVariant) {
    struct Variant {
        const char* name;
        void (*tune)(FalsePositiveFilterParams&);
    };
    // Each variant tunes a record that enableAll has already prepared, so it only overrides the
    // named fields. Nine variants, three sizes and three seeds make 81 comparisons with the
    // reference.
    const Variant variants[] = {
        {"defaults, all rules", [](FalsePositiveFilterParams&) {}},
        {"small speckles and limits", [](FalsePositiveFilterParams& p) {
             p.max_size = 4;
             p.textureSparsityFilterParams.max_size = 200;
             p.patternAmbiguityFilterParams.max_size = 400;
             p.patternAmbiguityFilterParams.max_bg_depth = 3000;
         }},
        {"invalid value 7000, border erasure", [](FalsePositiveFilterParams& p) {
             p.new_val = 7000;
             p.edgeBleedFilterParams.bleed_num = 5;
             p.edgeBleedFilterParams.border_num = 2;
         }},
        {"border wider than the run", [](FalsePositiveFilterParams& p) {
             p.edgeBleedFilterParams.bleed_num = 3;
             p.edgeBleedFilterParams.border_num = 9;
             p.edgeBleedFilterParams.min_x_ratio = 0.3f;
         }},
        {"a quarter turn", [](FalsePositiveFilterParams& p) { p.is_rot_enable = 1, p.clock_rot_90_times = 1; }},
        {"a half turn", [](FalsePositiveFilterParams& p) { p.is_rot_enable = 1, p.clock_rot_90_times = 2; }},
        {"three quarter turns", [](FalsePositiveFilterParams& p) { p.is_rot_enable = 1, p.clock_rot_90_times = 3; }},
        {"scores low, wide search", [](FalsePositiveFilterParams& p) {
             // Replaces all 20 score entries with 0, 1, ..., 19.
             for (int i = 0; i < 20; ++i) p.patternAmbiguityFilterParams.score_array[i] = static_cast<uint16_t>(i);
             p.patternAmbiguityFilterParams.search_ratio = 0.9f;
             p.patternAmbiguityFilterParams.cont_ratio = 0.5f;
         }},
        {"fine depth bands", [](FalsePositiveFilterParams& p) { p.gap = 37; }},
    };
    // The sizes include an odd width and a frame taller than wide, so the rotation variants also
    // swap unequal sides.
    const int sizes[][2] = {{97, 61}, {160, 120}, {33, 200}};
    for (const Variant& v : variants) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(v.name);
            // Only the width is traced; the three widths differ, so it is enough to identify the
            // size.
            SCOPED_TRACE(size[0]);
            FalsePositiveFilterParams p = paramsFor(size[0], size[1]);
            enableAll(p);
            v.tune(p);
            for (uint32_t seed = 1; seed <= 3; ++seed) {
                expectMatchesReference(patchyScene(size[0], size[1], seed), size[0], size[1], p);
            }
        }
    }
}

TEST(FpEngine, RecordedFramesMatchTheReference) {
    const std::vector<tqtest::DepthImage> frames = tqtest::recordedDepth();
    if (frames.empty()) GTEST_SKIP() << "recorded depth frames are not here";
    for (const tqtest::DepthImage& f : frames) {
        SCOPED_TRACE(f.width);
        FalsePositiveFilterParams p = paramsFor(f.width, f.height);
        enableAll(p);
        expectMatchesReference(f.pixels, f.width, f.height, p);
        std::vector<uint16_t> out = f.pixels;
        ASSERT_EQ(runEngine(out, f.width, f.height, p), 0);
        // A strict increase: running every rule on a recorded frame must leave more pixels at 0
        // than the frame already had.
        EXPECT_GT(zeros(out), zeros(f.pixels)) << "a real frame has false positives to clear";
        // The same frame again, turned three clockwise quarter turns with every rule still on; the
        // rotated path must match the reference too.
        p.is_rot_enable = 1;
        p.clock_rot_90_times = 3;
        expectMatchesReference(f.pixels, f.width, f.height, p);
    }
}

TEST(FpEngine, WorkedCases) {
    // The blocks share p, and each puts back what it changed, so later blocks start from the same
    // record.
    FalsePositiveFilterParams p = paramsFor(12, 10);
    {
        SCOPED_TRACE("all invalid: unchanged");
        // Every pixel equals new_val, so there is no valid depth to judge and the image must come
        // back exactly as it went in.
        p.new_val = 500;
        std::vector<uint16_t> img(120, 500);
        EXPECT_EQ(runEngine(img, 12, 10, p), 0);
        EXPECT_EQ(img, std::vector<uint16_t>(120, 500));
        p.new_val = 0;
    }
    {
        SCOPED_TRACE("a lone pixel becomes new_val");
        p.new_val = 9;
        std::vector<uint16_t> img(120, 9);
        // Index 55 is row 4, column 7 of the 12-wide frame: a single valid pixel among new_val
        // pixels, expected to read 9 afterwards.
        img[55] = 1200;
        EXPECT_EQ(runEngine(img, 12, 10, p), 0);
        EXPECT_EQ(img[55], 9);
        p.new_val = 0;
    }
    {
        SCOPED_TRACE("max_size pixels are a speckle, one more is kept");
        p.max_size = 6;
        // This is a horizontal run of n pixels from index 24 (row 2, column 0). With max_size 6, n
        // = 6 is cleared to 0, because new_val is back to 0, and n = 7 survives.
        for (int n : {6, 7}) {
            std::vector<uint16_t> img(120, 0);
            for (int i = 0; i < n; ++i) img[24 + i] = 1500;
            EXPECT_EQ(runEngine(img, 12, 10, p), 0);
            EXPECT_EQ(img[24], n == 6 ? 0 : 1500) << n;
        }
        p.max_size = 80;
    }
    {
        SCOPED_TRACE("domains judged noise become 0 even when new_val is not");
        FalsePositiveFilterParams q = paramsFor(40, 20);
        // new_val 65535 fills the background, so only the 5 x 3 block at 1000 is valid. Its 15
        // pixels exceed max_size 2, so the speckle pass leaves it for the rules.
        q.new_val = 65535;
        q.max_size = 2;
        q.edgeBleedFilterParams.is_edgeBleedFilter_enable = 1;
        q.edgeBleedFilterParams.max_y_ratio = 0.0f;  // the coupling rule alone
        std::vector<uint16_t> img(800, 65535);
        for (int y = 5; y < 8; ++y)
            for (int x = 5; x < 10; ++x) img[y * 40 + x] = 1000;
        EXPECT_EQ(runEngine(img, 40, 20, q), 0);
        // Index 6 * 40 + 7 = 247 lies inside the block and must read 0, not 65535. The background
        // pixel at index 0 keeps new_val.
        EXPECT_EQ(img[6 * 40 + 7], 0);
        EXPECT_EQ(img[0], 65535);
    }
    {
        SCOPED_TRACE("rotation enabled with 0 or 4 turns: processed unrotated, result -1");
        // Unlike rotateDepthImage, which refuses 0 and 4 turns, the engine still filters the frame
        // and only reports -1.
        for (uint8_t turns : {0, 4}) {
            FalsePositiveFilterParams q = paramsFor(12, 10);
            q.is_rot_enable = 1;
            q.clock_rot_90_times = turns;
            q.max_size = 2;
            std::vector<uint16_t> img(120, 0);
            img[0] = img[1] = 1000;  // a speckle at the top left stays where it was and is cleared
            // Row 5, columns 0..9: ten pixels, above max_size 2. They are kept and show the rest
            // of the frame came through intact.
            for (int i = 60; i < 70; ++i) img[i] = 1500;
            EXPECT_EQ(runEngine(img, 12, 10, q), -1);
            EXPECT_EQ(img[0], 0);
            EXPECT_EQ(img[60], 1500);
        }
    }
    {
        SCOPED_TRACE("a domain without horizontal joins never matches the coupling rule");
        // Ten pixels in column 4 exceed max_size 2, so only the coupling rule could clear them;
        // pixel (4, 5) at index 64 shows it did not.
        FalsePositiveFilterParams q = paramsFor(12, 10);
        q.max_size = 2;
        q.edgeBleedFilterParams.is_edgeBleedFilter_enable = 1;
        q.edgeBleedFilterParams.max_y_ratio = 0.0f;
        std::vector<uint16_t> img(120, 0);
        for (int y = 0; y < 10; ++y) img[y * 12 + 4] = 2000;  // one column: vertical joins only
        EXPECT_EQ(runEngine(img, 12, 10, q), 0);
        EXPECT_EQ(img[5 * 12 + 4], 2000);
    }
    {
        SCOPED_TRACE("ground below with the default plane: fewer than 625 pixels are removed");
        for (int side : {24, 25}) {  // 576 and 625 pixels
            // The frame is 848 x 480 with the default ground parameters. The island sits near the
            // bottom, in rows 440..463 or 440..464.
            FalsePositiveFilterParams q = paramsFor(848, 480);
            q.groundBelowFilterParams.is_groundBelowFilter_enable = 1;
            Scene s(848, 480);
            s.island(400, 440, side, side, 1000);
            std::vector<uint16_t> img = s.px;
            EXPECT_EQ(runEngine(img, 848, 480, q), 0);
            // The expected kept value follows the island's ripple: column 410 is even, so 1000 +
            // 410 % 2 = 1000. Index 450 * 848 + 410 is inside the island in both sizes.
            EXPECT_EQ(img[450 * 848 + 410], side == 24 ? 0 : 1000 + 410 % 2) << side;
        }
    }
}

TEST(FpEngine, EdgeBleedRuns) {
    // e begins from the defaults. Each case below sets the window and the counts, while max_depth
    // keeps its default until the checks after the table.
    EdgeBleedNoiseParams e = defaultFpFilterParams().edgeBleedFilterParams;
    // Runs of (count, depth); a negative depth alternates between |depth| and |depth| + 1, so it forms no
    // run of its own.
    auto row = [](int width, std::initializer_list<std::pair<int, int>> runs) {
        std::vector<uint16_t> r;
        for (const auto& run : runs) {
            for (int i = 0; i < run.first; ++i) {
                const int x = static_cast<int>(r.size());
                // The alternation follows the absolute column x, not the position within the run.
                // So {5, -900} gives 900, 901, 900, 901, 900, and a later -900 run keeps
                // alternating.
                r.push_back(static_cast<uint16_t>(run.second >= 0 ? run.second : -run.second + x % 2));
            }
        }
        // Pads with zeros, or cuts, to exactly width pixels.
        r.resize(width, 0);
        return r;
    };
    struct Case {
        const char* name;
        std::vector<uint16_t> in;
        int bleed, border;
        float minX, maxX;
        std::vector<uint16_t> out;
    };
    const int W = 60;
    // With border_num 0, a run of at least bleed_num equal depths is erased whole. With border_num
    // above 0, only border_num pixels at each end go and the middle stays. A border wider than the
    // run erases just the run. A run is only judged inside the x window set by the two ratios.
    const Case cases[] = {
        {"40 equal depths are erased", row(W, {{5, -900}, {40, 1500}, {15, -900}}), 40, 0, 0, 1,
         row(W, {{5, -900}, {40, 0}, {15, -900}})},
        {"39 equal depths are kept", row(W, {{5, -900}, {39, 1500}, {16, -900}}), 40, 0, 0, 1,
         row(W, {{5, -900}, {39, 1500}, {16, -900}})},
        {"a run from column 0", row(W, {{45, 1500}, {15, -900}}), 40, 0, 0, 1, row(W, {{45, 0}, {15, -900}})},
        {"border pixels at each end", row(W, {{5, -900}, {12, 1500}, {43, -900}}), 10, 3, 0, 1,
         row(W, {{5, -900}, {3, 0}, {6, 1500}, {3, 0}, {43, -900}})},
        {"borders wider than the run stop at its ends", row(W, {{5, -900}, {4, 1500}, {51, -900}}), 3, 9, 0, 0.5f,
         row(W, {{5, -900}, {4, 0}, {51, -900}})},
        // The run reaching the right edge ends at the last column, which is not part of it.
        {"right edge", row(W, {{20, -900}, {40, 1500}}), 10, 0, 0, 1, row(W, {{20, -900}, {39, 0}, {1, 1500}})},
        // The window starts at column 31: the run is measured from column 30, so columns 0 .. 29, never
        // compared, stay.
        {"window starts inside a run", row(W, {{50, 1500}, {10, -900}}), 10, 0, 0.5f, 1,
         row(W, {{30, 1500}, {20, 0}, {10, -900}})},
        {"window ends before the run does", row(W, {{10, -900}, {50, 1500}}), 10, 0, 0, 0.5f,
         row(W, {{10, -900}, {50, 1500}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.bleed_num = static_cast<uint16_t>(c.bleed);
        e.border_num = static_cast<uint16_t>(c.border);
        e.min_x_ratio = c.minX;
        e.max_x_ratio = c.maxX;
        e.min_y_ratio = 0;
        e.max_y_ratio = 1;
        std::vector<uint16_t> img = c.in;
        // A 60 x 1 image, so its one row lies inside the y window 0..1. The engine stage and the
        // reference must both give the table's output.
        EXPECT_EQ(segmentContinuousPixels(img.data(), &e, W, 1), 0);
        EXPECT_EQ(img, c.out);
        std::vector<uint16_t> ref = c.in;
        tqref::fpEdgeBleed(ref, W, 1, e);
        EXPECT_EQ(ref, c.out);
    }
    // Rows outside the window, depths above max_depth and windows beyond the image.
    std::vector<uint16_t> img(W * 4, 1500);
    e.bleed_num = 10;
    e.border_num = 0;
    // An x window from -3 to 7 reaches past both sides of the image, and a NaN upper y ratio
    // together with it leaves the whole 4-row image unchanged.
    e.min_x_ratio = -3.0f;
    e.max_x_ratio = 7.0f;
    e.min_y_ratio = 0.5f;
    e.max_y_ratio = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(segmentContinuousPixels(img.data(), &e, W, 4), 0);
    EXPECT_EQ(img, std::vector<uint16_t>(W * 4, 1500));
    e.max_y_ratio = 9.0f;
    // Depth 1500 above max_depth 1499 keeps every run. At max_depth 1500 the rows from min_y_ratio
    // 0.5 of 4, that is row 2 onward, are erased, while row 0 stays.
    e.max_depth = 1499;
    EXPECT_EQ(segmentContinuousPixels(img.data(), &e, W, 4), 0);
    EXPECT_EQ(img, std::vector<uint16_t>(W * 4, 1500));
    e.max_depth = 1500;
    EXPECT_EQ(segmentContinuousPixels(img.data(), &e, W, 4), 0);
    EXPECT_EQ(img[0], 1500);
    EXPECT_EQ(img[2 * W], 0);
    // A null image or null parameters are refused with -1.
    EXPECT_EQ(segmentContinuousPixels(nullptr, &e, W, 4), -1);
    EXPECT_EQ(segmentContinuousPixels(img.data(), nullptr, W, 4), -1);
}

TEST(FpEngine, RotationByQuarterTurns) {
    // 3 x 2:  1 2 3 / 4 5 6
    const std::vector<uint16_t> src = {1, 2, 3, 4, 5, 6};
    struct Case {
        int turns;
        std::vector<uint16_t> out;
        int width, height;
    } const cases[] = {
        {1, {4, 1, 5, 2, 6, 3}, 2, 3},
        {2, {6, 5, 4, 3, 2, 1}, 3, 2},
        {3, {3, 6, 2, 5, 1, 4}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        std::vector<uint16_t> img = src;
        std::vector<uint16_t> scratch(6);
        int w = 3, h = 2;
        // The expected layouts are clockwise turns: one turn of 1 2 3 / 4 5 6 gives the 2-wide
        // rows 4 1 / 5 2 / 6 3. Width and height swap on odd turn counts.
        EXPECT_EQ(rotateDepthImage(img.data(), scratch.data(), c.turns, &w, &h), 0);
        EXPECT_EQ(img, c.out);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // Turning 4 - turns more completes a full circle, so both the pixels and the 3 x 2 size
        // come back.
        EXPECT_EQ(rotateDepthImage(img.data(), scratch.data(), 4 - c.turns, &w, &h), 0);
        EXPECT_EQ(img, src);
    }
    std::vector<uint16_t> img = src, scratch(6);
    int w = 3, h = 2;
    // Turn counts outside 1..3, a missing scratch or image buffer, a missing width and a zero
    // width are each refused. The checks that follow show no refused call touched the image or the
    // sizes.
    for (int turns : {0, 4, -1, 5}) {
        EXPECT_EQ(rotateDepthImage(img.data(), scratch.data(), turns, &w, &h), -1);
    }
    EXPECT_EQ(rotateDepthImage(img.data(), nullptr, 1, &w, &h), -1);
    EXPECT_EQ(rotateDepthImage(nullptr, scratch.data(), 2, &w, &h), -1);
    EXPECT_EQ(rotateDepthImage(img.data(), scratch.data(), 2, nullptr, &h), -1);
    int zero = 0;
    EXPECT_EQ(rotateDepthImage(img.data(), scratch.data(), 2, &zero, &h), -1);
    EXPECT_EQ(img, src);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
}

TEST(FpEngine, PatternConfirmationThroughTheStages) {
    // A smooth candidate at 1000 mm, 20 x 10 pixels, on a large background at 1000 * ratio; the
    // candidate stays when a background pixel at a similar depth borders it.
    struct Case {
        const char* name;
        double ratio;
        bool kept;
    } const cases[] = {
        {"ratio 1.1 within the tolerance", 1.1, true},
        {"ratio 1.2 in every direction", 1.2, false},
        {"ratio 0.9", 0.9, true},
        {"ratio 0.8: the candidate lies far behind its surroundings", 0.8, false},
    };
    const int W = 100, H = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FalsePositiveFilterParams p = paramsFor(W, H);
        p.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable = 1;
        // The background is 1000 * ratio with the x % 2 ripple (1100, 1200, 900 or 800). The
        // candidate is 20 x 10 at (40, 10), with depths 1000 and 1001.
        Scene s(W, H, static_cast<int>(1000 * c.ratio));
        s.fill(40, 10, 20, 10, 1000);
        const size_t N = static_cast<size_t>(W) * H;
        std::vector<uint16_t> img = s.px;
        // Buffers are sized for the stages: 6 bytes of work per pixel, marks and labels per pixel,
        // and sizes with N + 2 entries. A domain's label is its first pixel's index + 2, so labels
        // run from 2 upward.
        std::vector<uint8_t> work(6 * N);
        std::vector<int32_t> marks(N), labels(N), sizes(N + 2);
        DomainCandidates candidates;
        uint16_t joins[20], scores[20];
        // array and score_array are copied byte-wise into aligned locals, because the record's
        // multi-byte fields can sit at odd offsets (the loader test finds them at offsets such as
        // 53).
        std::memcpy(joins, reinterpret_cast<const uint8_t*>(&p) + offsetof(FalsePositiveFilterParams, array),
                    sizeof joins);
        std::memcpy(scores, reinterpret_cast<const uint8_t*>(&p.patternAmbiguityFilterParams) +
                                offsetof(PatternAmbiguityNoiseParams, score_array),
                    sizeof scores);
        SpeckleFilter(img.data(), work.data(), &p, marks.data(), labels.data(), sizes.data(), candidates, W, H, joins,
                      20, scores, 20);
        // Only the candidate qualifies; the large background is not listed.
        ASSERT_EQ(candidates.size(), 1u);
        const DomainCharacter& d = candidates[0];
        // The candidate's first pixel in row-major order is (40, 10), index 1040, so its label is
        // 1042 and sizes[1042] is 20 * 10 = 200.
        EXPECT_EQ(d.label, 10 * W + 40 + 2);
        EXPECT_EQ(d.min_x, 40);
        EXPECT_EQ(d.max_x, 59);
        EXPECT_EQ(d.min_y, 10);
        EXPECT_EQ(d.max_y, 19);
        EXPECT_EQ(sizes[d.label], 200);
        confirmRepeatDomain(img.data(), labels.data(), marks.data(), candidates, sizes.data(),
                            &p.patternAmbiguityFilterParams, W, H);
        // A domain is marked for removal when marks at its first pixel's index equals its label.
        // Confirmation must mark it exactly when the case expects it cleared.
        EXPECT_EQ(marks[d.label - 2] == d.label, !c.kept);
        // genFilteredImage applies the marks: the candidate pixel (50, 15) survives only when
        // kept, and the background pixel (50, 50) is never changed.
        genFilteredImage(img.data(), labels.data(), marks.data(), W, H);
        EXPECT_EQ(img[15 * W + 50] != 0, c.kept);
        EXPECT_EQ(img[50 * W + 50], s.at(50, 50));
    }
}

TEST(FpEngine, RefusesCallsItCannotServe) {
    FalsePositiveFilterParams p = paramsFor(16, 8);
    EXPECT_EQ(fp_filter_init(nullptr), nullptr);
    // Zero sides, and sizes of 32768 x 1 and 1 x 40000, are refused at init.
    for (const auto& size : {std::make_pair(0, 8), std::make_pair(16, 0), std::make_pair(32768, 1),
                             std::make_pair(1, 40000)}) {
        FalsePositiveFilterParams q = paramsFor(size.first, size.second);
        EXPECT_EQ(fp_filter_init(&q), nullptr) << size.first << "x" << size.second;
    }
    FpFilterHandle* h = fp_filter_init(&p);
    ASSERT_NE(h, nullptr);
    std::vector<uint16_t> img(16 * 8, 1234);
    EXPECT_EQ(fp_filter_Impl(nullptr, img.data(), 16, 8, &p), -1);
    EXPECT_EQ(fp_filter_Impl(h, nullptr, 16, 8, &p), -1);
    EXPECT_EQ(fp_filter_Impl(h, img.data(), 16, 8, nullptr), -1);
    // Sides 8 x 16 hold as many pixels as 16 x 8 but disagree with the record and the handle, and
    // are refused.
    EXPECT_EQ(fp_filter_Impl(h, img.data(), 8, 16, &p), -1);
    // A record (and frame) larger than the buffers were made for must not overrun them.
    FalsePositiveFilterParams larger = paramsFor(64, 64);
    std::vector<uint16_t> big(64 * 64, 1234);
    EXPECT_EQ(fp_filter_Impl(h, big.data(), 64, 64, &larger), -1);
    EXPECT_EQ(big, std::vector<uint16_t>(64 * 64, 1234));
    // The handle still works after the refused calls.
    EXPECT_EQ(fp_filter_Impl(h, img.data(), 16, 8, &p), 0);
    EXPECT_EQ(fp_filter_deinit(h), 0);
    // Deinit clears the handle's labels pointer. After that, Impl refuses the handle, and a second
    // deinit still returns 0.
    EXPECT_EQ(h->labels, nullptr);
    EXPECT_EQ(fp_filter_Impl(h, img.data(), 16, 8, &p), -1);
    EXPECT_EQ(fp_filter_deinit(h), 0);
    std::free(h);
    EXPECT_EQ(fp_filter_deinit(nullptr), -1);
}

TEST(FpEngine, UntrustedRecordsNeverDivideByZeroOrLeaveTheImage) {
    struct Case {
        const char* name;
        int width, height;
        void (*tune)(FalsePositiveFilterParams&);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The lambdas convert to plain function pointers and so cannot capture. The values they need
    // live in statics, reassigned each time the test runs.
    static float huge;
    huge = 1e30f;
    static float notANumber;
    notANumber = nan;
    const Case cases[] = {
        {"gap 0", 40, 30, [](FalsePositiveFilterParams& p) { p.gap = 0; }},
        {"pattern rule on fewer than 20 rows", 50, 7, [](FalsePositiveFilterParams& p) {
             for (int i = 0; i < 20; ++i) p.patternAmbiguityFilterParams.score_array[i] = 0;
         }},
        {"NaN ratios", 40, 30, [](FalsePositiveFilterParams& p) {
             p.edgeBleedFilterParams.min_x_ratio = notANumber;
             p.edgeBleedFilterParams.min_y_ratio = notANumber;
             p.patternAmbiguityFilterParams.search_ratio = notANumber;
             p.textureSparsityFilterParams.max_w_ratio = notANumber;
         }},
        {"huge and negative ratios", 40, 30, [](FalsePositiveFilterParams& p) {
             p.edgeBleedFilterParams.min_x_ratio = -huge;
             p.edgeBleedFilterParams.max_x_ratio = huge;
             p.edgeBleedFilterParams.max_y_ratio = huge;
             p.patternAmbiguityFilterParams.search_ratio = huge;
             p.patternAmbiguityFilterParams.max_x_ratio = huge;
             p.patternAmbiguityFilterParams.max_y_ratio = huge;
         }},
        {"zero focal lengths", 40, 30, [](FalsePositiveFilterParams& p) {
             p.groundBelowFilterParams.fx = 0;
             p.groundBelowFilterParams.fy = 0;
         }},
        {"flags of 2 are off", 40, 30, [](FalsePositiveFilterParams& p) {
             p.edgeBleedFilterParams.is_edgeBleedFilter_enable = 2;
             p.textureSparsityFilterParams.is_textureSparsityFilter_enable = 2;
             p.patternAmbiguityFilterParams.is_patternAmbiguityFilter_enable = 2;
             p.groundBelowFilterParams.is_groundBelowFilter_enable = 2;
             p.boxSelectedFilterParams.is_boxSelectedFilter_enable = 2;
             p.is_rot_enable = 2;
         }},
        {"zero mean", 40, 30, [](FalsePositiveFilterParams& p) { p.new_val = 9; }},
    };
    // Each case only has to agree with the reference, in result and pixels. The 50 x 7 frame gives
    // the pattern rule fewer than 20 rows to work with.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FalsePositiveFilterParams p = paramsFor(c.width, c.height);
        enableAll(p);
        c.tune(p);
        std::vector<uint16_t> img = patchyScene(c.width, c.height, 7);
        // The new_val 9 case is recognised by its value and repainted.
        if (p.new_val == 9) {
            for (size_t i = 0; i < img.size(); i += 2) img[i] = 0;  // depths of 0 and 1 average to 0
            for (size_t i = 1; i < img.size(); i += 2) img[i] = 1;
        }
        expectMatchesReference(img, c.width, c.height, p);
    }
    // Flags other than 1 change nothing beyond the speckle pass.
    FalsePositiveFilterParams off = paramsFor(40, 30);
    // The same record with three flags set to 2 must give the same pixels as the record with the
    // defaults. Return codes are not compared here.
    FalsePositiveFilterParams two = off;
    two.edgeBleedFilterParams.is_edgeBleedFilter_enable = 2;
    two.textureSparsityFilterParams.is_textureSparsityFilter_enable = 2;
    two.boxSelectedFilterParams.is_boxSelectedFilter_enable = 2;
    std::vector<uint16_t> a = patchyScene(40, 30, 3), b = a;
    runEngine(a, 40, 30, off);
    runEngine(b, 40, 30, two);
    EXPECT_EQ(a, b);
}

TEST(FpEngine, DepthSumsBeyond32Bits) {
    // A 200 x 200 island at 60000 mm: its depth sum (2.4e9) does not fit 32 signed bits. Its mean is
    // above the texture rule's 50000 limit, so the rule must keep it; every other test of the rule
    // passes (an open lower edge, the largest size tier).
    const int W = 700, H = 700;
    FalsePositiveFilterParams p = paramsFor(W, H);
    p.textureSparsityFilterParams.is_textureSparsityFilter_enable = 1;
    // A max_size of 65535 lets the 40000-pixel island pass the texture rule's size limit.
    p.textureSparsityFilterParams.max_size = 65535;
    p.textureSparsityFilterParams.max_depth = 50000;
    Scene s(W, H, 3000);
    // Rows and columns 100..299 hold 60000 + x % 2, with the zero ring at 99 and 300. The probe at
    // (200, 200) has an even x, so it reads exactly 60000.
    s.island(100, 100, 200, 200, 60000);
    std::vector<uint16_t> img = s.px;
    // A sum of about 2.4e9 kept in 32 signed bits would wrap past 2147483647 and give a mean far
    // below 50000, so the island would be cleared here.
    ASSERT_EQ(runEngine(img, W, H, p), 0);
    EXPECT_EQ(img[200 * W + 200], 60000);
    p.textureSparsityFilterParams.max_depth = 65535;  // and with the mean under the limit it goes
    img = s.px;
    ASSERT_EQ(runEngine(img, W, H, p), 0);
    EXPECT_EQ(img[200 * W + 200], 0);
}

TEST(FpEngine, RecordsAtAnyAddressReadTheSame) {
    // A blob carries the record from its second byte: every multi-byte field sits at an odd address.
    FalsePositiveFilterParams p = paramsFor(97, 61);
    enableAll(p);
    // One spare byte in front, so the record starts at an odd address inside blob.
    std::vector<uint8_t> blob(1 + sizeof p);
    std::memcpy(blob.data() + 1, &p, sizeof p);
    const auto* odd = reinterpret_cast<const FalsePositiveFilterParams*>(blob.data() + 1);
    std::vector<uint16_t> a = patchyScene(97, 61, 11), b = a;
    FpFilterHandle* h = fp_filter_init(odd);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fp_filter_Impl(h, a.data(), 97, 61, odd), 0);
    fp_filter_deinit(h);
    std::free(h);
    // The same record at an ordinary address, run through runEngine, must produce the same image.
    EXPECT_EQ(runEngine(b, 97, 61, p), 0);
    EXPECT_EQ(a, b);
}

TEST(FpEngine, OneEngineServesManyFramesWithoutCarryingState) {
    FalsePositiveFilterParams p = paramsFor(97, 61);
    enableAll(p);
    FpFilterHandle* h = fp_filter_init(&p);
    ASSERT_NE(h, nullptr);
    // Each frame through the reused handle must equal a run of a fresh engine, so nothing left
    // from an earlier frame changes a later one.
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        std::vector<uint16_t> img = patchyScene(97, 61, seed), fresh = img;
        EXPECT_EQ(fp_filter_Impl(h, img.data(), 97, 61, &p), 0);
        EXPECT_EQ(runEngine(fresh, 97, 61, p), 0);
        EXPECT_EQ(img, fresh) << seed;
    }
    fp_filter_deinit(h);
    std::free(h);
}

}  // namespace
