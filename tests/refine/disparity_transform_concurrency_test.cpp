// DisparityTransform reconfigured from one thread while another converts frames: every frame must come
// out converted entirely with one configuration or the other, never with a table half rebuilt.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "reference/disparity_reference.h"
#include "support/disparity_frames.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

TEST(DisparityTransformConcurrency, ReconfigurationNeverLandsInTheMiddleOfAFrame) {
    FilterPtr filter = createFilter("DisparityTransform");
    ASSERT_TRUE(filter);
    const TQDisparityParam p = stereoParam(50.0f, 500.0, 12, 2);
    DisparityFrameFacts facts;
    facts.param = p;
    facts.width = 64;
    facts.height = 64;
    std::vector<uint16_t> codes(facts.width * facts.height);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint16_t>(16 + i % 4000);
    FramePtr input = makeDisparityFrame(facts, codes);
    ASSERT_TRUE(input);

    // The two configurations the writer alternates between, and what each makes of the frame.
    const char* configs[2][3] = {{"65535", "1", "1"}, {"2000", "1", "1"}};
    std::vector<uint16_t> expected[2];
    const tqref::DepthSetting settings[2] = {{65535, 1, 1.0f, 0.0f}, {2000, 1, 1.0f, 0.0f}};
    for (int k = 0; k < 2; ++k) {
        for (uint16_t code : codes) expected[k].push_back(tqref::stereoDepth(code, p, settings[k], false));
    }
    ASSERT_NE(expected[0], expected[1]);
    {
        ErrorSlot error;
        tq_filter_update_config(filter.get(), 3, configs[0], &error);
        ASSERT_FALSE(error) << error.message();
    }

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done.load(); ++i) {
            ErrorSlot error;
            tq_filter_update_config(filter.get(), 3, configs[(i + 1) % 2], &error);
        }
    });
    int mixed = 0;
    int failed = 0;
    for (int frame = 0; frame < 300; ++frame) {
        ErrorSlot error;
        FramePtr output(tq_filter_process(filter.get(), input.get(), &error));
        if (!output) {
            ++failed;
            continue;
        }
        const std::vector<uint16_t> pixels = pixelsOf(output.get());
        mixed += pixels != expected[0] && pixels != expected[1];
    }
    done = true;
    writer.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(mixed, 0);
}

}  // namespace
