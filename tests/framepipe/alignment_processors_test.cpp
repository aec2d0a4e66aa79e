// The library's alignment processors and its disparity processor as a chain or a host drives them:
// through the library's filter exports and the frame-processor exports, with what they configure read
// back from the host's own record of the wrapped filters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framepipe/framepipe.h"
#include "framepipe_helpers.h"
#include "support/disparity_frames.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;
using namespace fptest;

// The alignment processors wrap the host's depth resize: a plug-in that lists the name without building
// the filter gives one without a schema, which resizes nothing.
bool hostResizes() {
    FilterPtr resize = createFilter("DepthResize");
    ErrorSlot error;
    return resize && tq_filter_get_config_schema(resize.get(), &error) != nullptr;
}

#define REQUIRE_DEPTH_RESIZE()                                                          \
    if (!hostResizes()) {                                                               \
        GTEST_SKIP() << "the host's DepthResize does not resize, nothing to align with"; \
    }

struct PrivFilterDeleter {
    void operator()(tq_filter_t* filter) const {
        tq_error* error = nullptr;
        priv_delete_filter(filter, &error);
        tq_delete_error(error);
    }
};
using PrivFilterPtr = std::unique_ptr<tq_filter_t, PrivFilterDeleter>;

PrivFilterPtr createPrivFilter(const char* name) {
    ErrorSlot error;
    PrivFilterPtr filter(priv_create_filter(name, &error));
    EXPECT_FALSE(error) << name << ": " << error.message();
    return filter;
}

struct Alignment {
    TQCameraIntrinsic intrinsic;
    float scale;
    int16_t left, top, right, bottom;
    bool first;
};

void setAlignment(tq_filter_t* filter, const Alignment& a) {
    ErrorSlot error;
    priv_filter_set_hardware_d2c_params(filter, a.intrinsic, 0, a.scale, a.left, a.top, a.right, a.bottom, a.first,
                                        false, &error);
    EXPECT_FALSE(error) << error.message();
}

void setPreProcess(tq_filter_t* filter, float factor, int16_t x, int16_t y) {
    tq_d2c_pre_process_param param{};
    param.factor = factor;
    param.x_offset = x;
    param.y_offset = y;
    ErrorSlot error;
    priv_filter_set_pre_process_param(filter, param, &error);
    EXPECT_FALSE(error) << error.message();
}

// What a depth camera's profile says about its frames before alignment.
const TQCameraIntrinsic kDepthIntrinsic = {480.0f, 481.0f, 320.5f, 240.5f, 640, 480};
TQCameraDistortion depthDistortion() {
    TQCameraDistortion d{};
    d.k1 = 0.1f;
    d.k2 = -0.2f;
    d.k3 = 0.03f;
    d.p1 = 0.004f;
    d.p2 = -0.005f;
    d.model = TQ_DISTORTION_BROWN_CONRADY;
    return d;
}

// A width x height depth frame of a gradient, whose profile carries the depth camera's intrinsic and
// distortion and no extrinsic.
FramePtr depthFrame(uint32_t width, uint32_t height) {
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(1000 + i % 3000);
    FramePtr frame = makeDepthFrame(width, height, pixels);
    if (!frame) return nullptr;
    ErrorSlot error;
    ProfilePtr profile(tq_frame_get_stream_profile(frame.get(), &error));
    tq_video_stream_profile_set_intrinsic(profile.get(), kDepthIntrinsic, &error);
    tq_video_stream_profile_set_distortion(profile.get(), depthDistortion(), &error);
    return error ? nullptr : std::move(frame);
}

// What a frame's profile says: intrinsic, distortion, and whether it has an extrinsic to the colour
// sensor (and which).
struct Description {
    TQCameraIntrinsic intrinsic{};
    TQCameraDistortion distortion{};
    bool hasColourExtrinsic = false;
    TQExtrinsic colourExtrinsic{};
};

