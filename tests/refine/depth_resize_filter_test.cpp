// DepthResize through the host by name: its schema and configuration with the values it refuses, the
// worked resizes, the small-size table against the plain rule, the output's stream profile (the input's
// left as it was), framesets, and the frames and targets it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/depth_resize_reference.h"
#include "support/direct_context.h"
#include "support/filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

std::vector<uint16_t> numbered(size_t count) {
    // Neighbouring pixels differ by 7, so a shift, crop or swap shows up in a comparison; on large
    // frames i * 7 + 1 wraps modulo 65536 and values repeat.
    std::vector<uint16_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = static_cast<uint16_t>(i * 7 + 1);
    return v;
}

// Width and height of the frame's stream profile.
std::pair<uint32_t, uint32_t> profileSize(const tq_frame_t* frame) {
    ErrorSlot error;
    ProfilePtr profile(tq_frame_get_stream_profile(frame, error.out()));
    // A frame without a profile gives {0, 0}, so the comparisons in resize fail instead of reading
    // through a null profile.
    if (!profile) return {0, 0};
    const uint32_t width = tq_video_stream_profile_get_width(profile.get(), error.out());
    const uint32_t height = tq_video_stream_profile_get_height(profile.get(), error.out());
    return {width, height};
}

class DepthResizeTest : public HostFilterTest {
protected:
    DepthResizeTest() : HostFilterTest("DepthResize") {}

    // Configures dst, scale and the margins (left, right, top, bottom, in schema order).
    void configure(int dstWidth, int dstHeight, const std::string& scale, int left, int right, int top, int bottom) {
        // Order must match the schema: dst_width, dst_height, scale, ex_left, ex_right, ex_top,
        // ex_bottom; the strings stay alive in texts while argv points into them.
        const std::string texts[] = {std::to_string(dstWidth), std::to_string(dstHeight), scale,
                                     std::to_string(left),     std::to_string(right),     std::to_string(top),
                                     std::to_string(bottom)};
        std::vector<const char*> argv;
        for (const std::string& t : texts) argv.push_back(t.c_str());
        HostFilterTest::configure(argv);
    }

    // The filter's output for a width x height depth frame, which must be dstWidth x dstHeight.
    std::vector<uint16_t> resize(const std::vector<uint16_t>& pixels, uint32_t width, uint32_t height,
                                 uint32_t dstWidth, uint32_t dstHeight) {
        // Checks type, size and profile of the output, and that the input's profile is unchanged,
        // before returning the pixels; on a failed frame it returns an empty vector so the
        // caller's comparison fails too.
        FramePtr input = makeDepthFrame(width, height, pixels);
        EXPECT_TRUE(input);
        if (!input) return {};
        ErrorSlot error;
        FramePtr output = process(input.get(), error);
        EXPECT_TRUE(output) << error.message();
        if (!output) return {};
        EXPECT_EQ(frameType(output.get()), TQ_FRAME_DEPTH);
        EXPECT_EQ(tq_video_frame_get_width(output.get(), error.out()), dstWidth);
        EXPECT_EQ(tq_video_frame_get_height(output.get(), error.out()), dstHeight);
        EXPECT_EQ(profileSize(output.get()), std::make_pair(dstWidth, dstHeight));
        // The filter must give the output its own profile rather than resize the one it shares
        // with the input.
        EXPECT_EQ(profileSize(input.get()), std::make_pair(width, height)) << "the input's profile must not change";
        EXPECT_FALSE(error) << error.message();
        return pixelsOf(output.get());
    }

    // Calls tq_filter_process directly so the error can be read; a refusal must give no frame and
    // report filter_process with the filter's name as its args.
    void expectProcessError(const tq_frame_t* input, const char* message, int type) {
        ErrorSlot error;
        FramePtr output(tq_filter_process(filter_.get(), input, error.out()));
        EXPECT_FALSE(output);
        EXPECT_EQ(error.message(), message);
        EXPECT_EQ(error.function(), "filter_process");
        EXPECT_EQ(error.args(), "DepthResize");
        EXPECT_EQ(error.type(), type);
    }
};

