// The disparity-outlier engine through librefine's exports against the plain reference: crafted scenes
// that each show one rule (with the rule's outcome as a literal expectation), a scene that tells a
// reference carried across rays from one reset for every ray, random and recorded scenes, one handle
// reused across different scenes, the stages driven one by one, and the refusals of sizes, handles and
// images the engine cannot serve.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "reference/disp_outliers_reference.h"
#include "refine/engines/disp_outliers_engine.h"
#include "support/disp_outliers_scenes.h"
#include "support/refine_exports.h"

namespace {

using namespace tqtest;
using Params = DispOutliersFilterParams;

// The engine's exports, looked up as a caller finds them.
struct Engine {
    decltype(&do_filter_init) init = TQ_REFINE_EXPORT(do_filter_init);
    decltype(&do_filter_deinit) deinit = TQ_REFINE_EXPORT(do_filter_deinit);
    decltype(&do_filter_impl) impl = TQ_REFINE_EXPORT(do_filter_impl);
    decltype(&SpeckleFilter_farnoise) segment = TQ_REFINE_EXPORT(SpeckleFilter_farnoise);
    decltype(&findDubiousAndIsolatedDomain) farFirst = TQ_REFINE_EXPORT(findDubiousAndIsolatedDomain);
    decltype(&replenishIsolatedDomain) farSecond = TQ_REFINE_EXPORT(replenishIsolatedDomain);
    decltype(&findNearDubiousAndIsolatedDomain) nearFirst = TQ_REFINE_EXPORT(findNearDubiousAndIsolatedDomain);
    decltype(&replenishNearIsolatedDomain) nearSecond = TQ_REFINE_EXPORT(replenishNearIsolatedDomain);
    decltype(&genFilteredImage_farnoise) erase = TQ_REFINE_EXPORT(genFilteredImage_farnoise);

    bool complete() const {
        return init && deinit && impl && segment && farFirst && farSecond && nearFirst && nearSecond && erase;
    }
};

const Engine& engine() {
    static const Engine e;
    return e;
}

// A handle released as its owner must: buffers through the engine, the record with free().
struct Handle {
    DoFilterHandle* h;
    explicit Handle(const Params& p) : h(engine().init(p)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h != nullptr) engine().deinit(h);
        std::free(h);
    }
};

std::vector<uint16_t> runEngine(const DisparityScene& s, const Params& p) {
    Handle handle(p);
    EXPECT_NE(handle.h, nullptr);
    std::vector<uint16_t> out = s.pixels;
    EXPECT_EQ(engine().impl(handle.h, out.data(), s.width, s.height, p), 0);
    return out;
}

class DispOutliersEngine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine().complete()) << "librefine.so or an engine export not found"; }
};

// The output of a crafted scene: every pixel as in the input except the listed rectangles, which hold the
// listed values.
struct Expected {
    int x, y, w, h;
    uint16_t value;
};

std::vector<uint16_t> expectedImage(const DisparityScene& s, const std::vector<Expected>& changes) {
    DisparityScene out = s;
    for (const Expected& c : changes) out.fill(c.x, c.y, c.w, c.h, c.value);
    return out.pixels;
}

// A 9 x 9 block of `ring` with a 3 x 3 hole of `hole` at (40, 28) on a background of 1000.
DisparityScene ringScene(uint16_t ring, uint16_t hole) {
    DisparityScene s(64, 48, 1000);
    s.fill(40, 28, 9, 9, ring).fill(43, 31, 3, 3, hole);
    return s;
}

// A ring of 2000 (14 x 14 at (36, 24)) around an 8 x 8 block of 2020, which its own rays cannot isolate.
DisparityScene clusterScene() {
    DisparityScene s(64, 48, 1000);
    s.fill(36, 24, 14, 14, 2000).fill(39, 27, 8, 8, 2020);
    return s;
}

