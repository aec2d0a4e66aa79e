// The depth chain of a SpecialOpenNI (Max) product runs DispOutliersFilter once it is switched on: far
// outliers of a disparity frame come out erased, and with the filter off they pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framepipe/framepipe.h"
#include "framepipe_helpers.h"
#include "support/disp_outliers_scenes.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;
using namespace fptest;

constexpr uint16_t kMakerVid = 0x2BC5;
constexpr uint16_t kSpecialOpenNIMax = 0x069A;

TEST(OutliersChain, TheMaxDepthChainRunsTheOutlierFilterWhenSwitchedOn) {
    ContextPtr context = registerDevice(kMakerVid, kSpecialOpenNIMax);
    ProcessorPtr processor = processorFor(context, TQ_SENSOR_DEPTH);
    const std::vector<std::string> lines = schemaLines(processor.get());
    ASSERT_NE(std::find(lines.begin(), lines.end(), enableSwitchLine("DispOutliersFilter", false)), lines.end());
    // A far block on a background at the filter's own resolution, where its defaults apply unscaled.
    const DisparityScene scene = DisparityScene(320, 200, 1000).fill(230, 140, 10, 10, 2000);
    struct Case {
        const char* name;
        const char* outliersOn;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"off", "0", scene.pixels},
        {"on", "1", DisparityScene(scene).fill(230, 140, 10, 10, 0).pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the outlier filter may change the frame: the noise filter and the disparity conversion are
        // switched off, every other item keeps its published value.
        ErrorSlot error;
        publishValuesWith(processor.get(),
                          {{"NoiseRemovalFilter#255", "0"},
                           {"DisparityTransform#255", "0"},
                           {"DispOutliersFilter#255", c.outliersOn}},
                          &error);
        ASSERT_FALSE(error) << error.message();
        FramePtr depth = makeDepthFrame(320, 200, scene.pixels);
        ASSERT_TRUE(depth);
        FramePtr out(tq_frame_processor_process_frame(processor.get(), depth.get(), &error));
        ASSERT_TRUE(out) << error.message();
        EXPECT_EQ(pixelsOf(out.get()), c.expected);
    }
}

}  // namespace
