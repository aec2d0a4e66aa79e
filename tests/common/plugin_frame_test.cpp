// The shared plug-in frame under a host: the standard depth flow (depth frames and framesets in and out),
// the host-error report, the frame-type refusal, the exception firewall of the exports, and the context of
// a registry row whose class is not built. Driven through a probe plug-in built from the same frame.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

// The fixture loads the probe plug-in into the host once for the whole suite, so every test can
// create its filters by name.
class PluginFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ErrorSlot error;
        tq_load_plugin(TQ_PROBE_PLUGIN, &error);
        // A load failure stops the suite here, since every test depends on the probe's filters.
        ASSERT_FALSE(error) << error.message();
    }

    // A context straight from the probe plug-in's exports, as the host would make it.
    static tq_priv_filter_context* directContext(size_t index) {
        // directContext bypasses the host: it opens the probe library locally and calls its
        // index-taking tq_create_filter, returning null if the library or the symbol cannot be
        // found.
        void* lib = dlopen(TQ_PROBE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        auto create = reinterpret_cast<tq_plugin_create_filter_fn>(lib ? dlsym(lib, "tq_create_filter") : nullptr);
        return create ? create(index) : nullptr;
    }

    // Expected output of the probe's processing: each pixel becomes 65535 minus its value, e.g.
    // 1000 becomes 64535 and 0 becomes 65535.
    static std::vector<uint16_t> inverted(std::vector<uint16_t> v) {
        for (uint16_t& x : v) x = static_cast<uint16_t>(65535 - x);
        return v;
    }
};

TEST_F(PluginFrame, DepthFrameComesBackAsANewProcessedFrame) {
    FilterPtr probe = createFilter("ProfileProbe");
    ASSERT_TRUE(probe);
    const std::vector<uint16_t> pixels = {0, 1, 1000, 65535, 32768, 7};
    FramePtr input = makeDepthFrame(3, 2, pixels);
    ErrorSlot error;
    FramePtr output(tq_filter_process(probe.get(), input.get(), &error));
    ASSERT_TRUE(output) << error.message();
    // The result must be a new frame, and the input's pixels must stay as they were, checked
    // below.
    EXPECT_NE(output.get(), input.get());
    EXPECT_EQ(frameType(output.get()), TQ_FRAME_DEPTH);
    EXPECT_EQ(pixelsOf(output.get()), inverted(pixels));
    EXPECT_EQ(pixelsOf(input.get()), pixels);
}

TEST_F(PluginFrame, FramesetComesBackAsANewFramesetWithTheProcessedDepth) {
    FilterPtr probe = createFilter("ProfileProbe");
    const std::vector<uint16_t> pixels = {10, 20, 30, 40};
    FramePtr depth = makeDepthFrame(2, 2, pixels);
    ErrorSlot error;
    // A colour frame rides along in the frameset to show that frames other than depth pass through
    // untouched.
    FramePtr colour(tq_create_video_frame(TQ_FRAME_COLOR, TQ_FORMAT_RGB, 2, 2, 0, &error));
    FramePtr frameset(tq_create_frameset(&error));
    tq_frameset_push_frame(frameset.get(), depth.get(), &error);
    tq_frameset_push_frame(frameset.get(), colour.get(), &error);
    ASSERT_FALSE(error) << error.message();

    FramePtr output(tq_filter_process(probe.get(), frameset.get(), &error));
    ASSERT_TRUE(output) << error.message();
    EXPECT_NE(output.get(), frameset.get());
    ASSERT_EQ(frameType(output.get()), TQ_FRAME_SET);
    FramePtr outDepth(tq_frameset_get_depth_frame(output.get(), &error));
    ASSERT_TRUE(outDepth);
    EXPECT_EQ(pixelsOf(outDepth.get()), inverted(pixels));
    // The other frames travel along, and the input frameset still holds the unprocessed depth.
    FramePtr outColour(tq_frameset_get_frame(output.get(), TQ_FRAME_COLOR, &error));
    // The colour frame in the output is the very same frame object as in the input, not a copy.
    EXPECT_EQ(outColour.get(), colour.get());
    FramePtr inDepth(tq_frameset_get_depth_frame(frameset.get(), &error));
    EXPECT_EQ(pixelsOf(inDepth.get()), pixels);
    EXPECT_FALSE(error);
}

