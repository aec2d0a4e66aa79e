// Stream profiles: fields, independent copies, disparity parameters and extrinsics.
#include <cstring>

#include "host_test_support.h"

namespace {

using host_test::ErrorSlot;
using host_test::expect_error;
using host_test::expect_no_error;
using host_test::ProfilePtr;

// The record is packed with no padding, so memcmp of two records compares only field bytes.
static_assert(sizeof(TQDisparityParam) == 51, "the disparity record is packed");

// Every field gets a distinct non-zero value, some negative and some fractional. A dropped,
// swapped or narrowed field therefore changes the bytes the round trip compares.
TQDisparityParam sample_param() {
    TQDisparityParam param;
    std::memset(&param, 0, sizeof param);
    param.zpd = 1.25;
    param.zpps = 0.003;
    param.baseline = 50.0f;
    param.fx = 500.5;
    param.bitSize = 12;
    param.unit = 1.0f;
    param.minDisparity = -3.5f;
    param.packMode = 2;
    param.dispOffset = 0.25f;
    param.invalidDisp = -1;
    param.dispIntPlace = 8;
    param.isDualCamera = 1;
    return param;
}

// A fresh video profile keeps its type, format, size and rate. Its camera model starts zeroed with
// no distortion model, and it is not disparity-based. One slot collects every call and is checked
// once at the end.
TEST(StreamProfile, VideoProfileStartsWithZeroCameraModel) {
    ErrorSlot error;
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 640, 480, 30, error.out()));
    ASSERT_TRUE(profile);
    EXPECT_EQ(tq_stream_profile_get_frame_type(profile.get(), error.out()), TQ_FRAME_DEPTH);
    EXPECT_EQ(tq_stream_profile_get_format(profile.get(), error.out()), TQ_FORMAT_Y16);
    EXPECT_EQ(tq_video_stream_profile_get_width(profile.get(), error.out()), 640u);
    EXPECT_EQ(tq_video_stream_profile_get_height(profile.get(), error.out()), 480u);
    EXPECT_EQ(tq_video_stream_profile_get_fps(profile.get(), error.out()), 30u);
    const TQCameraIntrinsic intrinsic = tq_video_stream_profile_get_intrinsic(profile.get(), error.out());
    const TQCameraDistortion distortion = tq_video_stream_profile_get_distortion(profile.get(), error.out());
    EXPECT_EQ(intrinsic.fx, 0.0f);
    EXPECT_EQ(intrinsic.width, 0);
    EXPECT_EQ(distortion.k1, 0.0f);
    EXPECT_EQ(distortion.model, TQ_DISTORTION_NONE);
    EXPECT_FALSE(tq_stream_profile_is_disparity_based(profile.get(), error.out()));
    expect_no_error(error);
}

TEST(StreamProfile, CopiesAreIndependent) {
    ErrorSlot error;
    ProfilePtr original(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 640, 480, 30, nullptr));
    // The later checks read 500 back as fx and 320 as cx.
    tq_video_stream_profile_set_intrinsic(original.get(), {500, 501, 320, 240, 640, 480}, error.out());
    ProfilePtr copy(tq_create_stream_profile_from_other_stream_profile(original.get(), error.out()));
    // A format change yields a new profile that keeps the original's camera model (here cx 320)
    // and differs only in format.
    ProfilePtr reformatted(tq_create_stream_profile_with_new_format(original.get(), TQ_FORMAT_RVL, error.out()));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(reformatted);
    EXPECT_NE(copy.get(), original.get());

    // Changing the copy's width and camera model must leave the original at width 640 and fx 500.
    tq_video_stream_profile_set_width(copy.get(), 320, error.out());
    tq_video_stream_profile_set_intrinsic(copy.get(), {1, 2, 3, 4, 5, 6}, error.out());
    EXPECT_EQ(tq_video_stream_profile_get_width(original.get(), error.out()), 640u);
    EXPECT_EQ(tq_video_stream_profile_get_intrinsic(original.get(), error.out()).fx, 500.0f);

    EXPECT_EQ(tq_stream_profile_get_format(reformatted.get(), error.out()), TQ_FORMAT_RVL);
    EXPECT_EQ(tq_stream_profile_get_format(original.get(), error.out()), TQ_FORMAT_Y16);
    EXPECT_EQ(tq_video_stream_profile_get_intrinsic(reformatted.get(), error.out()).cx, 320.0f);

    // Each copy has one reference of its own: releasing the original leaves it whole.
    original.reset();
    EXPECT_EQ(tq_video_stream_profile_get_height(copy.get(), error.out()), 480u);
    expect_no_error(error);
}

