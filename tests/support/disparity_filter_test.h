// The fixture of the tests that drive a disparity filter through the host: frames of a disparity-based
// stream in, their output pixels out, and whole conversions of every code against a reference rule.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "reference/disparity_reference.h"
#include "support/disparity_frames.h"
#include "support/filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace tqtest {

// One conversion setting: the stream parameters, the frame's facts and the filter's configuration, with
// the depth setting the reference converts with.
struct ConversionCase {
    const char* name;
    TQDisparityParam param;
    TQFormat format;
    std::vector<const char*> config;  // empty: constructor values
    tqref::DepthSetting setting;
    std::optional<int64_t> searchOffset;
};

// A filter fed with frames of a disparity-based stream (support/disparity_frames.h).
class DisparityFilterTest : public HostFilterTest {
protected:
    using HostFilterTest::HostFilterTest;
    using HostFilterTest::process;
    using HostFilterTest::run;

    // The filter's output for a frame the facts describe, holding the pixels.
    FramePtr process(const DisparityFrameFacts& facts, const std::vector<uint16_t>& pixels, ErrorSlot& error) {
        FramePtr input = makeDisparityFrame(facts, pixels);
        EXPECT_TRUE(input);
        return process(input.get(), error);
    }

    // The output's pixels; empty when the filter gave no frame (the error says why).
    std::vector<uint16_t> run(const DisparityFrameFacts& facts, const std::vector<uint16_t>& pixels, ErrorSlot& error) {
        FramePtr output = process(facts, pixels, error);
        return output ? pixelsOf(output.get()) : std::vector<uint16_t>{};
    }

    // The output's pixels for a frame the filter must accept without an error.
    std::vector<uint16_t> run(const DisparityFrameFacts& facts, const std::vector<uint16_t>& pixels) {
        FramePtr input = makeDisparityFrame(facts, pixels);
        EXPECT_TRUE(input);
        return run(input.get());
    }

    // Every 16-bit code, as one 256 x 256 frame of the case's stream, through a new instance configured as
    // the case says: each output pixel must be depthOf(case, code), and the output D2D depth with the bits
    // and depth unit of the case's setting. More than `moreThanKept` codes must keep a depth, or the case
    // proves little.
    template <class DepthOf>
    void expectEveryCodeConverted(const ConversionCase& c, DepthOf depthOf, size_t moreThanKept) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!c.config.empty()) configure(c.config);
        DisparityFrameFacts facts;
        facts.param = c.param;
        facts.width = 256;
        facts.height = 256;
        facts.format = c.format;
        facts.searchOffset = c.searchOffset;
        const std::vector<uint16_t> codes = everyCode();
        ErrorSlot error;
        FramePtr output = process(facts, codes, error);
        ASSERT_TRUE(output) << error.message();
        std::vector<uint16_t> expected(codes.size());
        size_t kept = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            expected[i] = depthOf(c, codes[i]);
            kept += expected[i] != 0;
        }
        EXPECT_GT(kept, moreThanKept) << "a case that keeps no depth proves little";
        EXPECT_EQ(pixelsOf(output.get()), expected);
        EXPECT_EQ(pixelTypeOf(output.get()), TQ_PIXEL_TYPE_D2D_DEPTH);
        EXPECT_EQ(bitSizeOf(output.get()), tqref::outputBits(c.setting.maxDepth, c.setting.depthUnit));
        EXPECT_FLOAT_EQ(valueScaleOf(output.get()), c.setting.depthUnit);
    }
};

}  // namespace tqtest