TEST_F(PluginFrame, HostFailureIsReportedAndLeftInTheSlot) {
    FilterPtr probe = createFilter("ProfileProbe");
    ErrorSlot error;
    // A depth frame made from bytes has no stream profile, so asking for it fails in the host.
    FramePtr bare(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 8, &error));
    ASSERT_TRUE(bare) << error.message();

    testing::internal::CaptureStdout();
    FramePtr output(tq_filter_process(probe.get(), bare.get(), &error));
    // stdout is flushed before the capture ends, so the report printed by the failing call is
    // included.
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(output);
    ASSERT_TRUE(error);
    EXPECT_EQ(error.function(), "tq_frame_get_stream_profile");
    // The printed report must repeat the error record's call, arguments, message and type exactly,
    // in this layout.
    const std::string expected = "tq_error was raised: \n\tcall: " + error.function() + "(" + error.args() +
                                 ")\n\tmessage: " + error.message() +
                                 "\n\terror type: " + std::to_string(error.type()) + "\n";
    EXPECT_EQ(printed, expected);
}

TEST_F(PluginFrame, RefusesFramesThatHoldNoDepth) {
    FilterPtr probe = createFilter("ProfileProbe");
    ErrorSlot make;
    FramePtr colour(tq_create_video_frame(TQ_FRAME_COLOR, TQ_FORMAT_Y16, 2, 2, 0, &make));
    FramePtr emptySet(tq_create_frameset(&make));
    FramePtr onlyColour(tq_create_frameset(&make));
    tq_frameset_push_frame(onlyColour.get(), colour.get(), &make);
    ASSERT_FALSE(make) << make.message();

    // A colour frame, an empty frameset and a frameset holding only colour all lack a depth frame
    // and must be refused the same way.
    for (const tq_frame_t* frame : {colour.get(), emptySet.get(), onlyColour.get()}) {
        // A fresh slot per case, so each refusal is checked on its own record.
        ErrorSlot error;
        FramePtr output(tq_filter_process(probe.get(), frame, &error));
        EXPECT_FALSE(output);
        EXPECT_EQ(error.message(), "invalid frame type error");
        EXPECT_EQ(error.function(), "filter_process");
        EXPECT_EQ(error.args(), "frameType");
        EXPECT_EQ(error.type(), 4);
    }
}

TEST_F(PluginFrame, RefusesDepthWhoseDataDoesNotMatchItsSize) {
    FilterPtr probe = createFilter("ProfileProbe");
    ErrorSlot error;
    // 8-bit data behind a depth frame: half the bytes a 16-bit kernel would walk.
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y8, 5, 3, 30, &error));
    FramePtr narrow(tq_create_frame_from_stream_profile(profile.get(), &error));
    ASSERT_FALSE(error) << error.message();
    FramePtr output(tq_filter_process(probe.get(), narrow.get(), &error));
    EXPECT_FALSE(output);
    EXPECT_EQ(error.args(), "ProfileProbe");
    EXPECT_EQ(error.function(), "filter_process");
    EXPECT_EQ(error.type(), 4);
}

TEST_F(PluginFrame, NullFrameGivesNoFrameAndNoError) {
    // Index 0 of the probe registry; a null frame must give neither a frame nor an error.
    tq_priv_filter_context* ctx = directContext(0);
    ASSERT_NE(ctx, nullptr);
    ErrorSlot error;
    EXPECT_EQ(ctx->process(ctx->filter, nullptr, &error), nullptr);
    EXPECT_FALSE(error);
    ctx->destroy(ctx);
}

