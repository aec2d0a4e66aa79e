// Single frames: creation, sizing, data, information, geometry, metadata and refusals.
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

using host_test::ErrorSlot;
using host_test::expect_error;
using host_test::expect_no_error;
using host_test::FramePtr;
using host_test::ProfilePtr;

// Copies the whole buffer, sized by tq_frame_get_data_size; with no error slot, failures show only
// in the result.
std::vector<uint8_t> bytes_of(const tq_frame_t* frame) {
    const uint8_t* data = tq_frame_get_data(frame, nullptr);
    return std::vector<uint8_t>(data, data + tq_frame_get_data_size(frame, nullptr));
}

// Writes first, first+1, and so on; a uint8_t wraps at 256. For first 1 over 8 bytes: 1 to 8.
void fill_counting(tq_frame_t* frame, uint8_t first) {
    uint8_t* data = tq_frame_get_data(frame, nullptr);
    std::iota(data, data + tq_frame_get_data_size(frame, nullptr), first);
}

// A frame made from bytes has no shape, so width and height are 0. The remaining values are the
// defaults that depth Y16 carries.
TEST(Frame, CreatedFromBytesIsZeroedWithDefaults) {
    ErrorSlot error;
    FramePtr frame(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 12, error.out()));
    ASSERT_TRUE(frame);
    EXPECT_EQ(bytes_of(frame.get()), std::vector<uint8_t>(12, 0));
    // One slot serves every call; expect_no_error at the end catches a failure from any of them.
    EXPECT_EQ(tq_frame_get_type(frame.get(), error.out()), TQ_FRAME_DEPTH);
    EXPECT_EQ(tq_frame_get_format(frame.get(), error.out()), TQ_FORMAT_Y16);
    EXPECT_EQ(tq_video_frame_get_width(frame.get(), error.out()), 0u);
    EXPECT_EQ(tq_video_frame_get_height(frame.get(), error.out()), 0u);
    EXPECT_EQ(tq_video_frame_get_pixel_type(frame.get(), error.out()), TQ_PIXEL_TYPE_TOF_DEPTH);
    EXPECT_EQ(tq_video_frame_get_pixel_available_bit_size(frame.get(), error.out()), 16);
    EXPECT_FLOAT_EQ(tq_depth_frame_get_value_scale(frame.get(), error.out()), 1.0f);
    expect_no_error(error);
}

TEST(Frame, ARecycledBufferNeverShowsThePreviousFramesData) {
    // Released buffers are reused for the next frame of the same size; every way of making a frame
    // with fresh data must still start from zeros.
    for (int round = 0; round < 3; ++round) {
        ErrorSlot error;
        // 4096 bytes is also 64 by 32 Y16 (64 * 32 * 2), so the video frame below asks for the
        // same size as the released buffers.
        FramePtr used(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 4096, error.out()));
        // Fills every byte with a count wrapping at 256, so a reused buffer that was not cleared
        // would show.
        fill_counting(used.get(), 1);
        // copy_data false must give zeros even though the source is filled.
        FramePtr like(tq_create_frame_from_other_frame(used.get(), false, error.out()));
        EXPECT_EQ(bytes_of(like.get()), std::vector<uint8_t>(4096, 0));
        // Releasing both frames hands their buffers back, so the next creations of 4096 bytes may
        // reuse them.
        used.reset();
        like.reset();
        FramePtr fresh(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 4096, error.out()));
        EXPECT_EQ(bytes_of(fresh.get()), std::vector<uint8_t>(4096, 0));
        FramePtr video(tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 64, 32, 0, error.out()));
        EXPECT_EQ(bytes_of(video.get()), std::vector<uint8_t>(4096, 0));
        expect_no_error(error);
    }
}

