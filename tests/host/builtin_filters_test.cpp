// The host's own filters FrameMirror, FrameFlip and FrameRotate, through the filter interface.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host_test_support.h"
#include "transform_reference.h"

namespace {

using host_test::ErrorSlot;
using host_test::expect_error;
using host_test::expect_no_error;
using host_test::FilterPtr;
using host_test::FramePtr;
using host_test::Image;
using host_test::ProfilePtr;
using host_test::SchemaListPtr;

// Values that differ in both bytes, so a byte-swapped or half-copied pixel shows.
Image pattern(uint32_t width, uint32_t height, int bytes) {
    Image image = host_test::blank(width, height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // The index times the constant is computed in size_t and shifted, then cut to 32 bits. For
        // i = 1 this gives 20737779, whose low 16 bits are 28403 (0x6EF3). The two bytes differ,
        // so a swap or a one-byte copy changes the pixel.
        const uint32_t value = static_cast<uint32_t>(i * 2654435761u >> 7);
        // The mask keeps the value within what one pixel holds. A 1-byte pixel stored through
        // uint8_t then reads back equal to the reference's uint16_t.
        image.pixels[i] = static_cast<uint16_t>(bytes == 1 ? value & 0xFF : value & 0xFFFF);
    }
    return image;
}

// Builds a tightly packed frame from an Image. The fifth argument is 0 here, while the padded-rows
// case below passes 12, so the loop can place pixel i at byte i or 2 * i.
FramePtr frame_of(const Image& image, int bytes, TQFrameType type = TQ_FRAME_DEPTH) {
    FramePtr frame(
        tq_create_video_frame(type, bytes == 1 ? TQ_FORMAT_Y8 : TQ_FORMAT_Y16, image.width, image.height, 0, nullptr));
    uint8_t* data = tq_frame_get_data(frame.get(), nullptr);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (bytes == 1) {
            data[i] = static_cast<uint8_t>(image.pixels[i]);
        } else {
            // memcpy writes the two bytes in host order without a uint16_t store through a byte
            // pointer. image_of reads them back the same way.
            std::memcpy(data + 2 * i, &image.pixels[i], 2);
        }
    }
    return frame;
}

// Reads a frame back into an Image, one ErrorSlot serving every call. The size check makes an
// output with padding or the wrong pixel width fail here rather than compare garbage.
Image image_of(const tq_frame_t* frame, int bytes) {
    ErrorSlot error;
    Image image =
        host_test::blank(tq_video_frame_get_width(frame, error.out()), tq_video_frame_get_height(frame, error.out()));
    const uint8_t* data = tq_frame_get_data(frame, error.out());
    EXPECT_EQ(tq_frame_get_data_size(frame, error.out()), image.pixels.size() * bytes);
    expect_no_error(error);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (bytes == 1) {
            image.pixels[i] = data[i];
        } else {
            std::memcpy(&image.pixels[i], data + 2 * i, 2);
        }
    }
    return image;
}

// FrameRotate takes its angle through the numeric setter. The error check fails the test at
// construction if the angle is refused, so later mismatches are not blamed on the transform.
FilterPtr rotate_filter(int degrees) {
    FilterPtr filter(tq_create_filter("FrameRotate", nullptr));
    ErrorSlot error;
    tq_filter_set_config_value(filter.get(), "rotate", degrees, error.out());
    expect_no_error(error);
    return filter;
}