TEST_F(DispOutliersEngine, CraftedScenesShowEachRule) {
    struct Case {
        const char* name;
        DisparityScene scene;
        std::function<void(Params&)> tune;
        std::vector<Expected> changes;
    };
    const auto none = [](Params&) {};
    Case cases[] = {
        {"an isolated far block is erased",
         DisparityScene(64, 48, 1000).fill(42, 28, 8, 8, 2000),
         none,
         {{42, 28, 8, 8, 0}}},
        {"a ring around a hole is tested from its nearest pixel and erased",
         ringScene(2000, 0),
         none,
         {{40, 28, 9, 9, 0}}},
        {"a block isolated only by its isolated neighbour goes with it", clusterScene(), none, {{36, 24, 14, 14, 0}}},
        {"a near block below its surroundings is erased",
         DisparityScene(64, 48, 2000).fill(42, 28, 8, 8, 1600),
         none,
         {{42, 28, 8, 8, 0}}},
        {"with a non-zero invalid value speckles take it and outliers become 0",
         DisparityScene(64, 48, 1000).fill(2, 2, 6, 4, 500).fill(20, 10, 2, 1, 3000).fill(42, 28, 8, 8, 2000),
         [](Params& p) { p.spec_params.new_val = 500; },
         {{20, 10, 2, 1, 500}, {42, 28, 8, 8, 0}}},
        {"an empty far ROI list keeps every far block",
         DisparityScene(64, 48, 1000).fill(42, 28, 8, 8, 2000),
         [](Params& p) { p.dub_far_params.roi_coords.clear(); },
         {}},
        {"rays that only leave the image find no step", DisparityScene(64, 48, 0).fill(42, 28, 8, 8, 2000), none, {}},
        {"a far block in the offset range mode",
         DisparityScene(64, 48, 200).fill(42, 28, 8, 8, 1000),
         [](Params& p) { p = outlierDefaults(true, 64, 48); },
         {{42, 28, 8, 8, 0}}},
        {"the same block under the full range is too low",
         DisparityScene(64, 48, 200).fill(42, 28, 8, 8, 1000),
         none,
         {}},
        {"a block too wide for the far window stays", DisparityScene(64, 48, 1000).fill(34, 30, 27, 2, 2000), none, {}},
        {"a near block in a big-noise ROI may be larger",
         DisparityScene(64, 48, 2000).fill(16, 2, 9, 9, 1600).fill(2, 2, 9, 9, 1600),
         [](Params& p) {
             p.dub_near_params.max_pixel_count = 50;
             p.dub_near_params.roi_coords = {{0.0f, 0.0f, 1.0f, 1.0f}};
         },
         {{16, 2, 9, 9, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Params p = outlierDefaults(false, c.scene.width, c.scene.height);
        c.tune(p);
        const std::vector<uint16_t> out = runEngine(c.scene, p);
        EXPECT_EQ(out, expectedImage(c.scene, c.changes));
        EXPECT_EQ(out, tqref::dispOutliers(c.scene.pixels, c.scene.width, c.scene.height, p));
    }
}

// A 1 x 5 bar on a background. Its first-pass rays all start at the bar's centre; with the reference
// carried from ray to ray, the diagonal rays upwards measure from the bar's bottom pixel (left there by
// the downward ray), three rows away, and do not count: 6 of 8 rays isolate. Measured from the centre
// they would count, and all 8 would.
TEST_F(DispOutliersEngine, RaysMeasureFromTheReferenceEarlierRaysLeft) {
    DisparityScene s(32, 32, 1000);
    s.fill(16, 14, 1, 5, 2000);
    Params p = outlierDefaults(false, 32, 32);
    p.spec_params.max_speckle_size = 2;
    p.dub_far_params.roi_coords = {{0.0f, 0.0f, 1.0f, 1.0f}};
    p.iso_far_params.isolate_neighbor_dist = 3;
    p.iso_far_params.isolate_diff_max = 0;  // no isolated neighbours in the second pass
    for (uint16_t needed : {6, 7}) {
        SCOPED_TRACE(needed);
        p.iso_far_params.isolate_direction_num = needed;
        const std::vector<uint16_t> out = runEngine(s, p);
        EXPECT_EQ(out, needed == 6 ? expectedImage(s, {{16, 14, 1, 5, 0}}) : s.pixels);
        EXPECT_EQ(out, tqref::dispOutliers(s.pixels, 32, 32, p));
    }
}

TEST_F(DispOutliersEngine, RandomScenesMatchTheReference) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{64, 48}, {97, 61}, {1, 50}, {50, 1}, {160, 100}, {320, 200}};
    size_t erased = 0;
    for (const Size& size : sizes) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " seed " << seed);
            const uint16_t invalid = seed == 4 ? 7 : 0;
            const DisparityScene s = randomOutlierScene(size.width, size.height, seed, 1100 + 100 * seed, invalid);
            Params p = outlierDefaults(seed % 2 == 0, size.width, size.height);
            p.spec_params.new_val = invalid;
            if (seed == 3) {
                // Wider ROIs, a second near window and more distant neighbours reach more rules.
                p.dub_far_params.roi_coords.push_back({0.0f, 0.0f, 0.6f, 0.7f});
                p.dub_near_params.roi_coords_big_noise.push_back({0.5f, 0.2f, 1.0f, 0.9f});
                p.iso_far_params.isolate_neighbor_dist_second = 80;
                p.iso_near_params.isolate_diff_max = 60;
            }
            const std::vector<uint16_t> out = runEngine(s, p);
            ASSERT_EQ(out, tqref::dispOutliers(s.pixels, s.width, s.height, p));
            for (size_t i = 0; i < out.size(); ++i) erased += out[i] == 0 && s.pixels[i] != 0;
        }
    }
    EXPECT_GT(erased, 1000u) << "the scenes must hold outliers for the comparison to mean anything";
}