Description describe(const tq_frame_t* frame) {
    Description d;
    ErrorSlot error;
    ProfilePtr profile(tq_frame_get_stream_profile(frame, &error));
    EXPECT_TRUE(profile) << error.message();
    if (!profile) return d;
    d.intrinsic = tq_video_stream_profile_get_intrinsic(profile.get(), &error);
    d.distortion = tq_video_stream_profile_get_distortion(profile.get(), &error);
    EXPECT_FALSE(error) << error.message();
    ErrorSlot absent;
    d.colourExtrinsic = tq_stream_profile_get_extrinsic_to_type(profile.get(), TQ_SENSOR_COLOR, &absent);
    d.hasColourExtrinsic = !absent;
    return d;
}

void expectIntrinsic(const TQCameraIntrinsic& got, const TQCameraIntrinsic& expected) {
    EXPECT_FLOAT_EQ(got.fx, expected.fx);
    EXPECT_FLOAT_EQ(got.fy, expected.fy);
    EXPECT_FLOAT_EQ(got.cx, expected.cx);
    EXPECT_FLOAT_EQ(got.cy, expected.cy);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
}

void expectUntouched(const tq_frame_t* frame) {
    SCOPED_TRACE("the caller's frame");
    const Description d = describe(frame);
    expectIntrinsic(d.intrinsic, kDepthIntrinsic);
    EXPECT_FLOAT_EQ(d.distortion.k1, 0.1f);
    EXPECT_FLOAT_EQ(d.distortion.p2, -0.005f);
    EXPECT_FALSE(d.hasColourExtrinsic);
}