TEST_F(DepthResizeTest, PublishesItsSchema) {
    ErrorSlot error;
    // Compared byte for byte, including the spacing of the ex_right line, as the text a host
    // parses to build its controls.
    EXPECT_STREQ(tq_filter_get_config_schema(filter_.get(), &error),
                 "dst_width, integer, 1, 65535, 1, 1280, target width of depth frame\n"
                 "dst_height, integer, 1, 65535, 1, 720, target height of depth frame\n"
                 "scale, float, 0.01, 50, 0.01, 1, scaling ratio of the target frame to the original frame\n"
                 "ex_left, integer, -640, 640, 1, 0, extension on the left of the frame\n"
                 "ex_right, integer,-640, 640, 1, 0, extension on the right of the frame\n"
                 "ex_top, integer, -400, 400, 1, 0, extension on the top of the frame\n"
                 "ex_bottom, integer, -400, 400, 1, 0, extension on the bottom of the frame");
    EXPECT_FALSE(error);
}

TEST_F(DepthResizeTest, ScaleOneWithoutMarginsGivesTheInput) {
    const std::vector<uint16_t> pixels = numbered(640 * 480);
    // Scale 1 with no margins must give back every pixel unchanged.
    configure(640, 480, "1", 0, 0, 0, 0);
    EXPECT_EQ(resize(pixels, 640, 480, 640, 480), pixels);
}

TEST_F(DepthResizeTest, ScaleTwoRepeatsEachPixelAsABlock) {
    const std::vector<uint16_t> pixels = numbered(640 * 480);
    // Output (x, y) reads source (x / 2, y / 2): output (3, 5) takes source (1, 2), so each source
    // pixel fills a 2 x 2 block.
    configure(1280, 960, "2", 0, 0, 0, 0);
    const std::vector<uint16_t> out = resize(pixels, 640, 480, 1280, 960);
    ASSERT_EQ(out.size(), 1280u * 960u);
    for (size_t y = 0; y < 960; ++y) {
        for (size_t x = 0; x < 1280; ++x) {
            ASSERT_EQ(out[y * 1280 + x], pixels[(y / 2) * 640 + x / 2]) << x << "," << y;
        }
    }
}

TEST_F(DepthResizeTest, MarginsExtendWithZerosOrCrop) {
    const std::vector<uint16_t> pixels = numbered(640 * 480);
    // A 10-pixel zero band on the left and top, then the whole image.
    configure(650, 490, "1", 10, 0, 10, 0);
    std::vector<uint16_t> out = resize(pixels, 640, 480, 650, 490);
    ASSERT_EQ(out.size(), 650u * 490u);
    for (size_t y = 0; y < 490; ++y) {
        for (size_t x = 0; x < 650; ++x) {
            const uint16_t expected = (x < 10 || y < 10) ? 0 : pixels[(y - 10) * 640 + (x - 10)];
            ASSERT_EQ(out[y * 650 + x], expected) << x << "," << y;
        }
    }
    // The first 10 source columns dropped.
    configure(630, 480, "1", -10, 0, 0, 0);
    out = resize(pixels, 640, 480, 630, 480);
    ASSERT_EQ(out.size(), 630u * 480u);
    for (size_t y = 0; y < 480; ++y) {
        for (size_t x = 0; x < 630; ++x) {
            ASSERT_EQ(out[y * 630 + x], pixels[y * 640 + x + 10]) << x << "," << y;
        }
    }
}