// Each filter is compared with the plain reference at both pixel widths. The sizes include a
// single pixel, a single row, a single column and odd non-square images, where off-by-one index
// errors show.
TEST(BuiltinFilters, MatchThePlainReferenceOnOddSizes) {
    struct Transform {
        const char* name;
        int degrees;  // for FrameRotate
        // Mirror and flip take no angle, so their captureless lambdas ignore the int; that lets
        // all three fit one function pointer type.
        Image (*reference)(const Image&, int);
    };
    const Transform transforms[] = {
        {"FrameMirror", 0, [](const Image& in, int) { return host_test::reference_mirror(in); }},
        {"FrameFlip", 0, [](const Image& in, int) { return host_test::reference_flip(in); }},
        {"FrameRotate", 0, host_test::reference_rotate},
        {"FrameRotate", 90, host_test::reference_rotate},
        {"FrameRotate", 180, host_test::reference_rotate},
        {"FrameRotate", 270, host_test::reference_rotate},
    };
    struct Size {
        uint32_t width, height;
    };
    const Size sizes[] = {{1, 1}, {7, 1}, {1, 5}, {5, 3}, {33, 17}};
    for (const Transform& t : transforms) {
        // Every FrameRotate case, including 0 degrees, is set explicitly, so the angle under test
        // never rests on the default.
        FilterPtr filter = std::string(t.name) == "FrameRotate" ? rotate_filter(t.degrees)
                                                                : FilterPtr(tq_create_filter(t.name, nullptr));
        ASSERT_TRUE(filter);
        for (const int bytes : {1, 2}) {
            for (const Size& size : sizes) {
                SCOPED_TRACE(std::string(t.name) + " " + std::to_string(t.degrees) + ", " + std::to_string(bytes) +
                             " byte(s), " + std::to_string(size.width) + "x" + std::to_string(size.height));
                const Image input = pattern(size.width, size.height, bytes);
                FramePtr in = frame_of(input, bytes);
                ErrorSlot error;
                FramePtr out(tq_filter_process(filter.get(), in.get(), error.out()));
                expect_no_error(error);
                ASSERT_TRUE(out);
                // The filter must hand back a new frame, not modify and return the one it was
                // given.
                EXPECT_NE(out.get(), in.get());
                const Image expected = t.reference(input, t.degrees);
                const Image actual = image_of(out.get(), bytes);
                // For 90 and 270 the reference swaps width and height, so a 5x3 input must come
                // back 3x5.
                EXPECT_EQ(actual.width, expected.width);
                EXPECT_EQ(actual.height, expected.height);
                EXPECT_EQ(actual.pixels, expected.pixels);
                // The input is never touched.
                EXPECT_EQ(image_of(in.get(), bytes).pixels, input.pixels);
            }
        }
    }
}

TEST(BuiltinFilters, QuarterTurnOfASmallImage) {
    // 1 2 3        4 1
    // 4 5 6   ->   5 2
    //              6 3
    const Image input{3, 2, {1, 2, 3, 4, 5, 6}};
    FilterPtr filter = rotate_filter(90);
    FramePtr in = frame_of(input, 2);
    FramePtr out(tq_filter_process(filter.get(), in.get(), nullptr));
    ASSERT_TRUE(out);
    const Image actual = image_of(out.get(), 2);
    EXPECT_EQ(actual.width, 2u);
    EXPECT_EQ(actual.height, 3u);
    // Output row 0 is input column 0 read from the bottom up (4 then 1), and so on down the three
    // output rows.
    EXPECT_EQ(actual.pixels, (std::vector<uint16_t>{4, 1, 5, 2, 6, 3}));
}

