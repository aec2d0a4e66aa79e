// Configuration updates addressed by a device chain's published schema, observed in the frames the
// chain then produces; and the guards on the values a caller passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framepipe/framepipe.h"
#include "framepipe_helpers.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;
using namespace fptest;

constexpr uint16_t kMakerVid = 0x2BC5;
constexpr uint16_t kHazel = 0x0660;
constexpr uint16_t kMaple = 0x066B;

class ProcessorUpdate : public ::testing::Test {
protected:
    // Hazel's colour chain publishes the tail alone: mirror switch, flip switch, rotation.
    void SetUp() override {
        context_ = registerDevice(kMakerVid, kHazel);
        processor_ = processorFor(context_, TQ_SENSOR_COLOR);
        ASSERT_TRUE(processor_);
        ASSERT_EQ(schemaLines(processor_.get()), tailLines(false));
    }

    void update(std::vector<const char*> values, ErrorSlot& error, int count = -1) {
        // Heap storage of exactly the values given, so reading one more is caught by the sanitizers.
        auto stored = std::make_unique<const char*[]>(values.size());
        std::copy(values.begin(), values.end(), stored.get());
        const auto n = static_cast<uint8_t>(count < 0 ? values.size() : static_cast<size_t>(count));
        tq_frame_processor_update_config(processor_.get(), n, values.empty() ? nullptr : stored.get(), &error);
    }

    std::vector<uint16_t> run() {
        FramePtr frame = makeImage();
        ErrorSlot error;
        FramePtr out(tq_frame_processor_process_frame(processor_.get(), frame.get(), &error));
        EXPECT_TRUE(out) << error.message();
        EXPECT_FALSE(error) << error.message();
        EXPECT_NE(out.get(), frame.get());
        return out ? pixelsOf(out.get()) : std::vector<uint16_t>{};
    }

    ContextPtr context_;
    ProcessorPtr processor_;
};

TEST_F(ProcessorUpdate, ValuesReachTheFiltersOfTheirLines) {
    struct Case {
        const char* name;
        std::vector<const char*> values;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"nothing on", {"0", "0", "0"}, kImage},
        {"mirror", {"1", "0", "0"}, kMirrored},
        {"flip", {"0", "1", "0"}, kFlipped},
        {"rotation", {"0", "0", "90"}, kRotated90},
        {"mirror, then rotation", {"1", "0", "90"}, kMirroredRotated90},
        {"a rotation text with a fraction", {"0", "0", "90.0"}, kRotated90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        update(c.values, error);
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(run(), c.expected);
    }
}

TEST_F(ProcessorUpdate, OnlyTheValueOneSwitchesAFilterOn) {
    struct Case {
        const char* text;
        bool on;
    };
    const Case cases[] = {{"1", true},     {" 1", true}, {"0", false},  {"2", false},
                          {"true", false}, {"", false},  {"-1", false}, {"1.9", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ErrorSlot error;
        update({c.on ? "0" : "1", "0", "0"}, error);  // start from the other state
        update({c.text, "0", "0"}, error);
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(run(), c.on ? kMirrored : kImage);
    }
}

TEST_F(ProcessorUpdate, AValueTheFilterRefusesEndsTheUpdateAfterTheLinesBeforeIt) {
    ErrorSlot error;
    update({"1", "0", "45"}, error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error.function(), "tq_filter_set_config_value");
    EXPECT_EQ(run(), kMirrored) << "the mirror line came first and stays applied; the rotation is unchanged";
}

TEST_F(ProcessorUpdate, CountBoundsTheValuesRead) {
    struct Case {
        const char* name;
        std::vector<const char*> values;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"fewer values than lines apply to the first lines", {"1", "0"}, kMirrored},
        {"no values change nothing", {}, kMirrored},
        {"values beyond the lines are ignored", {"0", "1", "0", "1", "1"}, kFlipped},
    };
    ErrorSlot first;
    update({"1", "0", "0"}, first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        if (c.values.empty()) {
            const char* unused[] = {"0"};
            tq_frame_processor_update_config(processor_.get(), 0, unused, &error);
        } else {
            update(c.values, error);
        }
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(run(), c.expected);
    }
}

TEST_F(ProcessorUpdate, MissingValuesEndTheUpdateWithAnError) {
    struct Case {
        const char* name;
        bool nullArray;
        std::vector<const char*> values;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"null value array", true, {}, kImage},
        {"null value text", false, {"1", nullptr, "90"}, kMirrored},
        {"null first text", false, {nullptr, "1", "90"}, kImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot reset;
        update({"0", "0", "0"}, reset);
        ErrorSlot error;
        if (c.nullArray) {
            tq_frame_processor_update_config(processor_.get(), 3, nullptr, &error);
        } else {
            update(c.values, error);
        }
        EXPECT_EQ(error.message(), "NULL pointer passed for argument");
        EXPECT_EQ(error.function(), "tq_frame_processor_update_config");
        EXPECT_EQ(run(), c.expected) << "lines before the missing value stay applied, none after it";
    }
}

// The Maple depth chain publishes its noise filter's items and enable switch ahead of the geometric tail,
// the filter created switched off; switched on, it runs before the tail. The frame carries a depth stream
// profile, as a device's frames do; configured for 640 x 576, the filter scales its limit to nothing on
// 3 x 2 and falls back on its default of 480 pixels, so the image, one smooth region, is removed whole.
TEST(DepthChainUpdate, SwitchingOnTheNoiseFilterMakesItRun) {
    ContextPtr context = registerDevice(kMakerVid, kMaple);
    ProcessorPtr processor = processorFor(context, TQ_SENSOR_DEPTH);
    ASSERT_EQ(schemaLines(processor.get())[2], enableSwitchLine("NoiseRemovalFilter", false));
    struct Case {
        const char* name;
        std::vector<const char*> values;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"noise filter off", {"50", "10", "0", "1", "0", "90"}, kMirroredRotated90},
        {"noise filter on", {"50", "10", "1", "1", "0", "90"}, std::vector<uint16_t>(kImage.size(), 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> values = c.values;
        ErrorSlot error;
        tq_frame_processor_update_config(processor.get(), static_cast<uint8_t>(values.size()), values.data(), &error);
        EXPECT_FALSE(error) << error.message();
        FramePtr depth = makeDepthFrame(3, 2, kImage);
        ASSERT_TRUE(depth);
        FramePtr out(tq_frame_processor_process_frame(processor.get(), depth.get(), &error));
        ASSERT_TRUE(out) << error.message();
        EXPECT_EQ(pixelsOf(out.get()), c.expected);
    }
}

}  // namespace