// Sizes are whole bytes per row times height. Y10: 5 * 10 = 50 bits, 7 bytes a row, 21 in all;
// Y11: 55 bits, 7 bytes, 21; Y12: 60 bits, 8 bytes, 24; Y14: 70 bits, 9 bytes, 27. YUYV takes 2
// bytes a pixel: 4 * 2 * 3 = 24. A stride of 16 gives 16 * 3 = 48 however narrow the image.
TEST(Frame, VideoFramesAreSizedByFormat) {
    struct Case {
        const char* name;
        TQFormat format;
        uint32_t width, height, stride;
        uint32_t size;
        uint8_t bits;
    };
    const Case cases[] = {
        {"Y8", TQ_FORMAT_Y8, 5, 3, 0, 15, 8},
        {"GRAY", TQ_FORMAT_GRAY, 5, 3, 0, 15, 8},
        {"Y16", TQ_FORMAT_Y16, 5, 3, 0, 30, 16},
        {"Z16 with confidence", TQ_FORMAT_Z16_CONFIDENCE, 5, 3, 0, 30, 16},
        {"YUYV", TQ_FORMAT_YUYV, 4, 3, 0, 24, 16},
        {"RGB", TQ_FORMAT_RGB, 5, 3, 0, 45, 8},
        {"BGRA", TQ_FORMAT_BGRA, 5, 3, 0, 60, 8},
        {"Y10 packed, 50 bits a row", TQ_FORMAT_Y10, 5, 3, 0, 21, 10},
        {"Y11 packed, 55 bits a row", TQ_FORMAT_Y11, 5, 3, 0, 21, 11},
        {"Y12 packed, 60 bits a row", TQ_FORMAT_Y12, 5, 3, 0, 24, 12},
        {"Y14 packed, 70 bits a row", TQ_FORMAT_Y14, 5, 3, 0, 27, 14},
        {"RVL packet", TQ_FORMAT_RVL, 5, 3, 0, 30, 16},
        {"padded rows", TQ_FORMAT_Y16, 5, 3, 16, 48, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        // The same frame type, IR, is used for every format, so only the format drives the size.
        FramePtr frame(tq_create_video_frame(TQ_FRAME_IR, c.format, c.width, c.height, c.stride, error.out()));
        ASSERT_TRUE(frame) << error.message();
        EXPECT_EQ(tq_frame_get_data_size(frame.get(), error.out()), c.size);
        EXPECT_EQ(tq_video_frame_get_width(frame.get(), error.out()), c.width);
        EXPECT_EQ(tq_video_frame_get_height(frame.get(), error.out()), c.height);
        EXPECT_EQ(tq_video_frame_get_pixel_available_bit_size(frame.get(), error.out()), c.bits);
        expect_no_error(error);
    }
}

// Each case must return null and set an error naming the function, the argument and the exception
// type.
TEST(Frame, CreationRefusesImpossibleShapes) {
    struct Case {
        const char* function;
        const char* args;
        int exception_type;
        tq_frame_t* (*create)(tq_error**);
    };
    // A stride of 7 is less than one row of 4 Y16 pixels (8 bytes). 65536 * 65536 * 2 bytes is
    // 2^33, beyond a uint32_t size, and that refusal names height.
    const Case cases[] = {
        {"tq_create_frame", "dataSize", TQ_EXCEPTION_TYPE_INVALID_VALUE,
         [](tq_error** e) { return tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 0, e); }},
        {"tq_create_frame", "type", TQ_EXCEPTION_TYPE_INVALID_VALUE,
         [](tq_error** e) { return tq_create_frame(static_cast<TQFrameType>(15), TQ_FORMAT_Y16, 4, e); }},
        {"tq_create_video_frame", "width", TQ_EXCEPTION_TYPE_INVALID_VALUE,
         [](tq_error** e) { return tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 0, 4, 0, e); }},
        {"tq_create_video_frame", "height", TQ_EXCEPTION_TYPE_INVALID_VALUE,
         [](tq_error** e) { return tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 4, 0, 0, e); }},
        {"tq_create_video_frame", "strideBytes", TQ_EXCEPTION_TYPE_INVALID_VALUE,
         [](tq_error** e) { return tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 4, 4, 7, e); }},
        {"tq_create_video_frame", "type", TQ_EXCEPTION_TYPE_INVALID_VALUE,
         [](tq_error** e) { return tq_create_video_frame(TQ_FRAME_ACCEL, TQ_FORMAT_ACCEL, 4, 4, 0, e); }},
        {"tq_create_video_frame", "format", TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION,
         [](tq_error** e) { return tq_create_video_frame(TQ_FRAME_COLOR, TQ_FORMAT_NV12, 4, 4, 0, e); }},
        {"tq_create_video_frame", "height", TQ_EXCEPTION_TYPE_INVALID_VALUE,
         [](tq_error** e) { return tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 65536, 65536, 0, e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.args);
        ErrorSlot error;
        EXPECT_EQ(c.create(error.out()), nullptr);
        expect_error(error, c.function, c.args, c.exception_type);
    }
}