TEST(BuiltinFilters, CameraModelFollowsTheImage) {
    // A 5x3 model with focal lengths 100 and 200 and principal point (1, 0.5). fx and fy differ so
    // that a swap on quarter turns is visible.
    const TQCameraIntrinsic intrinsic{100.0f, 200.0f, 1.0f, 0.5f, 5, 3};
    struct Case {
        const char* filter;
        int degrees;
        uint32_t width, height;
        TQCameraIntrinsic expected;
    };
    // Traced from (1, 0.5) on 5x3. Mirror gives cx = 5 - 1 - 1 = 3, and flip gives cy = 3 - 1 -
    // 0.5 = 1.5. For 90: fx and fy swap, cx = 2 - 0.5 = 1.5, cy = 1. For 270: cx = 0.5, cy = 4 - 1
    // = 3. 180 does both mirror and flip.
    const Case cases[] = {
        {"FrameMirror", 0, 5, 3, {100.0f, 200.0f, 3.0f, 0.5f, 5, 3}},
        {"FrameFlip", 0, 5, 3, {100.0f, 200.0f, 1.0f, 1.5f, 5, 3}},
        {"FrameRotate", 90, 3, 5, {200.0f, 100.0f, 1.5f, 1.0f, 3, 5}},
        {"FrameRotate", 180, 5, 3, {100.0f, 200.0f, 3.0f, 1.5f, 5, 3}},
        {"FrameRotate", 270, 3, 5, {200.0f, 100.0f, 0.5f, 3.0f, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + std::to_string(c.degrees));
        ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 5, 3, 30, nullptr));
        tq_video_stream_profile_set_intrinsic(profile.get(), intrinsic, nullptr);
        FramePtr in(tq_create_frame_from_stream_profile(profile.get(), nullptr));
        // Only the FrameRotate cases have a nonzero angle, so degrees alone picks how the filter
        // is made.
        FilterPtr filter = c.degrees ? rotate_filter(c.degrees) : FilterPtr(tq_create_filter(c.filter, nullptr));

        ErrorSlot error;
        FramePtr out(tq_filter_process(filter.get(), in.get(), error.out()));
        ASSERT_TRUE(out);
        EXPECT_EQ(tq_video_frame_get_width(out.get(), error.out()), c.width);
        EXPECT_EQ(tq_video_frame_get_height(out.get(), error.out()), c.height);
        ProfilePtr out_profile(tq_frame_get_stream_profile(out.get(), error.out()));
        // The output frame must carry a profile of its own; the checks below then show the input's
        // profile was not edited in place.
        EXPECT_NE(out_profile.get(), profile.get());
        EXPECT_EQ(tq_video_stream_profile_get_width(out_profile.get(), error.out()), c.width);
        EXPECT_EQ(tq_video_stream_profile_get_height(out_profile.get(), error.out()), c.height);
        const TQCameraIntrinsic got = tq_video_stream_profile_get_intrinsic(out_profile.get(), error.out());
        EXPECT_FLOAT_EQ(got.fx, c.expected.fx);
        EXPECT_FLOAT_EQ(got.fy, c.expected.fy);
        EXPECT_FLOAT_EQ(got.cx, c.expected.cx);
        EXPECT_FLOAT_EQ(got.cy, c.expected.cy);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        // The input's profile, which other frames may share, is left as it was.
        EXPECT_FLOAT_EQ(tq_video_stream_profile_get_intrinsic(profile.get(), error.out()).cx, 1.0f);
        EXPECT_EQ(tq_video_stream_profile_get_width(profile.get(), error.out()), 5u);
        // One slot collects every call above, so this single check covers the whole case.
        expect_no_error(error);
    }
}

// No intrinsic is set here. A zero principal point must come out zero rather than be moved like a
// real one; rotating by 90 would otherwise give cx = 2. The profile's width still follows the
// turn, to 3.
TEST(BuiltinFilters, UnknownCameraModelStaysUnknown) {
    ProfilePtr profile(tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 5, 3, 30, nullptr));
    FramePtr in(tq_create_frame_from_stream_profile(profile.get(), nullptr));
    FilterPtr filter = rotate_filter(90);
    FramePtr out(tq_filter_process(filter.get(), in.get(), nullptr));
    ProfilePtr out_profile(tq_frame_get_stream_profile(out.get(), nullptr));
    const TQCameraIntrinsic got = tq_video_stream_profile_get_intrinsic(out_profile.get(), nullptr);
    EXPECT_EQ(got.cx, 0.0f);
    EXPECT_EQ(got.cy, 0.0f);
    EXPECT_EQ(tq_video_stream_profile_get_width(out_profile.get(), nullptr), 3u);
}