TEST_F(DispOutliersEngine, RecordedFramesMatchTheReference) {
    const std::vector<DisparityScene> scenes = recordedDisparity();
    if (scenes.empty()) GTEST_SKIP() << "recorded frames not found in " << TQ_DATA_DIR;
    for (const DisparityScene& s : scenes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        for (bool offset80 : {false, true}) {
            Params p = outlierDefaults(offset80, s.width, s.height);
            p.spec_params.max_diff = 16;
            EXPECT_EQ(runEngine(s, p), tqref::dispOutliers(s.pixels, s.width, s.height, p));
        }
    }
}

// Every run starts from cleared tables, though a run clears only what the run before it wrote: a domain
// seeded where an isolated one was must not inherit its verdict.
TEST_F(DispOutliersEngine, OneHandleServesSceneAfterScene) {
    const int w = 64, h = 48;
    const DisparityScene outlier = DisparityScene(w, h, 1000).fill(42, 28, 8, 8, 2000);
    const DisparityScene sameSeedKept = DisparityScene(w, h, 1000).fill(42, 28, 12, 8, 1300);
    const DisparityScene random1 = randomOutlierScene(w, h, 11);
    const DisparityScene random2 = randomOutlierScene(w, h, 12, 1600);
    const Params p = outlierDefaults(false, w, h);
    Handle handle(p);
    ASSERT_NE(handle.h, nullptr);
    for (const DisparityScene* s : {&outlier, &sameSeedKept, &random1, &random2, &outlier, &random1, &sameSeedKept}) {
        std::vector<uint16_t> out = s->pixels;
        ASSERT_EQ(engine().impl(handle.h, out.data(), w, h, p), 0);
        EXPECT_EQ(out, tqref::dispOutliers(s->pixels, w, h, p));
        if (s == &sameSeedKept) {
            EXPECT_EQ(out, s->pixels);
        }
    }
}

// The stages one by one on the caller's own buffers, as a caller that inspects the tables drives them.
struct Stages {
    int width, height;
    std::vector<int32_t> labels;
    std::vector<uint32_t> work;  // 4-byte aligned, 8 bytes a pixel
    std::vector<DomainCharacter_farnoise> domains, farDubious, farIsolated, nearDubious, nearIsolated;

    Stages(int w, int h)
        : width(w),
          height(h),
          labels(static_cast<size_t>(w) * h),
          work(2 * static_cast<size_t>(w) * h),
          domains(labels.size()),
          farDubious(labels.size()),
          farIsolated(labels.size()),
          nearDubious(labels.size()),
          nearIsolated(labels.size()) {}

    void segment(std::vector<uint16_t>& image, const Params& p) {
        engine().segment(image.data(), work.data(), p, domains.data(), labels.data(), width, height);
    }
    void farFirst(const std::vector<uint16_t>& image, const Params& p) {
        engine().farFirst(labels.data(), image.data(), domains.data(), farDubious.data(), farIsolated.data(), p, width,
                          height);
    }
    void farSecond(const std::vector<uint16_t>& image, const Params& p) {
        engine().farSecond(labels.data(), image.data(), domains.data(), farDubious.data(), farIsolated.data(), p, width,
                           height);
    }
    void nearFirst(const std::vector<uint16_t>& image, const Params& p) {
        engine().nearFirst(labels.data(), image.data(), domains.data(), nearDubious.data(), nearIsolated.data(), p,
                           width, height);
    }
    void nearSecond(const std::vector<uint16_t>& image, const Params& p) {
        engine().nearSecond(labels.data(), image.data(), domains.data(), nearDubious.data(), nearIsolated.data(), p,
                            width, height);
    }
    void erase(std::vector<uint16_t>& image) {
        engine().erase(image.data(), labels.data(), farIsolated.data(), nearIsolated.data(), width, height);
    }
    size_t at(int x, int y) const { return static_cast<size_t>(y) * width + x; }
};