// Raw pointer so the references can be counted by hand: creation gives one, add_ref a second, and
// the first delete leaves one.
TEST(Frame, ReferencesKeepTheFrameAlive) {
    tq_frame_t* frame = tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 8, nullptr);
    ErrorSlot error;
    tq_frame_add_ref(frame, error.out());
    tq_delete_frame(frame, error.out());
    // The second reference still holds the frame: it stays readable and writable.
    fill_counting(frame, 1);
    EXPECT_EQ(bytes_of(frame), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Drops the last reference.
    tq_delete_frame(frame, error.out());
    expect_no_error(error);
}

TEST(Frame, CopyFromOtherFrameCopiesOrZeroesTheData) {
    // 2 by 2 Y16 gives 8 bytes.
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 2, 2, 30, nullptr));
    FramePtr source(tq_create_frame_from_stream_profile(profile.get(), nullptr));
    fill_counting(source.get(), 10);
    tq_frame_set_index(source.get(), 77, nullptr);
    tq_frame_set_timestamp_us(source.get(), 123456, nullptr);
    tq_frame_set_metadata_value(source.get(), 3, -9, nullptr);
    tq_depth_frame_set_value_scale(source.get(), 0.25f, nullptr);

    for (const bool copy_data : {true, false}) {
        SCOPED_TRACE(copy_data ? "copy" : "no copy");
        ErrorSlot error;
        FramePtr copy(tq_create_frame_from_other_frame(source.get(), copy_data, error.out()));
        ASSERT_TRUE(copy);
        // The copy gets its own buffer even when the data is copied.
        EXPECT_NE(tq_frame_get_data(copy.get(), nullptr), tq_frame_get_data(source.get(), nullptr));
        // Index, timestamp, metadata, scale and profile are carried over either way; only the
        // bytes depend on copy_data.
        const std::vector<uint8_t> expected = copy_data ? bytes_of(source.get()) : std::vector<uint8_t>(8, 0);
        EXPECT_EQ(bytes_of(copy.get()), expected);
        EXPECT_EQ(tq_frame_get_index(copy.get(), nullptr), 77u);
        EXPECT_EQ(tq_frame_get_timestamp_us(copy.get(), nullptr), 123456u);
        EXPECT_EQ(tq_frame_get_metadata_value(copy.get(), 3, nullptr), -9);
        EXPECT_FLOAT_EQ(tq_depth_frame_get_value_scale(copy.get(), nullptr), 0.25f);
        ProfilePtr copy_profile(tq_frame_get_stream_profile(copy.get(), error.out()));
        // The same profile object, not an equal copy.
        EXPECT_EQ(copy_profile.get(), profile.get());
        expect_no_error(error);

        // The copy's buffer is its own.
        tq_frame_get_data(copy.get(), nullptr)[0] = 0xEE;
        // Still 10, the first value fill_counting wrote.
        EXPECT_EQ(tq_frame_get_data(source.get(), nullptr)[0], 10);
    }
}