TEST(BuiltinFilters, FramesetImagesAreTurnedAndTheRestPassesUnchanged) {
    const Image depth_image = pattern(5, 3, 2);
    const Image ir_image = pattern(4, 2, 1);
    FramePtr depth = frame_of(depth_image, 2);
    FramePtr ir = frame_of(ir_image, 1, TQ_FRAME_IR);
    FramePtr color(tq_create_video_frame(TQ_FRAME_COLOR, TQ_FORMAT_RGB, 5, 3, 0, nullptr));
    // A motion frame of 12 bytes with no width or height, and an RGB colour frame: both kinds a
    // lone filter refuses (see below).
    FramePtr accel(tq_create_frame(TQ_FRAME_ACCEL, TQ_FORMAT_ACCEL, 12, nullptr));
    FramePtr frameset(tq_create_frameset(nullptr));
    for (tq_frame_t* frame : {depth.get(), ir.get(), color.get(), accel.get()})
        tq_frameset_push_frame(frameset.get(), frame, nullptr);

    FilterPtr filter = rotate_filter(270);
    ErrorSlot error;
    // Inside a frameset they are not an error: the result keeps all four frames, turning only the
    // Y8 and Y16 images.
    FramePtr out(tq_filter_process(filter.get(), frameset.get(), error.out()));
    expect_no_error(error);
    ASSERT_TRUE(out);
    EXPECT_NE(out.get(), frameset.get());
    EXPECT_EQ(tq_frameset_get_count(out.get(), nullptr), 4u);

    // Each lookup is wrapped in FramePtr, so the test releases what the getter hands it.
    FramePtr out_depth(tq_frameset_get_depth_frame(out.get(), nullptr));
    FramePtr out_ir(tq_frameset_get_frame(out.get(), TQ_FRAME_IR, nullptr));
    FramePtr out_color(tq_frameset_get_frame(out.get(), TQ_FRAME_COLOR, nullptr));
    FramePtr out_accel(tq_frameset_get_frame(out.get(), TQ_FRAME_ACCEL, nullptr));
    EXPECT_EQ(image_of(out_depth.get(), 2).pixels, host_test::reference_rotate(depth_image, 270).pixels);
    EXPECT_EQ(image_of(out_ir.get(), 1).pixels, host_test::reference_rotate(ir_image, 270).pixels);
    // The colour and motion frames come back as the very same objects, not copies.
    EXPECT_EQ(out_color.get(), color.get());
    EXPECT_EQ(out_accel.get(), accel.get());

    // The input frameset still holds the untouched frames.
    FramePtr in_depth(tq_frameset_get_depth_frame(frameset.get(), nullptr));
    // The input frameset still yields the original depth frame, and its pixels are unchanged.
    EXPECT_EQ(in_depth.get(), depth.get());
    EXPECT_EQ(image_of(depth.get(), 2).pixels, depth_image.pixels);
}

TEST(BuiltinFilters, RefuseFramesTheyCannotTransform) {
    FramePtr rgb(tq_create_video_frame(TQ_FRAME_COLOR, TQ_FORMAT_RGB, 5, 3, 0, nullptr));
    // The same 5x3 Y16 image with 12 passed for the argument frame_of leaves at 0, which the case
    // table treats as padded rows.
    FramePtr padded(tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 5, 3, 12, nullptr));
    // 30 bytes is exactly 5x3 at two bytes, but the frame carries no width or height, and the
    // filters do not infer them from the size.
    FramePtr no_geometry(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 30, nullptr));
    FramePtr gyro(tq_create_frame(TQ_FRAME_GYRO, TQ_FORMAT_GYRO, 12, nullptr));
    struct Case {
        const char* name;
        const tq_frame_t* frame;
        int exception_type;
    };
    // Image frames the filters cannot handle report an unsupported operation. A motion frame or a
    // null frame reports an invalid value.
    const Case cases[] = {
        {"24-bit colour", rgb.get(), TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION},
        {"padded rows", padded.get(), TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION},
        {"no width and height", no_geometry.get(), TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION},
        {"motion frame", gyro.get(), TQ_EXCEPTION_TYPE_INVALID_VALUE},
        {"null frame", nullptr, TQ_EXCEPTION_TYPE_INVALID_VALUE},
    };
    for (const char* name : {"FrameMirror", "FrameFlip", "FrameRotate"}) {
        // FrameRotate is tested at its default 0 degrees. Even then it refuses these frames rather
        // than handing them back, so the check does not depend on the angle.
        FilterPtr filter(tq_create_filter(name, nullptr));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.name);
            ErrorSlot error;
            EXPECT_EQ(tq_filter_process(filter.get(), c.frame, error.out()), nullptr);
            expect_error(error, "tq_filter_process", "frame", c.exception_type);
        }
    }
}