TEST_F(DepthResizeTest, MatchesTheRuleAtSmallSizesScalesAndMargins) {
    struct Margins {
        int left, right, top, bottom;
    };
    // One set of margins all extends but ex_bottom; the other crops on the left and top and
    // extends at the bottom.
    const Margins margins[] = {{2, 1, 1, 3}, {-1, 0, -1, 2}};
    // Both schema limits of scale are reached only at 50; 0.1 makes most small sources collapse,
    // which the skip below handles.
    for (float scale : {0.1f, 0.5f, 1.0f, 1.5f, 2.0f, 3.7f, 50.0f}) {
        const std::string scaleText = std::to_string(scale);
        for (const Margins& m : margins) {
            for (int height = 1; height <= 3; ++height) {
                for (int width = 1; width <= 17; ++width) {
                    // ResizeCase takes scale, left, top, right, bottom, an order unlike
                    // configure's left, right, top, bottom.
                    const tqref::ResizeCase c{scale, m.left, m.top, m.right, m.bottom};
                    const int dstWidth = tqref::resizedSide(width, scale, m.left, m.right);
                    const int dstHeight = tqref::resizedSide(height, scale, m.top, m.bottom);
                    // The reference side may come out below 1 after scaling and cropping; the
                    // schema's minimum of 1 rules those out.
                    if (dstWidth < 1 || dstHeight < 1) continue;  // no target the schema can name
                    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " scale " + scaleText);
                    const std::vector<uint16_t> pixels = numbered(static_cast<size_t>(width) * height);
                    configure(dstWidth, dstHeight, scaleText, m.left, m.right, m.top, m.bottom);
                    // Every width from 1 to 17 and height from 1 to 3 is compared with the plain
                    // rule under each scale and margin set.
                    ASSERT_EQ(resize(pixels, width, height, dstWidth, dstHeight),
                              tqref::resize(pixels, width, height, c));
                }
            }
        }
    }
}

TEST_F(DepthResizeTest, FramesetsComeBackWithTheResizedDepth) {
    configure(8, 6, "2", 0, 0, 0, 0);
    const std::vector<uint16_t> pixels = numbered(12);
    FramePtr depth = makeDepthFrame(4, 3, pixels);
    ASSERT_TRUE(depth);
    // A 4 x 3 frame at scale 2 comes back from the frameset path as 8 x 6, matching the reference,
    // with the input's profile still 4 x 3.
    EXPECT_EQ(runFrameset(depth.get()), tqref::resize(pixels, 4, 3, {2.0f, 0, 0, 0, 0}));
    EXPECT_EQ(profileSize(depth.get()), std::make_pair(4u, 3u));
}

TEST_F(DepthResizeTest, RefusesConfigurationsOutOfRange) {
    struct Case {
        std::vector<const char*> argv;
        const char* message;
        const char* args;
    };
    // The first case has six arguments instead of seven; the rest put one value outside the range,
    // and nan, inf and values beyond int range are refused for the margins.
    const Case cases[] = {
        {{"1280", "720", "1", "0", "0", "0"}, "the number of params error", "argc"},
        {{"0", "720", "1", "0", "0", "0", "0"}, "params out of range", "dst_width"},
        {{"1280", "65536", "1", "0", "0", "0", "0"}, "params out of range", "dst_height"},
        {{"1280", "720", "0.05", "0", "0", "0", "0"}, "params out of range", "scale"},
        {{"1280", "720", "50.5", "0", "0", "0", "0"}, "params out of range", "scale"},
        {{"1280", "720", "1", "nan", "0", "0", "0"}, "params out of range", "ex_left"},
        {{"1280", "720", "1", "0", "inf", "0", "0"}, "params out of range", "ex_right"},
        {{"1280", "720", "1", "0", "0", "3e9", "0"}, "params out of range", "ex_top"},
        {{"1280", "720", "1", "0", "0", "0", "-3e9"}, "params out of range", "ex_bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ErrorSlot error;
        updateConfig(filter_.get(), c.argv, error);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.function(), "update_filter_config");
        EXPECT_EQ(error.args(), c.args);
        // Type 4 is the error type every configuration refusal here is expected to carry.
        EXPECT_EQ(error.type(), 4);
    }
    // Margins beyond the schema's advertised range are a user's to choose.
    HostFilterTest::configure({"1480", "720", "1", "100", "100", "0", "0"});
}

