// Fixtures of the tests that drive one filter through the host by name: a fresh filter per test (or per
// case of a table), its output for an input that must come through unchanged, and the checks every
// filter of the standard depth flow must pass (framesets, frames without depth, data that does not hold
// the frame's resolution).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace tqtest {

class HostFilterTest : public ::testing::Test {
protected:
    explicit HostFilterTest(const char* filterName) : filterName_(filterName) {}

    // Also called by a table of cases, to start each case from a new instance.
    void SetUp() override {
        filter_ = createFilter(filterName_);
        ASSERT_TRUE(filter_) << filterName_;
    }

    // Configures the filter, which must accept the arguments.
    void configure(std::vector<const char*> argv) {
        ErrorSlot error;
        updateConfig(filter_.get(), std::move(argv), error);
        ASSERT_FALSE(error) << error.message();
    }

    // The filter's output for the input (null when it gave none); the input must come through unchanged.
    FramePtr process(const tq_frame_t* input, ErrorSlot& error) {
        const std::vector<uint16_t> before = pixelsOf(input);
        FramePtr output(tq_filter_process(filter_.get(), input, error.out()));
        EXPECT_EQ(pixelsOf(input), before) << "the input frame must never change";
        return output;
    }

    // The pixels of the output for an input the filter must accept without an error.
    std::vector<uint16_t> run(const tq_frame_t* input) {
        ErrorSlot error;
        FramePtr output = process(input, error);
        EXPECT_TRUE(output) << error.message();
        EXPECT_FALSE(error) << error.message();
        return output ? pixelsOf(output.get()) : std::vector<uint16_t>{};
    }

    // The configuration is refused with its error (type 4, from update_filter_config).
    void expectRefusedConfig(std::vector<const char*> argv, const std::string& message, const std::string& args) {
        ErrorSlot error;
        updateConfig(filter_.get(), std::move(argv), error);
        EXPECT_EQ(error.message(), message);
        EXPECT_EQ(error.function(), "update_filter_config");
        EXPECT_EQ(error.args(), args);
        EXPECT_EQ(error.type(), 4);
    }

    // Runs a frameset holding the depth frame: a new frameset must come back, the depth frame unchanged.
    // Returns the pixels of the output's depth frame (empty when there is none).
    std::vector<uint16_t> runFrameset(const tq_frame_t* depth) {
        const std::vector<uint16_t> before = pixelsOf(depth);
        FramePtr frameset = framesetOf(depth);
        EXPECT_TRUE(frameset);
        ErrorSlot error;
        FramePtr output(tq_filter_process(filter_.get(), frameset.get(), error.out()));
        EXPECT_TRUE(output) << error.message();
        if (!output) return {};
        EXPECT_NE(output.get(), frameset.get());
        EXPECT_EQ(frameType(output.get()), TQ_FRAME_SET);
        FramePtr processed(tq_frameset_get_depth_frame(output.get(), error.out()));
        EXPECT_TRUE(processed) << error.message();
        EXPECT_EQ(pixelsOf(depth), before) << "the input frame must never change";
        return processed ? pixelsOf(processed.get()) : std::vector<uint16_t>{};
    }

    // A colour frame is refused: "invalid frame type error", no output.
    void expectRefusesFramesWithoutDepth() {
        ErrorSlot error;
        FramePtr colour(tq_create_video_frame(TQ_FRAME_COLOR, TQ_FORMAT_Y16, 2, 2, 0, error.out()));
        ASSERT_TRUE(colour) << error.message();
        FramePtr output(tq_filter_process(filter_.get(), colour.get(), error.out()));
        EXPECT_FALSE(output);
        EXPECT_EQ(error.message(), "invalid frame type error");
        EXPECT_EQ(error.function(), "filter_process");
        EXPECT_EQ(error.args(), "frameType");
        EXPECT_EQ(error.type(), 4);
    }

    // An input whose data does not hold its resolution is refused with an error naming the filter.
    void expectRefusesDataOfAnotherSize(const tq_frame_t* input) {
        ErrorSlot error;
        FramePtr output(tq_filter_process(filter_.get(), input, error.out()));
        EXPECT_FALSE(output);
        EXPECT_EQ(error.message(), "frame data size does not match its resolution");
        EXPECT_EQ(error.function(), "filter_process");
        EXPECT_EQ(error.args(), filterName_);
        EXPECT_EQ(error.type(), 4);
    }

    const char* filterName_;
    FilterPtr filter_;
};

}  // namespace tqtest