TEST(BuiltinFilters, RotateSchemaAndCurrentValue) {
    ErrorSlot error;
    FilterPtr rotate(tq_create_filter("FrameRotate", error.out()));
    ASSERT_TRUE(rotate);
    EXPECT_STREQ(tq_filter_get_name(rotate.get(), error.out()), "FrameRotate");
    // The schema line reads name, type, min, max, step, default, description. The list item below
    // must carry the same values field by field.
    EXPECT_STREQ(tq_filter_get_config_schema(rotate.get(), error.out()),
                 "rotate, integer, 0, 270, 90, 0, rotation angle in degrees, clockwise");
    SchemaListPtr list(tq_filter_get_config_schema_list(rotate.get(), error.out()));
    ASSERT_EQ(tq_filter_config_schema_list_get_count(list.get(), error.out()), 1u);
    const tq_filter_config_schema_item item = tq_filter_config_schema_list_get_item(list.get(), 0, error.out());
    EXPECT_STREQ(item.name, "rotate");
    EXPECT_EQ(item.type, TQ_FILTER_CONFIG_VALUE_TYPE_INT);
    EXPECT_EQ(item.min, 0.0);
    EXPECT_EQ(item.max, 270.0);
    EXPECT_EQ(item.step, 90.0);
    EXPECT_EQ(item.def, 0.0);
    EXPECT_STREQ(item.desc, "rotation angle in degrees, clockwise");
    // A new filter's current value is the schema default, 0.
    EXPECT_EQ(tq_filter_get_config_value(rotate.get(), "rotate", error.out()), 0.0);
    expect_no_error(error);

    for (const char* name : {"FrameMirror", "FrameFlip"}) {
        SCOPED_TRACE(name);
        FilterPtr filter(tq_create_filter(name, nullptr));
        // Mirror and flip publish no items: the schema text is null, while the list is still a
        // usable handle with a count of 0.
        SchemaListPtr empty(tq_filter_get_config_schema_list(filter.get(), error.out()));
        EXPECT_EQ(tq_filter_get_config_schema(filter.get(), error.out()), nullptr);
        EXPECT_EQ(tq_filter_config_schema_list_get_count(empty.get(), error.out()), 0u);
        expect_no_error(error);
    }
}

