// tqdepth run DispOutliersFilter --params-ini: the engine with a parameter file's record over depth images,
// the record saved in the writer's layout and run again from there, and the refusals of the options.
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace tqtest;

// The filter's defaults, unscaled, for 64 x 48 frames, in the loader's own layout.
const char* const kParams =
    "[speckleFilterParams]\nimg_width=64\nimg_height=48\nnew_val=0\nmax_speckle_size=50\nmax_diff=8\n"
    "[dubiousJudgeParams]\nmax_pixel_count=3600\nmin_disp_mean=1400\nmax_y_ratio=1\nmax_w_ratio=0.4\n"
    "max_h_ratio=0.4\nmax_disp_contrast=1\nroi_count=1\nroi_coord1=0.5,0.5,1,1\n"
    "[isolateJudgeParams]\nisolate_neighbor_dist=50\nisolate_direction_num=2\nisolate_neighbor_dist_second=35\n"
    "isolate_diff_max=30\nisolate_diff_num=1\nisolate_diff_interval1=440,1500\n"
    "[nearDubiousJudgeParams]\nmax_pixel_count=500\nmax_disp_contrast=1\nnearnoise_interval=1564,1971\n"
    "roi_count=1\nmax_pixel_count_big_noise=900\nroi_count_big_noise=0\nroi_coord1=0.5,0.5,1,1\n"
    "[nearIsolateJudgeParams]\nisolate_neighbor_dist=50\nisolate_direction_num=2\nisolate_neighbor_dist_second=35\n"
    "isolate_diff_max=30\nisolate_diff_num=1\nisolate_diff_interval1=320,720\n";

// A background of 1000 with an 8 x 8 far outlier of 2000 at (42, 28).
tqdepth::DepthImage scene(int width = 64, int height = 48, uint16_t block = 2000) {
    // The product is taken in size_t, so the pixel count is computed at that width before the
    // vector is filled with the 1000 background.
    tqdepth::DepthImage image{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height, 1000)};
    for (int y = 28; y < 36; ++y) {
        for (int x = 42; x < 50; ++x) image.pixels[static_cast<size_t>(y) * width + x] = block;
    }
    return image;
}

// Adds a helper that writes parameter files into the scratch directory that the fixture provides.
class ToolOutliersTest : public ToolTest {
protected:
    // Writes the text to dir/name and returns that path; writing again under the same name
    // replaces the earlier file.
    std::string params(const std::string& name, const std::string& text) {
        const std::string path = dir / name;
        std::ofstream(path) << text;
        return path;
    }
};

// Checks three things: the engine clears the outlier block, the record is written in the writer's
// layout, and a run from that saved record gives the same frame.
TEST_F(ToolOutliersTest, RunsTheEngineWithTheFileAndSavesItsRecord) {
    const std::string in = input("a.png", scene(), tqdepth::ImageFormat::Png);
    const std::string saved = dir / "saved.ini";
    const ToolRun r = run({"run", "DispOutliersFilter", "--params-ini", params("p.ini", kParams), "--save-params-ini",
                           saved, in, "-o", out()});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.err;
    // scene(64, 48, 0) is the same frame with the block set to 0, so every block pixel must come
    // out as 0 and every background pixel must stay 1000.
    EXPECT_EQ(tqdepth::readDepthImage(out("a.png")).pixels, scene(64, 48, 0).pixels);
    std::ifstream file(saved);
    std::stringstream text;
    text << file.rdbuf();
    // rfind with position 0 tests for a prefix, and it passes only at index 0. The writer's
    // section name begins with a capital S while kParams spells it in lower case, so the second
    // run shows that the loader accepts both spellings.
    EXPECT_EQ(text.str().rfind("[SpeckleFilterParams]\nimg_width=64\nimg_height=48\n", 0), 0u) << text.str();

    // Output goes to dir/again, so the first run's a.png is not overwritten. A matching result
    // shows the saved record reproduces the loaded one.
    const ToolRun again = run({"run", "DispOutliersFilter", "--params-ini", saved, in, "-o", dir / "again"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(tqdepth::readDepthImage(dir / "again/a.png").pixels, scene(64, 48, 0).pixels);
}

// Each of these runs must fail, and each failure message must name its cause.
TEST_F(ToolOutliersTest, RefusesWhatTheFileCannotServe) {
    const std::string p = params("p.ini", kParams);
    const std::string wrongSize = input("b.png", scene(32, 48), tqdepth::ImageFormat::Png);
    // The file declares img_width=64, so a 32-wide input is refused, and the message quotes the
    // input's own size.
    expectRefusal(run({"run", "DispOutliersFilter", "--params-ini", p, wrongSize, "-o", out()}), "is 32x48 but");
    expectRefusal(run({"run", "TemporalFilter", "--params-ini", p, "-o", out()}), "is for DispOutliersFilter");
    // Asking to save a record without loading one is refused.
    expectRefusal(run({"run", "DispOutliersFilter", "--save-params-ini", p, "-o", out()}), "give both");
    // Once the file supplies the parameters, any --set is refused.
    expectRefusal(run({"run", "DispOutliersFilter", "--params-ini", p, "--set", "search_range_mode=1", "-o", out()}),
                  "--set has nothing to set");
    // An unreadable path is checked by its exit status and its stderr text.
    const ToolRun missing = run({"run", "DispOutliersFilter", "--params-ini", dir / "none.ini", "-o", out()});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("cannot read the parameter file"), std::string::npos) << missing.err;
}

}  // namespace