TEST(Frame, UpdateDataGrowsShrinksAndAcceptsItsOwnBuffer) {
    FramePtr frame(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 8, nullptr));
    fill_counting(frame.get(), 0);
    ErrorSlot error;

    // Part of its own buffer, moved to the front: what a filter does to declare the size it wrote.
    tq_frame_update_data(frame.get(), tq_frame_get_data(frame.get(), nullptr) + 2, 5, error.out());
    EXPECT_EQ(bytes_of(frame.get()), (std::vector<uint8_t>{2, 3, 4, 5, 6}));

    const std::vector<uint8_t> larger(20, 0x5A);
    // Grows from 5 bytes to 20.
    tq_frame_update_data(frame.get(), larger.data(), 20, error.out());
    EXPECT_EQ(bytes_of(frame.get()), larger);

    const uint8_t smaller[] = {9, 8, 7};
    // Shrinks to 3.
    tq_frame_update_data(frame.get(), smaller, 3, error.out());
    EXPECT_EQ(bytes_of(frame.get()), (std::vector<uint8_t>{9, 8, 7}));
    expect_no_error(error);
}

// Every refused call must leave the buffer as it was, which the final check confirms.
TEST(Frame, UpdateDataRefusesUnsafeInput) {
    FramePtr frame(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 8, nullptr));
    fill_counting(frame.get(), 0);
    uint8_t* own = tq_frame_get_data(frame.get(), nullptr);
    FramePtr frameset(tq_create_frameset(nullptr));
    const uint8_t byte = 1;
    struct Case {
        const char* name;
        tq_frame_t* frame;
        const uint8_t* data;
        uint32_t size;
        const char* args;
    };
    // own + 6 with size 4 would read bytes 6 to 9 of an 8-byte buffer, so size is refused; a
    // frameset is refused as a frame.
    const Case cases[] = {
        {"reads past the end of its own buffer", frame.get(), own + 6, 4, "size"},
        {"null data", frame.get(), nullptr, 4, "data"},
        {"null frame", nullptr, &byte, 1, "frame"},
        {"frameset", frameset.get(), &byte, 1, "frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        tq_frame_update_data(c.frame, c.data, c.size, error.out());
        expect_error(error, "tq_frame_update_data", c.args, TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
    // Still 0 to 7 after all four refusals.
    EXPECT_EQ(bytes_of(frame.get()), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(Frame, CopyInfoTurnsAFramesetTypedBufferIntoADepthFrame) {
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 3, 2, 30, nullptr));
    FramePtr depth(tq_create_frame_from_stream_profile(profile.get(), nullptr));
    tq_frame_set_index(depth.get(), 5, nullptr);
    tq_frame_set_timestamp_us(depth.get(), 99, nullptr);
    tq_video_frame_set_pixel_type(depth.get(), TQ_PIXEL_TYPE_D2D_DEPTH, nullptr);
    tq_video_frame_set_pixel_available_bit_size(depth.get(), 12, nullptr);
    tq_depth_frame_set_value_scale(depth.get(), 0.5f, nullptr);
    tq_frame_set_metadata_value(depth.get(), TQ_FRAME_METADATA_TYPE_DISPARITY_SEARCH_OFFSET, 16, nullptr);

    ErrorSlot error;
    // A frameset-typed buffer of 4 bytes, smaller than the 3 by 2 Y16 shape (12 bytes) it
    // receives.
    FramePtr target(tq_create_frame(TQ_FRAME_SET, TQ_FORMAT_UNKNOWN, 4, error.out()));
    ASSERT_TRUE(target);
    tq_frame_copy_info(depth.get(), target.get(), error.out());
    expect_no_error(error);

    EXPECT_EQ(tq_frame_get_type(target.get(), nullptr), TQ_FRAME_DEPTH);
    EXPECT_EQ(tq_frame_get_format(target.get(), nullptr), TQ_FORMAT_Y16);
    EXPECT_EQ(tq_frame_get_index(target.get(), nullptr), 5u);
    EXPECT_EQ(tq_frame_get_timestamp_us(target.get(), nullptr), 99u);
    EXPECT_EQ(tq_video_frame_get_pixel_type(target.get(), nullptr), TQ_PIXEL_TYPE_D2D_DEPTH);
    EXPECT_EQ(tq_video_frame_get_pixel_available_bit_size(target.get(), nullptr), 12);
    EXPECT_FLOAT_EQ(tq_depth_frame_get_value_scale(target.get(), nullptr), 0.5f);
    EXPECT_EQ(tq_frame_get_metadata_value(target.get(), TQ_FRAME_METADATA_TYPE_DISPARITY_SEARCH_OFFSET, nullptr), 16);
    // Width comes from the attached profile; the 4-byte data does not match it.
    EXPECT_EQ(tq_video_frame_get_width(target.get(), nullptr), 3u);
    // Data and size stay the target's.
    EXPECT_EQ(bytes_of(target.get()), std::vector<uint8_t>(4, 0));
    ProfilePtr target_profile(tq_frame_get_stream_profile(target.get(), nullptr));
    EXPECT_EQ(target_profile.get(), profile.get());
}

// Turning a frameset with frames into another type would lose those frames, so copy_info must
// refuse it and leave the frameset whole.
TEST(Frame, CopyInfoDoesNotStrandTheFramesOfAFrameset) {
    FramePtr depth(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 4, nullptr));
    FramePtr frameset(tq_create_frameset(nullptr));
    tq_frameset_push_frame(frameset.get(), depth.get(), nullptr);
    ErrorSlot error;
    tq_frame_copy_info(depth.get(), frameset.get(), error.out());
    expect_error(error, "tq_frame_copy_info", "target", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(tq_frame_get_type(frameset.get(), nullptr), TQ_FRAME_SET);
    EXPECT_EQ(tq_frameset_get_count(frameset.get(), nullptr), 1u);
}

// Once a profile is set, width and height come from it, replacing 0 by 0 for the frame from bytes
// and 4 by 3 for the video frame.
TEST(Frame, GeometryFollowsTheStreamProfile) {
    ErrorSlot error;
    FramePtr from_bytes(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 24, nullptr));
    FramePtr video(tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 4, 3, 0, nullptr));
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 8, 6, 30, nullptr));
    for (tq_frame_t* frame : {from_bytes.get(), video.get()}) {
        tq_frame_set_stream_profile(frame, profile.get(), error.out());
        EXPECT_EQ(tq_video_frame_get_width(frame, error.out()), 8u);
        EXPECT_EQ(tq_video_frame_get_height(frame, error.out()), 6u);
    }
    // The frame holds its own reference: the caller's may go.
    tq_video_stream_profile_set_width(profile.get(), 2, error.out());
    profile.reset();
    EXPECT_EQ(tq_video_frame_get_width(video.get(), error.out()), 2u);
    expect_no_error(error);
}