TEST(BuiltinFilters, RotateRefusesOtherAnglesAndKeepsItsValue) {
    FilterPtr rotate = rotate_filter(90);
    // The text arrays live outside the table because the lambdas must stay captureless to fit the
    // function pointer; each case passes its own array in.
    const char* forty_five[] = {"45"};
    const char* not_a_number[] = {"ninety"};
    struct Case {
        const char* name;
        const char* function;
        const char* message;
        void (*call)(tq_filter_t*, const char** argv, tq_error**);
        const char** argv;
    };
    // 45, by number or by text, and text that is not a number all give the angle message. 360 is a
    // multiple of 90 but above the schema's max of 270, so it gives the range message instead.
    const Case cases[] = {
        {"45 by value", "tq_filter_set_config_value", "rotate must be 0, 90, 180 or 270",
         [](tq_filter_t* f, const char**, tq_error** e) { tq_filter_set_config_value(f, "rotate", 45, e); }, nullptr},
        {"45 by text", "tq_filter_update_config", "rotate must be 0, 90, 180 or 270",
         [](tq_filter_t* f, const char** argv, tq_error** e) { tq_filter_update_config(f, 1, argv, e); }, forty_five},
        {"not a number", "tq_filter_update_config", "rotate must be 0, 90, 180 or 270",
         [](tq_filter_t* f, const char** argv, tq_error** e) { tq_filter_update_config(f, 1, argv, e); }, not_a_number},
        {"above the range", "tq_filter_set_config_value", "value out of range",
         [](tq_filter_t* f, const char**, tq_error** e) { tq_filter_set_config_value(f, "rotate", 360, e); }, nullptr},
    };
    const Image input = pattern(4, 3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        c.call(rotate.get(), c.argv, error.out());
        // Every refusal names the argument "rotate" and is an invalid value, whichever entry point
        // was called.
        expect_error(error, c.function, "rotate", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        EXPECT_EQ(error.message(), c.message);
        // A refused value leaves the earlier 90 in place, both as read back and in the turn
        // applied below.
        EXPECT_EQ(tq_filter_get_config_value(rotate.get(), "rotate", nullptr), 90.0);
        // The filter still turns by the old angle.
        FramePtr in = frame_of(input, 2);
        FramePtr out(tq_filter_process(rotate.get(), in.get(), nullptr));
        EXPECT_EQ(image_of(out.get(), 2).pixels, host_test::reference_rotate(input, 90).pixels);
    }

    const char* one_eighty[] = {"180"};
    ErrorSlot error;
    tq_filter_update_config(rotate.get(), 1, one_eighty, error.out());
    EXPECT_EQ(tq_filter_get_config_value(rotate.get(), "rotate", error.out()), 180.0);
    // Reset returns the angle to the schema default of 0. The output then matches the input pixel
    // for pixel.
    tq_filter_reset(rotate.get(), error.out());
    EXPECT_EQ(tq_filter_get_config_value(rotate.get(), "rotate", error.out()), 0.0);
    expect_no_error(error);
    FramePtr in = frame_of(input, 2);
    FramePtr out(tq_filter_process(rotate.get(), in.get(), nullptr));
    EXPECT_EQ(image_of(out.get(), 2).pixels, input.pixels);
}

TEST(BuiltinFilters, DisabledFilterHandsBackTheInput) {
    FilterPtr mirror(tq_create_filter("FrameMirror", nullptr));
    ErrorSlot error;
    // Filters start enabled.
    EXPECT_TRUE(tq_filter_is_enabled(mirror.get(), error.out()));
    tq_filter_enable(mirror.get(), false, error.out());
    EXPECT_FALSE(tq_filter_is_enabled(mirror.get(), error.out()));
    const Image input = pattern(3, 2, 2);
    FramePtr in = frame_of(input, 2);
    // With the filter disabled, processing reports no error and returns the input frame itself.
    FramePtr out(tq_filter_process(mirror.get(), in.get(), error.out()));
    EXPECT_EQ(out.get(), in.get());  // a reference of its own, released by its owner
    expect_no_error(error);
}

}  // namespace

// Configuration may reach one filter from several threads (a tuning thread and a device thread): the
// host's current values and the filter's own change together, so a reader never sees a torn update and
// the last value set is the one that stays.
TEST(BuiltinFiltersConcurrency, ConfigurationFromSeveralThreads) {
    FilterPtr filter(tq_create_filter("FrameRotate", nullptr));
    ASSERT_TRUE(filter);
    constexpr int kRounds = 200;
    // Each thread repeats the text update, the numeric set, an occasional reset, an enable toggle
    // and a read, all on the same filter.
    auto configure = [&](int degrees) {
        for (int i = 0; i < kRounds; ++i) {
            ErrorSlot error;
            const std::string text = std::to_string(degrees);
            const char* argv[] = {text.c_str()};
            tq_filter_update_config(filter.get(), 1, argv, error.out());
            tq_filter_set_config_value(filter.get(), "rotate", degrees, error.out());
            // Every tenth round resets to 0, so a read may legitimately see 0 as well as either
            // thread's angle.
            if (i % 10 == 0) tq_filter_reset(filter.get(), error.out());
            tq_filter_enable(filter.get(), i % 2 == 0, error.out());
            const double value = tq_filter_get_config_value(filter.get(), "rotate", error.out());
            // 180 is never set by the threads; the check accepts any legal angle, not just the two
            // in play.
            EXPECT_TRUE(value == 0 || value == 90 || value == 180 || value == 270) << value;
            expect_no_error(error);
        }
    };
    std::thread a(configure, 90);
    std::thread b(configure, 270);
    a.join();
    b.join();
    ErrorSlot error;
    // Once both threads have joined, a value set from one thread must read back exactly.
    tq_filter_set_config_value(filter.get(), "rotate", 180, error.out());
    EXPECT_EQ(tq_filter_get_config_value(filter.get(), "rotate", error.out()), 180);
    expect_no_error(error);
}