// Both the created profile and its RLE copy must report that they are disparity-based and hand
// back the record identical byte for byte. A plain video profile has no record, and its query is
// refused, naming "profile".
TEST(StreamProfile, DisparityParametersRoundTripByteForByte) {
    const TQDisparityParam param = sample_param();
    ErrorSlot error;
    ProfilePtr profile(
        tq_create_disparity_based_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 640, 400, 15, param, error.out()));
    ProfilePtr copy(tq_create_stream_profile_with_new_format(profile.get(), TQ_FORMAT_RLE, error.out()));
    for (tq_stream_profile_t* source : {profile.get(), copy.get()}) {
        EXPECT_TRUE(tq_stream_profile_is_disparity_based(source, error.out()));
        const TQDisparityParam back = tq_disparity_based_stream_profile_get_disparity_param(source, error.out());
        EXPECT_EQ(std::memcmp(&back, &param, sizeof param), 0);
    }
    expect_no_error(error);

    ProfilePtr plain(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 640, 400, 15, nullptr));
    // The call is made only for its error; the returned record is ignored.
    tq_disparity_based_stream_profile_get_disparity_param(plain.get(), error.out());
    expect_error(error, "tq_disparity_based_stream_profile_get_disparity_param", "profile",
                 TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

// Extrinsics are stored per target sensor and travel with copies. Asking for a sensor never set,
// or for a value outside the sensor types, is refused as an invalid "type".
TEST(StreamProfile, ExtrinsicsAreKeptPerSensor) {
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 4, 4, 30, nullptr));
    // Identity rotation with translation (-25.5, 0.1, 0.2).
    const TQExtrinsic to_color{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {-25.5f, 0.1f, 0.2f}};
    ErrorSlot error;
    tq_stream_profile_set_extrinsic_to_type(profile.get(), TQ_SENSOR_COLOR, to_color, error.out());
    const TQExtrinsic back = tq_stream_profile_get_extrinsic_to_type(profile.get(), TQ_SENSOR_COLOR, error.out());
    EXPECT_EQ(std::memcmp(&back, &to_color, sizeof back), 0);
    expect_no_error(error);

    // The copy carries it too.
    ProfilePtr copy(tq_create_stream_profile_from_other_stream_profile(profile.get(), nullptr));
    EXPECT_EQ(tq_stream_profile_get_extrinsic_to_type(copy.get(), TQ_SENSOR_COLOR, error.out()).trans[0], -25.5f);
    expect_no_error(error);

    struct Case {
        const char* name;
        TQSensorType type;
    };
    const Case cases[] = {{"never set", TQ_SENSOR_IR_LEFT}, {"not a sensor", static_cast<TQSensorType>(13)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot refused;
        tq_stream_profile_get_extrinsic_to_type(profile.get(), c.type, refused.out());
        expect_error(refused, "tq_stream_profile_get_extrinsic_to_type", "type", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
}

// The video constructor refuses a gyro type, returning null and naming "frameType". Then each call
// given a null profile, deletion included, must report an invalid "profile".
TEST(StreamProfile, RefusesNullAndNonVideoTypes) {
    ErrorSlot non_video;
    EXPECT_EQ(tq_create_video_stream_profile(TQ_FRAME_GYRO, TQ_FORMAT_GYRO, 1, 1, 200, non_video.out()), nullptr);
    expect_error(non_video, "tq_create_video_stream_profile", "frameType", TQ_EXCEPTION_TYPE_INVALID_VALUE);

    struct Query {
        const char* function;
        void (*call)(tq_error**);
    };
    // Captureless lambdas convert to plain function pointers, which lets one table hold calls with
    // different signatures.
    const Query queries[] = {
        {"tq_delete_stream_profile", [](tq_error** e) { tq_delete_stream_profile(nullptr, e); }},
        {"tq_stream_profile_get_format", [](tq_error** e) { tq_stream_profile_get_format(nullptr, e); }},
        {"tq_video_stream_profile_set_width", [](tq_error** e) { tq_video_stream_profile_set_width(nullptr, 1, e); }},
        {"tq_video_stream_profile_get_intrinsic",
         [](tq_error** e) { tq_video_stream_profile_get_intrinsic(nullptr, e); }},
        {"tq_create_stream_profile_from_other_stream_profile",
         [](tq_error** e) { tq_create_stream_profile_from_other_stream_profile(nullptr, e); }},
        {"tq_create_frame_from_stream_profile", [](tq_error** e) { tq_create_frame_from_stream_profile(nullptr, e); }},
    };
    for (const Query& query : queries) {
        SCOPED_TRACE(query.function);
        ErrorSlot error;
        query.call(error.out());
        expect_error(error, query.function, "profile", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
}

}  // namespace