void expectSameDomains(const std::vector<DomainCharacter_farnoise>& got,
                       const std::vector<tqref::OutlierDomain>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const bool present = got[i].label >= 2;
        ASSERT_EQ(present, want[i].label >= 2) << "entry " << i;
        if (!present) continue;
        const DomainCharacter_farnoise& g = got[i];
        const tqref::OutlierDomain& r = want[i];
        EXPECT_EQ(std::vector<int>({g.x, g.y, g.label, g.min_x, g.max_x, g.min_y, g.max_y, g.pixel_count, g.mean}),
                  std::vector<int>({r.x, r.y, r.label, r.minX, r.maxX, r.minY, r.maxY, r.count, r.mean}))
            << "entry " << i;
        EXPECT_EQ(g.contrast, r.contrast) << "entry " << i;
    }
}

TEST_F(DispOutliersEngine, StagesFillTheTablesOfTheReference) {
    for (uint32_t seed : {21u, 22u}) {
        SCOPED_TRACE(seed);
        const DisparityScene s = randomOutlierScene(97, 61, seed, 1500);
        const Params p = outlierDefaults(seed == 22, s.width, s.height);
        const tqref::OutlierRun want = tqref::dispOutliersRun(s.pixels, s.width, s.height, p);
        Stages st(s.width, s.height);
        std::vector<uint16_t> image = s.pixels;
        st.segment(image, p);
        st.farFirst(image, p);
        st.farSecond(image, p);
        st.nearFirst(image, p);
        st.nearSecond(image, p);
        st.erase(image);
        EXPECT_EQ(image, want.image);
        EXPECT_EQ(std::vector<int>(st.labels.begin(), st.labels.end()), want.labels);
        expectSameDomains(st.domains, want.domains);
        expectSameDomains(st.farDubious, want.farDubious);
        expectSameDomains(st.farIsolated, want.farIsolated);
        expectSameDomains(st.nearDubious, want.nearDubious);
        expectSameDomains(st.nearIsolated, want.nearIsolated);
    }
}

TEST_F(DispOutliersEngine, ARingIsAnchoredAtItsNearestPixelToTheRight) {
    // The ring's centre (44, 32) lies in the hole; the nearest ring pixels are at x 42 and 46 on its row
    // (left and right of the hole) and at y 30 and 34 on its column (above and below): the right one wins.
    const DisparityScene s = ringScene(2000, 0);
    const Params p = outlierDefaults(false, s.width, s.height);
    Stages st(s.width, s.height);
    std::vector<uint16_t> image = s.pixels;
    st.segment(image, p);
    st.farFirst(image, p);
    const size_t seed = st.at(40, 28);
    ASSERT_GE(st.domains[seed].label, 2);
    EXPECT_EQ(st.domains[seed].x, 44);
    EXPECT_EQ(st.domains[seed].y, 32);
    ASSERT_GE(st.farIsolated[seed].label, 2);
    EXPECT_EQ(st.farIsolated[seed].x, 46);
    EXPECT_EQ(st.farIsolated[seed].y, 32);
}

TEST_F(DispOutliersEngine, TheSecondPassIsolatesNeighboursOfIsolatedDomains) {
    const DisparityScene s = clusterScene();
    const Params p = outlierDefaults(false, s.width, s.height);
    Stages st(s.width, s.height);
    std::vector<uint16_t> image = s.pixels;
    st.segment(image, p);
    st.farFirst(image, p);
    const size_t ring = st.at(36, 24);
    const size_t inner = st.at(39, 27);
    EXPECT_GE(st.farIsolated[ring].label, 2);
    EXPECT_GE(st.farDubious[inner].label, 2);
    EXPECT_LT(st.farIsolated[inner].label, 2) << "every ray of the inner block ends at the ring, 20 above it";
    st.farSecond(image, p);
    EXPECT_GE(st.farIsolated[inner].label, 2);
    EXPECT_EQ(st.farIsolated[inner].x, 43) << "entries of the second pass keep the centre";
    EXPECT_EQ(st.farIsolated[inner].y, 31);
}