TEST_F(DepthResizeTest, ANullArgumentTextIsRefused) {
    // The context is driven without the host, so argv can hold null pointers the host would not
    // pass.
    ContextPtr context = refineContext("DepthResize");
    ASSERT_TRUE(context);
    const char* argv[] = {"4", "3", "1", "0", "0", "0", "0"};
    // Indices 0, 2 and 6 are dst_width, scale and ex_bottom; each is restored before the next one
    // is nulled.
    for (size_t missing : {size_t{0}, size_t{2}, size_t{6}}) {
        const char* saved = argv[missing];
        argv[missing] = nullptr;
        ErrorSlot error;
        context->update_config(context->filter, 7, argv, &error);
        EXPECT_EQ(error.message(), "params out of range") << missing;
        argv[missing] = saved;
    }
}

TEST_F(DepthResizeTest, RefusesFramesThatDisagreeWithTheConfiguration) {
    FramePtr frame = makeDepthFrame(1280, 720, numbered(1280 * 720));
    ASSERT_TRUE(frame);
    ErrorSlot error;
    tq_filter_reset(filter_.get(), &error);
    ASSERT_FALSE(error) << error.message();
    // A 1281 target for a 1280-wide frame at scale 1 with no margins disagrees with the frame, so
    // processing is refused.
    HostFilterTest::configure({"1281", "720", "1", "0", "0", "0", "0"});
    expectProcessError(frame.get(), "incorrect config schema", 4);
    expectRefusesFramesWithoutDepth();
    HostFilterTest::configure({"1280", "720", "1", "0", "0", "0", "0"});
    // Once the configuration agrees again, only the shortened data is left to cause the refusal.
    ASSERT_TRUE(cutData(frame.get(), 100));
    expectRefusesDataOfAnotherSize(frame.get());
}

TEST_F(DepthResizeTest, RefusesATargetNoFrameCanHold) {
    // 1310 x 1310 at scale 50 is 65500 x 65500: more than 4 GiB of depth.
    FramePtr frame = makeDepthFrame(1310, 1310, std::vector<uint16_t>(1310 * 1310, 9));
    ASSERT_TRUE(frame);
    HostFilterTest::configure({"65500", "65500", "50", "0", "0", "0", "0"});
    expectProcessError(frame.get(), "depth resize error", 4);
}

TEST_F(DepthResizeTest, AHostFailureLeavesTheHostsErrorAndNoFrame) {
    // A frame without a stream profile: the host refuses the profile the output's is copied from. The
    // output made before is released (the leak checker of the sanitizer build holds the filter to it).
    ErrorSlot error;
    // Created straight from the host without a stream profile, so the profile step fails after the
    // output is made.
    FramePtr frame(tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 4, 3, 0, error.out()));
    ASSERT_TRUE(frame) << error.message();
    HostFilterTest::configure({"4", "3", "1", "0", "0", "0", "0"});
    // The host prints its error report to stdout; capturing it lets the test check the report
    // names the failing call.
    testing::internal::CaptureStdout();
    FramePtr output(tq_filter_process(filter_.get(), frame.get(), error.out()));
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(output);
    EXPECT_EQ(error.function(), "tq_frame_get_stream_profile");
    EXPECT_NE(report.find("tq_error was raised: \n\tcall: tq_frame_get_stream_profile("), std::string::npos) << report;
}

TEST_F(DepthResizeTest, AnUnconfiguredFilterGivesNoFrame) {
    ContextPtr context = refineContext("DepthResize");
    ASSERT_TRUE(context);
    FramePtr frame = makeDepthFrame(4, 3, numbered(12));
    ErrorSlot error;
    // A freshly made context that has never been configured must refuse with the filter's own
    // error.
    FramePtr output(context->process(context->filter, frame.get(), &error));
    EXPECT_FALSE(output);
    EXPECT_EQ(error.message(), "depth resize error");
    error.clear();
    // After reset the filter accepts a 1280 x 720 frame, the schema's default target, without any
    // configuration call.
    context->reset(context->filter, &error);
    frame = makeDepthFrame(1280, 720, numbered(1280 * 720));
    output.reset(context->process(context->filter, frame.get(), &error));
    EXPECT_TRUE(output) << error.message();
}

}  // namespace