TEST(Frame, CreatedFromProfileTakesItsShapeAndPixelType) {
    TQDisparityParam param{};
    // Only bitSize is set; the other fields of the parameter stay zero.
    param.bitSize = 12;
    ProfilePtr plain(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 6, 4, 30, nullptr));
    ProfilePtr disparity(
        tq_create_disparity_based_stream_profile(TQ_FRAME_IR_LEFT, TQ_FORMAT_Y8, 6, 4, 30, param, nullptr));
    struct Case {
        const char* name;
        tq_stream_profile_t* profile;
        TQFrameType type;
        TQFormat format;
        uint32_t size;
        TQPixelType pixel_type;
    };
    // 6 by 4 Y16 is 48 bytes, 6 by 4 Y8 is 24. A disparity-based profile gives the D2D depth pixel
    // type even for an IR frame.
    const Case cases[] = {
        {"plain depth", plain.get(), TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 48, TQ_PIXEL_TYPE_TOF_DEPTH},
        {"disparity based", disparity.get(), TQ_FRAME_IR_LEFT, TQ_FORMAT_Y8, 24, TQ_PIXEL_TYPE_D2D_DEPTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        FramePtr frame(tq_create_frame_from_stream_profile(c.profile, error.out()));
        ASSERT_TRUE(frame);
        EXPECT_EQ(tq_frame_get_type(frame.get(), error.out()), c.type);
        EXPECT_EQ(tq_frame_get_format(frame.get(), error.out()), c.format);
        EXPECT_EQ(tq_video_frame_get_width(frame.get(), error.out()), 6u);
        EXPECT_EQ(tq_video_frame_get_height(frame.get(), error.out()), 4u);
        EXPECT_EQ(bytes_of(frame.get()), std::vector<uint8_t>(c.size, 0));
        EXPECT_EQ(tq_video_frame_get_pixel_type(frame.get(), error.out()), c.pixel_type);
        ProfilePtr attached(tq_frame_get_stream_profile(frame.get(), error.out()));
        EXPECT_EQ(attached.get(), c.profile);
        expect_no_error(error);
    }
}