TEST_F(DispOutliersEngine, RefusesSidesBeyondThePackedCoordinates) {
    struct Case {
        int width, height;
        bool accepted;
    };
    const Case cases[] = {
        {32767, 1, true}, {1, 32767, true}, {32768, 1, false}, {1, 32768, false}, {65535, 65535, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Params p = outlierDefaults(false, c.width, c.height);
        Handle handle(p);
        EXPECT_EQ(handle.h != nullptr, c.accepted);
        if (handle.h == nullptr) continue;
        // A line with one far outlier at the end of the far window, where the packed coordinates peak.
        p.dub_far_params.roi_coords = {{-1.0f, -1.0f, 2.0f, 2.0f}};
        p.spec_params.max_speckle_size = 0;
        DisparityScene s(c.width, c.height, 1000);
        if (c.width > 1)
            s.fill(c.width - 3, 0, 1, 1, 2000);
        else
            s.fill(0, c.height - 3, 1, 1, 2000);
        std::vector<uint16_t> out = s.pixels;
        ASSERT_EQ(engine().impl(handle.h, out.data(), c.width, c.height, p), 0);
        EXPECT_EQ(out, expectedImage(s, {{c.width > 1 ? c.width - 3 : 0, c.width > 1 ? 0 : c.height - 3, 1, 1, 0}}));
    }
}

TEST_F(DispOutliersEngine, ServesOnlyTheSizeItWasMadeFor) {
    const DisparityScene s = DisparityScene(64, 48, 1000).fill(42, 28, 8, 8, 2000);
    const Params p = outlierDefaults(false, 64, 48);
    Handle handle(p);
    ASSERT_NE(handle.h, nullptr);
    // The record of a call does not change the handle's size: a record naming another size is served at
    // the handle's, and an image of the record's size is refused.
    Params otherSize = p;
    otherSize.spec_params.img_width = 32;
    std::vector<uint16_t> out = s.pixels;
    EXPECT_EQ(engine().impl(handle.h, out.data(), 64, 48, otherSize), 0);
    EXPECT_EQ(out, expectedImage(s, {{42, 28, 8, 8, 0}}));
    out = s.pixels;
    EXPECT_EQ(engine().impl(handle.h, out.data(), 32, 48, otherSize), -2);
    EXPECT_EQ(engine().impl(handle.h, out.data(), 64, -48, p), -2);
    EXPECT_EQ(engine().impl(nullptr, out.data(), 64, 48, p), -1);
    EXPECT_EQ(engine().impl(handle.h, nullptr, 64, 48, p), -3);
    EXPECT_EQ(out, s.pixels) << "refused calls leave the image untouched";
    EXPECT_EQ(engine().deinit(nullptr), -1);
    EXPECT_EQ(engine().deinit(handle.h), 0);
    EXPECT_EQ(engine().impl(handle.h, out.data(), 64, 48, p), -1) << "a released handle serves no image";
    EXPECT_EQ(out, s.pixels);
    EXPECT_EQ(engine().deinit(handle.h), 0) << "releasing twice is harmless";
}

TEST_F(DispOutliersEngine, StagesIgnoreArgumentsTheyCannotServe) {
    const Params p = outlierDefaults(false, 8, 8);
    Stages st(8, 8);
    std::vector<uint16_t> image(64, 1000);
    const std::vector<uint16_t> before = image;
    engine().segment(nullptr, st.work.data(), p, st.domains.data(), st.labels.data(), 8, 8);
    engine().segment(image.data(), reinterpret_cast<uint8_t*>(st.work.data()) + 1, p, st.domains.data(),
                     st.labels.data(), 8, 8);
    engine().segment(image.data(), st.work.data(), p, st.domains.data(), st.labels.data(), 0, 8);
    engine().segment(image.data(), st.work.data(), p, st.domains.data(), st.labels.data(), 40000, 1);
    engine().farFirst(st.labels.data(), image.data(), nullptr, st.farDubious.data(), st.farIsolated.data(), p, 8, 8);
    engine().erase(image.data(), st.labels.data(), st.farIsolated.data(), nullptr, 8, 8);
    EXPECT_EQ(image, before);
    EXPECT_EQ(st.labels, std::vector<int32_t>(64, 0));
}

}  // namespace