TEST_F(PluginFrame, ExceptionsBecomeErrorRecordsNamingTheExport) {
    // The context at index 1 throws from each of the four exports exercised below; each throw must
    // come back as an error record naming that export.
    tq_priv_filter_context* ctx = directContext(1);
    ASSERT_NE(ctx, nullptr);
    FramePtr frame = makeDepthFrame(2, 1, {1, 2});

    struct Case {
        const char* function;
        const char* message;
    };
    const Case cases[] = {{"tq_priv_filter_process", "process exploded"},
                          {"tq_priv_filter_get_config_schema", "schema exploded"},
                          {"tq_priv_filter_update_config", "update exploded"},
                          {"tq_priv_filter_reset", "reset exploded"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ErrorSlot error;
        const std::string function = c.function;
        if (function == "tq_priv_filter_process") {
            EXPECT_EQ(ctx->process(ctx->filter, frame.get(), &error), nullptr);
        } else if (function == "tq_priv_filter_get_config_schema") {
            EXPECT_EQ(ctx->get_config_schema(ctx->filter, &error), nullptr);
        } else if (function == "tq_priv_filter_update_config") {
            // No arguments are passed; the filter throws before it would read any.
            ctx->update_config(ctx->filter, 0, nullptr, &error);
        } else {
            ctx->reset(ctx->filter, &error);
        }
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.function(), c.function);
        // The exception becomes a record with status 1.
        EXPECT_EQ(tq_error_get_status(error.get()), 1);
    }
    ctx->destroy(ctx);
}

TEST_F(PluginFrame, ContextOfARowWithoutClassAnswersEverySlotSafely) {
    // Index 2 is a registry row whose class is not built: every slot must still be callable,
    // return null where it returns anything, and leave the error slot empty.
    tq_priv_filter_context* ctx = directContext(2);
    ASSERT_NE(ctx, nullptr);
    FramePtr frame = makeDepthFrame(2, 1, {1, 2});
    ErrorSlot error;
    EXPECT_EQ(ctx->get_config_schema(ctx->filter, &error), nullptr);
    EXPECT_EQ(ctx->process(ctx->filter, frame.get(), &error), nullptr);
    const char* argv[] = {"1"};
    ctx->update_config(ctx->filter, 1, argv, &error);
    ctx->set_config_data(ctx->filter, argv, sizeof argv, &error);
    ctx->reset(ctx->filter, &error);
    EXPECT_FALSE(error);
    ctx->destroy(ctx);
}

TEST_F(PluginFrame, FrameWrappersOwnTheirReferenceAndRefuseOtherFrameTypes) {
    FilterPtr probe = createFilter("WrapperProbe");
    ASSERT_TRUE(probe);
    FramePtr depth = makeDepthFrame(2, 1, {1, 2});
    ErrorSlot error;
    // The probe's output must report a value scale of 0.5 for this input scale of 0.25.
    tq_depth_frame_set_value_scale(depth.get(), 0.25f, &error);
    FramePtr output(tq_filter_process(probe.get(), depth.get(), &error));
    ASSERT_TRUE(output) << error.message();
    EXPECT_FLOAT_EQ(tq_depth_frame_get_value_scale(output.get(), &error), 0.5f);

    struct Case {
        TQFrameType type;
        const char* printed;
    };
    // Each non-depth frame type is refused with the same record; the raw-phase and video frames
    // also make the frame-type check print a line naming the numeric type, while colour prints
    // nothing.
    const Case cases[] = {{TQ_FRAME_COLOR, ""},
                          {TQ_FRAME_RAW_PHASE, "tq::Frame::is() did not catch frame type: 10\n"},
                          {TQ_FRAME_VIDEO, "tq::Frame::is() did not catch frame type: 0\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ErrorSlot make;
        FramePtr other(tq_create_video_frame(c.type, TQ_FORMAT_Y16, 2, 1, 0, &make));
        ASSERT_TRUE(other) << make.message();
        ErrorSlot refused;
        // stdout is captured around the process call so the printed line can be compared exactly.
        testing::internal::CaptureStdout();
        FramePtr none(tq_filter_process(probe.get(), other.get(), &refused));
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_FALSE(none);
        EXPECT_EQ(refused.message(), "unsupported operation, object's type is not require type");
        // The refusal is reported under the export's name.
        EXPECT_EQ(refused.function(), "tq_priv_filter_process");
    }
}

}  // namespace