// Reading metadata that was never set is an error, while has only answers false.
TEST(Frame, MetadataIsReadOnlyWhereSet) {
    FramePtr frame(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 2, nullptr));
    ErrorSlot error;
    EXPECT_FALSE(tq_frame_has_metadata(frame.get(), 7, error.out()));
    tq_frame_get_metadata_value(frame.get(), 7, error.out());
    expect_error(error, "tq_frame_get_metadata_value", "type", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    // Cleared so that expect_no_error below judges only the calls after it.
    error.clear();

    // INT64_MIN shows the full int64_t range is kept; COUNT - 1 is the highest type accepted.
    tq_frame_set_metadata_value(frame.get(), 7, INT64_MIN, error.out());
    tq_frame_set_metadata_value(frame.get(), TQ_FRAME_METADATA_TYPE_COUNT - 1, 1, error.out());
    EXPECT_TRUE(tq_frame_has_metadata(frame.get(), 7, error.out()));
    EXPECT_EQ(tq_frame_get_metadata_value(frame.get(), 7, error.out()), INT64_MIN);
    EXPECT_FALSE(tq_frame_has_metadata(frame.get(), 8, error.out()));
    expect_no_error(error);

    // -1 and COUNT sit just outside the valid range 0 to COUNT - 1. Each call gets its own slot,
    // so each refusal is checked alone.
    for (const TQFrameMetadataType type : {-1, TQ_FRAME_METADATA_TYPE_COUNT}) {
        SCOPED_TRACE(type);
        ErrorSlot has, get, set;
        tq_frame_has_metadata(frame.get(), type, has.out());
        tq_frame_get_metadata_value(frame.get(), type, get.out());
        tq_frame_set_metadata_value(frame.get(), type, 1, set.out());
        expect_error(has, "tq_frame_has_metadata", "type", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        expect_error(get, "tq_frame_get_metadata_value", "type", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        expect_error(set, "tq_frame_set_metadata_value", "type", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
}

// Frames with no image, a frameset and a null frame must all be refused by every video and depth
// query, naming frame.
TEST(Frame, VideoQueriesRefuseFramesWithoutAnImage) {
    FramePtr accel(tq_create_frame(TQ_FRAME_ACCEL, TQ_FORMAT_ACCEL, 12, nullptr));
    FramePtr gyro(tq_create_frame(TQ_FRAME_GYRO, TQ_FORMAT_GYRO, 12, nullptr));
    FramePtr points(tq_create_frame(TQ_FRAME_POINTS, TQ_FORMAT_POINT, 12, nullptr));
    FramePtr frameset(tq_create_frameset(nullptr));
    struct Query {
        const char* function;
        void (*call)(tq_frame_t*, tq_error**);
    };
    const Query queries[] = {
        {"tq_video_frame_get_width", [](tq_frame_t* f, tq_error** e) { tq_video_frame_get_width(f, e); }},
        {"tq_video_frame_get_height", [](tq_frame_t* f, tq_error** e) { tq_video_frame_get_height(f, e); }},
        {"tq_video_frame_get_pixel_type", [](tq_frame_t* f, tq_error** e) { tq_video_frame_get_pixel_type(f, e); }},
        {"tq_video_frame_set_pixel_type",
         [](tq_frame_t* f, tq_error** e) { tq_video_frame_set_pixel_type(f, TQ_PIXEL_TYPE_DISPARITY, e); }},
        {"tq_video_frame_get_pixel_available_bit_size",
         [](tq_frame_t* f, tq_error** e) { tq_video_frame_get_pixel_available_bit_size(f, e); }},
        {"tq_video_frame_set_pixel_available_bit_size",
         [](tq_frame_t* f, tq_error** e) { tq_video_frame_set_pixel_available_bit_size(f, 8, e); }},
        {"tq_depth_frame_get_value_scale", [](tq_frame_t* f, tq_error** e) { tq_depth_frame_get_value_scale(f, e); }},
        {"tq_depth_frame_set_value_scale",
         [](tq_frame_t* f, tq_error** e) { tq_depth_frame_set_value_scale(f, 1.0f, e); }},
    };
    for (tq_frame_t* frame :
         {accel.get(), gyro.get(), points.get(), frameset.get(), static_cast<tq_frame_t*>(nullptr)}) {
        for (const Query& query : queries) {
            SCOPED_TRACE(std::string(query.function) + " on frame type " +
                         std::to_string(frame ? tq_frame_get_type(frame, nullptr) : -1));
            ErrorSlot error;
            query.call(frame, error.out());
            expect_error(error, query.function, "frame", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        }
    }
}

// Includes add_ref and delete: a null frame is an error even there, not a no-op.
TEST(Frame, NullFramesAreRefusedByEveryQuery) {
    struct Query {
        const char* function;
        void (*call)(tq_error**);
    };
    const Query queries[] = {
        {"tq_frame_get_type", [](tq_error** e) { tq_frame_get_type(nullptr, e); }},
        {"tq_frame_get_format", [](tq_error** e) { tq_frame_get_format(nullptr, e); }},
        {"tq_frame_get_index", [](tq_error** e) { tq_frame_get_index(nullptr, e); }},
        {"tq_frame_set_index", [](tq_error** e) { tq_frame_set_index(nullptr, 1, e); }},
        {"tq_frame_get_timestamp_us", [](tq_error** e) { tq_frame_get_timestamp_us(nullptr, e); }},
        {"tq_frame_set_timestamp_us", [](tq_error** e) { tq_frame_set_timestamp_us(nullptr, 1, e); }},
        {"tq_frame_get_data_size", [](tq_error** e) { tq_frame_get_data_size(nullptr, e); }},
        {"tq_frame_get_stream_profile", [](tq_error** e) { tq_frame_get_stream_profile(nullptr, e); }},
        {"tq_frame_set_stream_profile", [](tq_error** e) { tq_frame_set_stream_profile(nullptr, nullptr, e); }},
        {"tq_create_frame_from_other_frame", [](tq_error** e) { tq_create_frame_from_other_frame(nullptr, true, e); }},
        {"tq_frame_add_ref", [](tq_error** e) { tq_frame_add_ref(nullptr, e); }},
        {"tq_delete_frame", [](tq_error** e) { tq_delete_frame(nullptr, e); }},
    };
    for (const Query& query : queries) {
        SCOPED_TRACE(query.function);
        ErrorSlot error;
        query.call(error.out());
        expect_error(error, query.function, "frame", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
}

TEST(Frame, ProfileAndValueScaleRefusals) {
    FramePtr frame(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 2, nullptr));
    ErrorSlot no_profile;
    // A frame made from bytes has no profile, so the refusal names frame; the null profile below
    // is named profile.
    EXPECT_EQ(tq_frame_get_stream_profile(frame.get(), no_profile.out()), nullptr);
    expect_error(no_profile, "tq_frame_get_stream_profile", "frame", TQ_EXCEPTION_TYPE_INVALID_VALUE);

    ErrorSlot null_profile;
    tq_frame_set_stream_profile(frame.get(), nullptr, null_profile.out());
    expect_error(null_profile, "tq_frame_set_stream_profile", "profile", TQ_EXCEPTION_TYPE_INVALID_VALUE);

    // A depth unit must be a positive size.
    for (const float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(scale);
        ErrorSlot error;
        tq_depth_frame_set_value_scale(frame.get(), scale, error.out());
        expect_error(error, "tq_depth_frame_set_value_scale", "scale", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
    // Still 1.0: no refused scale was stored.
    EXPECT_FLOAT_EQ(tq_depth_frame_get_value_scale(frame.get(), nullptr), 1.0f);
}

}  // namespace