// Aligned: the stored intrinsic, no distortion left (its model kept), and the identity to the colour sensor.
void expectAligned(const tq_frame_t* frame, const TQCameraIntrinsic& intrinsic) {
    SCOPED_TRACE("the aligned frame");
    const Description d = describe(frame);
    expectIntrinsic(d.intrinsic, intrinsic);
    const float coefficients[] = {d.distortion.k1, d.distortion.k2, d.distortion.k3, d.distortion.k4,
                                  d.distortion.k5, d.distortion.k6, d.distortion.p1, d.distortion.p2};
    for (float c : coefficients) EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(d.distortion.model, TQ_DISTORTION_BROWN_CONRADY);
    ASSERT_TRUE(d.hasColourExtrinsic);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(d.colourExtrinsic.rot[i], identity[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.colourExtrinsic.trans[i], 0.0f) << i;
}

// The seven values the host holds for the wrapped resize, in its argument order.
std::vector<double> configuredResize(const tq_filter_t* filter) {
    ErrorSlot error;
    std::vector<double> values;
    for (const char* item : {"dst_width", "dst_height", "scale", "ex_left", "ex_right", "ex_top", "ex_bottom"}) {
        values.push_back(tq_filter_get_config_value(filter, item, &error));
    }
    EXPECT_FALSE(error) << error.message();
    return values;
}

std::pair<uint32_t, uint32_t> sizeOf(const tq_frame_t* frame) {
    ErrorSlot error;
    return {tq_video_frame_get_width(frame, &error), tq_video_frame_get_height(frame, &error)};
}

TEST(HardwareD2CProcessor, TheFirstFrameConfiguresTheResize) {
    REQUIRE_DEPTH_RESIZE();
    const TQCameraIntrinsic colour1280 = {1000.0f, 1002.0f, 640.0f, 480.0f, 1280, 960};
    struct Case {
        const char* name;
        Alignment alignment;
        uint32_t width, height;
        std::vector<double> resize;  // dst_width, dst_height, scale, ex_left, ex_right, ex_top, ex_bottom
        TQCameraIntrinsic stamped;
    };
    const Case cases[] = {
        {"borders at scale 1", {kDepthIntrinsic, 1.0f, 10, 0, 10, 0, false}, 640, 480,
         {660, 480, 1, 10, 10, 0, 0}, kDepthIntrinsic},
        {"a scale that only doubles the source is moved into the intrinsic",
         {colour1280, 2.0f, 0, 0, 0, 0, false}, 640, 480,
         {640, 480, 1, 0, 0, 0, 0}, {500.0f, 501.0f, 320.0f, 240.0f, 640, 480}},
        {"the first flag keeps the scale", {colour1280, 2.0f, 0, 0, 0, 0, true}, 640, 480,
         {1280, 960, 2, 0, 0, 0, 0}, colour1280},
        // The scaled width 481.99997 plus 32 rounds to 514 in single precision; truncating the scaled width
        // first would give 513, a target the resize refuses on every frame.
        {"the target follows the resize's own size rule", {kDepthIntrinsic, 1.004166603f, 32, 0, 0, 0, false},
         480, 360, {514, 361, 1.004166603, 32, 0, 0, 0}, kDepthIntrinsic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivFilterPtr processor = createPrivFilter("HardwareD2CProcessor");
        ASSERT_TRUE(processor);
        setAlignment(processor.get(), c.alignment);
        FramePtr input = depthFrame(c.width, c.height);
        ASSERT_TRUE(input);
        ErrorSlot error;
        FramePtr out(priv_filter_process(processor.get(), input.get(), &error));
        ASSERT_TRUE(out) << error.message();
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(configuredResize(processor.get()), c.resize);
        EXPECT_EQ(sizeOf(out.get()),
                  std::make_pair(static_cast<uint32_t>(c.resize[0]), static_cast<uint32_t>(c.resize[1])));
        expectAligned(out.get(), c.stamped);
        expectUntouched(input.get());
    }
}

TEST(HardwareD2CProcessor, LaterFramesKeepTheConfigurationUntilNewSettings) {
    REQUIRE_DEPTH_RESIZE();
    PrivFilterPtr processor = createPrivFilter("HardwareD2CProcessor");
    ASSERT_TRUE(processor);
    const Alignment borders = {kDepthIntrinsic, 1.0f, 10, 0, 10, 0, false};
    setAlignment(processor.get(), borders);
    FramePtr large = depthFrame(64, 48);
    FramePtr small = depthFrame(32, 24);
    ErrorSlot error;
    FramePtr first(priv_filter_process(processor.get(), large.get(), &error));
    ASSERT_TRUE(first) << error.message();
    EXPECT_EQ(sizeOf(first.get()), std::make_pair(84u, 48u));

    // The first frame's size decides: a frame of another size meets a target made for the first.
    FramePtr other(priv_filter_process(processor.get(), small.get(), &error));
    EXPECT_FALSE(other);
    EXPECT_TRUE(error);
    EXPECT_EQ(configuredResize(processor.get())[0], 84.0);
    error.clear();

    setAlignment(processor.get(), borders);
    FramePtr again(priv_filter_process(processor.get(), small.get(), &error));
    ASSERT_TRUE(again) << error.message();
    EXPECT_EQ(sizeOf(again.get()), std::make_pair(52u, 24u));
}

// Settings that give no target end the frame with an error before the resize runs (no division by a zero,
// negative or infinite scale, no infinite value made an integer); the resize's own refusal ends it too,
// instead of frames coming out at the previous target. Good settings afterwards work at once.
TEST(HardwareD2CProcessor, SettingsWithoutATargetAreRefused) {
    REQUIRE_DEPTH_RESIZE();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Alignment alignment;
        const char* message;
    };
    const Case cases[] = {
        {"scale 0", {kDepthIntrinsic, 0.0f, 10, 10, 10, 10, false}, "hardware d2c params out of range"},
        {"negative scale", {kDepthIntrinsic, -2.0f, 0, 0, 0, 0, false}, "hardware d2c params out of range"},
        {"NaN scale", {kDepthIntrinsic, nan, 0, 0, 0, 0, false}, "hardware d2c params out of range"},
        {"infinite scale", {kDepthIntrinsic, inf, 0, 0, 0, 0, false}, "hardware d2c params out of range"},
        {"a scale whose borders overflow when unscaled", {kDepthIntrinsic, 1e-30f, 30000, 1, 0, 0, false},
         "params out of range"},
        {"borders that crop everything", {kDepthIntrinsic, 1.0f, -400, 0, -400, 0, true},
         "hardware d2c params out of range"},
        {"a scale the resize refuses", {kDepthIntrinsic, 0.05f, 0, 0, 0, 0, true}, "params out of range"},
    };
    PrivFilterPtr processor = createPrivFilter("HardwareD2CProcessor");
    ASSERT_TRUE(processor);
    FramePtr input = depthFrame(640, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAlignment(processor.get(), c.alignment);
        ErrorSlot error;
        FramePtr out(priv_filter_process(processor.get(), input.get(), &error));
        EXPECT_FALSE(out);
        EXPECT_EQ(error.message(), c.message);

        setAlignment(processor.get(), {kDepthIntrinsic, 1.0f, 0, 0, 0, 0, false});
        error.clear();
        FramePtr recovered(priv_filter_process(processor.get(), input.get(), &error));
        EXPECT_TRUE(recovered) << error.message();
    }
    expectUntouched(input.get());
}

TEST(HardwareD2CProcessor, AResetForgetsTheSettings) {
    REQUIRE_DEPTH_RESIZE();
    PrivFilterPtr processor = createPrivFilter("HardwareD2CProcessor");
    ASSERT_TRUE(processor);
    setAlignment(processor.get(), {kDepthIntrinsic, 2.0f, 4, 4, 4, 4, false});
    FramePtr input = depthFrame(64, 48);
    ErrorSlot error;
    FramePtr before(priv_filter_process(processor.get(), input.get(), &error));
    ASSERT_TRUE(before) << error.message();

    priv_filter_reset(processor.get(), &error);
    EXPECT_FALSE(error) << error.message();
    FramePtr after(priv_filter_process(processor.get(), input.get(), &error));
    EXPECT_FALSE(after);
    EXPECT_EQ(error.message(), "hardware d2c params out of range");
    EXPECT_EQ(error.function(), "filter_process");
}

// Without a size the intrinsic was never given: the frame keeps what its own profile says, and no
// correction turns the zero width into NaN.
TEST(HardwareD2CProcessor, AnIntrinsicWithoutASizeIsNotStamped) {
    REQUIRE_DEPTH_RESIZE();
    for (const char* row : {"HardwareD2CProcessor", "CedarHardwareD2CProcessor"}) {
        SCOPED_TRACE(row);
        PrivFilterPtr processor = createPrivFilter(row);
        ASSERT_TRUE(processor);
        TQCameraIntrinsic sizeless = kDepthIntrinsic;
        sizeless.width = 0;
        setAlignment(processor.get(), {sizeless, 1.0f, 0, 0, 0, 0, false});
        if (std::string(row) == "CedarHardwareD2CProcessor") setPreProcess(processor.get(), 1.5f, 5, 5);
        FramePtr input = depthFrame(64, 48);
        ErrorSlot error;
        FramePtr out(priv_filter_process(processor.get(), input.get(), &error));
        ASSERT_TRUE(out) << error.message();
        const Description d = describe(out.get());
        expectIntrinsic(d.intrinsic, kDepthIntrinsic);
        EXPECT_FALSE(d.hasColourExtrinsic);
    }
}

TEST(HardwareD2CProcessor, AFramesetIsMeasuredByItsDepthFrame) {
    REQUIRE_DEPTH_RESIZE();
    PrivFilterPtr processor = createPrivFilter("HardwareD2CProcessor");
    ASSERT_TRUE(processor);
    setAlignment(processor.get(), {kDepthIntrinsic, 1.0f, 10, 0, 10, 0, false});
    FramePtr depth = depthFrame(64, 48);
    FramePtr frameset = framesetOf(depth.get());
    ASSERT_TRUE(frameset);
    ErrorSlot error;
    FramePtr out(priv_filter_process(processor.get(), frameset.get(), &error));
    ASSERT_TRUE(out) << error.message();
    EXPECT_EQ(tq_frame_get_type(out.get(), &error), TQ_FRAME_SET);
    FramePtr aligned(tq_frameset_get_depth_frame(out.get(), &error));
    ASSERT_TRUE(aligned) << error.message();
    EXPECT_EQ(sizeOf(aligned.get()), std::make_pair(84u, 48u));
    expectAligned(aligned.get(), kDepthIntrinsic);
    expectUntouched(depth.get());

    FramePtr empty(tq_create_frameset(&error));
    FramePtr none(priv_filter_process(processor.get(), empty.get(), &error));
    EXPECT_FALSE(none);
    EXPECT_EQ(error.message(), "frameset has no depth frame");
}

// A resize that is switched off in the host hands the input back: it is not the processor's frame to
// re-describe.
TEST(HardwareD2CProcessor, TheInputHandedBackIsNotRedescribed) {
    REQUIRE_DEPTH_RESIZE();
    PrivFilterPtr processor = createPrivFilter("HardwareD2CProcessor");
    ASSERT_TRUE(processor);
    setAlignment(processor.get(), {{900.0f, 900.0f, 1.0f, 1.0f, 1280, 720}, 1.0f, 0, 0, 0, 0, false});
    ErrorSlot error;
    tq_filter_enable(processor.get(), false, &error);
    FramePtr input = depthFrame(64, 48);
    FramePtr out(priv_filter_process(processor.get(), input.get(), &error));
    ASSERT_TRUE(out) << error.message();
    EXPECT_EQ(out.get(), input.get());
    expectUntouched(input.get());
}

TEST(CedarHardwareD2CProcessor, CorrectsTheIntrinsicOncePerPreProcessParameter) {
    REQUIRE_DEPTH_RESIZE();
    PrivFilterPtr processor = createPrivFilter("CedarHardwareD2CProcessor");
    ASSERT_TRUE(processor);
    // Offsets are pixels of a 640-wide image: at width 1280 an x offset of 5 moves cx by 10.
    const TQCameraIntrinsic given = {500.0f, 502.0f, 640.0f, 400.0f, 1280, 800};
    setAlignment(processor.get(), {given, 1.0f, 0, 0, 0, 0, true});
    FramePtr input = depthFrame(64, 48);
    auto stampedAfterAFrame = [&]() {
        ErrorSlot error;
        FramePtr out(priv_filter_process(processor.get(), input.get(), &error));
        EXPECT_TRUE(out) << error.message();
        return out ? describe(out.get()).intrinsic : TQCameraIntrinsic{};
    };

    expectIntrinsic(stampedAfterAFrame(), given);  // no parameter yet, nothing to correct
    setPreProcess(processor.get(), 1.0f, 5, 0);
    const TQCameraIntrinsic once = {500.0f, 502.0f, 650.0f, 400.0f, 1280, 800};
    expectIntrinsic(stampedAfterAFrame(), once);
    expectIntrinsic(stampedAfterAFrame(), once);  // the next frame does not correct again

    setPreProcess(processor.get(), 1.0f, 5, 0);
    expectIntrinsic(stampedAfterAFrame(), {500.0f, 502.0f, 660.0f, 400.0f, 1280, 800});

    // New settings bring a fresh intrinsic, which the last parameter has already been applied for.
    setAlignment(processor.get(), {given, 1.0f, 0, 0, 0, 0, true});
    expectIntrinsic(stampedAfterAFrame(), given);

    setPreProcess(processor.get(), 2.0f, 0, -3);
    expectIntrinsic(stampedAfterAFrame(), {1000.0f, 1004.0f, 1280.0f, 794.0f, 1280, 800});
    setPreProcess(processor.get(), 0.5f, 0, 0);
    expectIntrinsic(stampedAfterAFrame(), {500.0f, 502.0f, 640.0f, 397.0f, 1280, 800});
}

TEST(AlignmentSetters, ReachOnlyTheirOwnClasses) {
    PrivFilterPtr disparity = createPrivFilter("DisparityTransform");
    ASSERT_TRUE(disparity);
    ErrorSlot error;
    priv_filter_set_hardware_d2c_params(disparity.get(), kDepthIntrinsic, 0, 1.0f, 0, 0, 0, 0, false, false, &error);
    EXPECT_EQ(error.message(), "failed to convert hardware d2c processor");
    EXPECT_EQ(error.function(), "setHardwareD2CParams");
    error.clear();
    priv_filter_set_pre_process_param(disparity.get(), tq_d2c_pre_process_param{}, &error);
    EXPECT_EQ(error.message(), "filter is not a CedarHardwareD2CProcessor");
}

TEST(AlignmentSetters, ThePreProcessParameterIsCedarsOnly) {
    REQUIRE_DEPTH_RESIZE();
    ErrorSlot error;
    PrivFilterPtr plain = createPrivFilter("HardwareD2CProcessor");
    ASSERT_TRUE(plain);
    priv_filter_set_pre_process_param(plain.get(), tq_d2c_pre_process_param{}, &error);
    EXPECT_EQ(error.message(), "filter is not a CedarHardwareD2CProcessor");
    EXPECT_EQ(error.function(), "setPreProcessParam");
}

// The alignment settings are not schema items: the configuration calls refuse or answer nothing.
TEST(HardwareD2CProcessor, HasNoConfigurationItems) {
    REQUIRE_DEPTH_RESIZE();
    PrivFilterPtr processor = createPrivFilter("HardwareD2CProcessor");
    ASSERT_TRUE(processor);
    ErrorSlot error;
    const char* argv[] = {"640", "480", "1", "0", "0", "0", "0"};
    priv_filter_update_config(processor.get(), 7, argv, &error);
    EXPECT_EQ(error.message(), "the number of params error");
    EXPECT_EQ(error.function(), "update_filter_config");
    EXPECT_EQ(error.type(), TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
    error.clear();
    EXPECT_EQ(priv_filter_get_config_value(processor.get(), "dst_width", &error), 0.0);
    priv_filter_set_config_value(processor.get(), "dst_width", 100.0, &error);
    EXPECT_EQ(tq_filter_get_config_value(processor.get(), "dst_width", &error), 1280.0) << "the resize is untouched";
    tq_filter_config_schema_list_t* list = priv_filter_get_config_schema_list(processor.get(), &error);
    ASSERT_NE(list, nullptr) << error.message();
    EXPECT_EQ(priv_filter_config_schema_list_get_count(list, &error), 0u);
    priv_filter_delete_config_schema_list(list, &error);
    EXPECT_FALSE(error) << error.message();
}

// Pack mode 1 as the OpenNI streams send it.
TQDisparityParam openNIParam() {
    TQDisparityParam p = stereoParam(75.0f, 580.5, 12, 1);
    p.minDisparity = 8.0f;
    return p;
}

TEST(OpenNID2DProcessor, ForwardsEverythingButItsEnableFlag) {
    PrivFilterPtr processor = createPrivFilter("DisparityTransform");
    ASSERT_TRUE(processor);
    FilterPtr host = createFilter("OpenNIDisparityTransform");
    ASSERT_TRUE(host);
    ErrorSlot error;

    // The schema is the host transform's, item for item.
    tq_filter_config_schema_list_t* list = priv_filter_get_config_schema_list(processor.get(), &error);
    SchemaListPtr hostList(tq_filter_get_config_schema_list(host.get(), &error));
    ASSERT_NE(list, nullptr) << error.message();
    const uint32_t count = tq_filter_config_schema_list_get_count(hostList.get(), &error);
    ASSERT_GT(count, 0u);
    EXPECT_EQ(priv_filter_config_schema_list_get_count(list, &error), count);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_STREQ(priv_filter_config_schema_list_get_item(list, i, &error).name,
                     tq_filter_config_schema_list_get_item(hostList.get(), i, &error).name);
    }
    const tq_filter_config_schema_item last = tq_filter_config_schema_list_get_item(hostList.get(), count - 1, &error);
    priv_filter_delete_config_schema_list(list, &error);

    // Values go to the wrapped transform and come back from it.
    const double value = last.max;
    priv_filter_set_config_value(processor.get(), last.name, value, &error);
    EXPECT_EQ(tq_filter_get_config_value(processor.get(), last.name, &error), value);
    EXPECT_EQ(priv_filter_get_config_value(processor.get(), last.name, &error), value);
    priv_filter_reset(processor.get(), &error);
    EXPECT_EQ(priv_filter_get_config_value(processor.get(), last.name, &error), last.def);
    EXPECT_FALSE(error) << error.message();

    // Switched off it still converts when called directly; the wrapped transform stays on.
    priv_filter_enable(processor.get(), false, &error);
    EXPECT_FALSE(priv_filter_is_enabled(processor.get(), &error));
    EXPECT_TRUE(tq_filter_is_enabled(processor.get(), &error));
    DisparityFrameFacts facts;
    facts.param = openNIParam();
    facts.width = 8;
    facts.height = 8;
    std::vector<uint16_t> codes(64);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint16_t>(i * 37 % 2600);
    FramePtr input = makeDisparityFrame(facts, codes);
    ASSERT_TRUE(input);
    FramePtr viaProcessor(priv_filter_process(processor.get(), input.get(), &error));
    FramePtr viaHost(tq_filter_process(host.get(), input.get(), &error));
    ASSERT_TRUE(viaProcessor) << error.message();
    ASSERT_TRUE(viaHost) << error.message();
    EXPECT_NE(viaProcessor.get(), input.get());
    EXPECT_EQ(pixelsOf(viaProcessor.get()), pixelsOf(viaHost.get()));
    EXPECT_NE(pixelsOf(viaProcessor.get()), codes) << "the codes were converted";

    // The transform's refusal comes back as it is, without a frame.
    FramePtr noDepth(tq_create_frameset(&error));
    FramePtr refused(priv_filter_process(processor.get(), noDepth.get(), &error));
    EXPECT_FALSE(refused);
    EXPECT_TRUE(error);
}

// A device's depth chain through the frame-processor exports: the settings reach the chain's alignment
// processor, which resizes and re-describes the frame once its switch is on.
TEST(DepthChainAlignment, AlignsOnceSwitchedOn) {
    REQUIRE_DEPTH_RESIZE();
    ContextPtr hazel = registerDevice(0x2BC5, 0x0660);
    ProcessorPtr depth = processorFor(hazel, TQ_SENSOR_DEPTH);
    ASSERT_TRUE(depth);
    ErrorSlot error;
    const TQCameraIntrinsic colour = {600.0f, 600.0f, 330.0f, 240.0f, 660, 480};
    tq_frame_processor_set_hardware_d2c_params(depth.get(), colour, 0, 1.0f, 10, 0, 10, 0, false, false, &error);
    EXPECT_FALSE(error) << error.message();
    FramePtr input = depthFrame(640, 480);

    // Off, as every chain creates it, the frame passes at its own size.
    publishValuesWith(depth.get(), {{"NoiseRemovalFilter#255", "0"}}, &error);
    FramePtr unaligned(tq_frame_processor_process_frame(depth.get(), input.get(), &error));
    ASSERT_TRUE(unaligned) << error.message();
    EXPECT_EQ(sizeOf(unaligned.get()), std::make_pair(640u, 480u));

    publishValuesWith(depth.get(), {{"NoiseRemovalFilter#255", "0"}, {"HardwareD2CProcessor#255", "1"}}, &error);
    EXPECT_FALSE(error) << error.message();
    FramePtr aligned(tq_frame_processor_process_frame(depth.get(), input.get(), &error));
    ASSERT_TRUE(aligned) << error.message();
    EXPECT_EQ(sizeOf(aligned.get()), std::make_pair(660u, 480u));
    expectAligned(aligned.get(), colour);
    expectUntouched(input.get());
}

}  // namespace
