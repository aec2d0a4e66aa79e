// Framesets: one frame per type, replacement, copies and refusals.
#include <vector>

#include "host_test_support.h"

namespace {

using host_test::ErrorSlot;
using host_test::expect_error;
using host_test::expect_no_error;
using host_test::FramePtr;

// Builds a 4-byte Y8 frame of the given type with every byte set to fill. Later checks read one
// byte back to tell which frame a frameset returned.
FramePtr frame_of(TQFrameType type, uint8_t fill) {
    FramePtr frame(tq_create_frame(type, TQ_FORMAT_Y8, 4, nullptr));
    uint8_t* data = tq_frame_get_data(frame.get(), nullptr);
    for (int i = 0; i < 4; ++i) data[i] = fill;
    return frame;
}

// Pushing depth, then color, then a second depth leaves a count of 2, not 3. A second frame of a
// type already held replaces the first, and the depth getter then returns second_depth itself.
TEST(Frameset, HoldsOneFramePerTypeAndReplaces) {
    ErrorSlot error;
    // One slot collects every call in the test. The single expect_no_error at the end therefore
    // checks that none of them reported anything.
    FramePtr frameset(tq_create_frameset(error.out()));
    FramePtr first_depth = frame_of(TQ_FRAME_DEPTH, 1);
    FramePtr color = frame_of(TQ_FRAME_COLOR, 2);
    FramePtr second_depth = frame_of(TQ_FRAME_DEPTH, 3);
    tq_frameset_push_frame(frameset.get(), first_depth.get(), error.out());
    tq_frameset_push_frame(frameset.get(), color.get(), error.out());
    tq_frameset_push_frame(frameset.get(), second_depth.get(), error.out());
    EXPECT_EQ(tq_frameset_get_count(frameset.get(), error.out()), 2u);

    // Each frame a getter returns is wrapped in a FramePtr, so the test releases it like any other
    // frame it holds.
    FramePtr depth(tq_frameset_get_depth_frame(frameset.get(), error.out()));
    FramePtr color_back(tq_frameset_get_frame(frameset.get(), TQ_FRAME_COLOR, error.out()));
    EXPECT_EQ(depth.get(), second_depth.get());
    EXPECT_EQ(color_back.get(), color.get());
    expect_no_error(error);
}

// The inner block destroys the test's only FramePtr to the pushed frame before it is read back.
// Reading byte 3 as 7 afterwards shows that the frameset keeps its own reference.
TEST(Frameset, KeepsItsOwnReferences) {
    FramePtr frameset(tq_create_frameset(nullptr));
    {
        FramePtr depth = frame_of(TQ_FRAME_DEPTH, 7);
        tq_frameset_push_frame(frameset.get(), depth.get(), nullptr);
    }
    FramePtr depth(tq_frameset_get_depth_frame(frameset.get(), nullptr));
    ASSERT_TRUE(depth);
    EXPECT_EQ(tq_frame_get_data(depth.get(), nullptr)[3], 7);
}

// An absent type gives null and leaves the slot empty. Asking something that is not a frameset
// reports an error instead (see QueriesRefuseSingleFrames).
TEST(Frameset, MissingFramesAreNullWithoutError) {
    FramePtr frameset(tq_create_frameset(nullptr));
    FramePtr color = frame_of(TQ_FRAME_COLOR, 1);
    tq_frameset_push_frame(frameset.get(), color.get(), nullptr);
    ErrorSlot error;
    EXPECT_EQ(tq_frameset_get_depth_frame(frameset.get(), error.out()), nullptr);
    EXPECT_EQ(tq_frameset_get_frame(frameset.get(), TQ_FRAME_IR, error.out()), nullptr);
    // A frameset has no data of its own.
    EXPECT_EQ(tq_frame_get_data(frameset.get(), error.out()), nullptr);
    // Data size 0 goes with the null data pointer: a frameset answers the plain frame queries
    // without error but has no bytes.
    EXPECT_EQ(tq_frame_get_data_size(frameset.get(), error.out()), 0u);
    expect_no_error(error);
}

// The same checks run with copy false and copy true. Both results keep type TQ_FRAME_SET, index 41
// and count 2. Only the identity of the held frames differs.
TEST(Frameset, CopiesShareOrDuplicateTheFrames) {
    FramePtr frameset(tq_create_frameset(nullptr));
    FramePtr depth = frame_of(TQ_FRAME_DEPTH, 5);
    FramePtr ir = frame_of(TQ_FRAME_IR, 6);
    tq_frameset_push_frame(frameset.get(), depth.get(), nullptr);
    tq_frameset_push_frame(frameset.get(), ir.get(), nullptr);
    // The index is set on the frameset itself, so reading 41 from the result shows that frame
    // fields carry over as well as the held frames.
    tq_frame_set_index(frameset.get(), 41, nullptr);

    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "share");
        ErrorSlot error;
        FramePtr other(tq_create_frame_from_other_frame(frameset.get(), copy, error.out()));
        ASSERT_TRUE(other);
        EXPECT_EQ(tq_frame_get_type(other.get(), error.out()), TQ_FRAME_SET);
        EXPECT_EQ(tq_frame_get_index(other.get(), error.out()), 41u);
        EXPECT_EQ(tq_frameset_get_count(other.get(), error.out()), 2u);
        FramePtr other_depth(tq_frameset_get_depth_frame(other.get(), error.out()));
        ASSERT_TRUE(other_depth);
        // The depth frame is the same pointer exactly when copy is false. When copy is true it is
        // a different frame whose byte 0 is still 5.
        EXPECT_EQ(other_depth.get() == depth.get(), !copy);
        EXPECT_EQ(tq_frame_get_data(other_depth.get(), error.out())[0], 5);

        // The new frameset takes pushed frames without touching the original.
        FramePtr replacement = frame_of(TQ_FRAME_DEPTH, 9);
        // Even the sharing variant has its own slots. Replacing the depth frame in the result
        // leaves the original frameset still returning depth.
        tq_frameset_push_frame(other.get(), replacement.get(), error.out());
        FramePtr original_depth(tq_frameset_get_depth_frame(frameset.get(), error.out()));
        EXPECT_EQ(original_depth.get(), depth.get());
        expect_no_error(error);
    }
}

// Every case is refused with INVALID_VALUE. The args text names the faulty side: "frame" for a
// pushed frameset, the frameset itself or null. "frameset" is used when the target is a plain
// frame or null.
TEST(Frameset, RefusesWhatItCannotHold) {
    FramePtr frameset(tq_create_frameset(nullptr));
    FramePtr inner(tq_create_frameset(nullptr));
    FramePtr depth = frame_of(TQ_FRAME_DEPTH, 1);
    struct Case {
        const char* name;
        tq_frame_t* target;
        tq_frame_t* pushed;
        const char* args;
    };
    const Case cases[] = {
        {"a frameset", frameset.get(), inner.get(), "frame"},
        {"itself", frameset.get(), frameset.get(), "frame"},
        {"null", frameset.get(), nullptr, "frame"},
        {"into a single frame", depth.get(), depth.get(), "frameset"},
        {"into null", nullptr, depth.get(), "frameset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        tq_frameset_push_frame(c.target, c.pushed, error.out());
        expect_error(error, "tq_frameset_push_frame", c.args, TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
    // A count still at 0 shows that none of the refused pushes were stored.
    EXPECT_EQ(tq_frameset_get_count(frameset.get(), nullptr), 0u);
}

// Each frameset query, given a plain depth frame or null, reports an error naming "frameset". The
// capture-less lambdas convert to the plain function pointer in Query.
TEST(Frameset, QueriesRefuseSingleFrames) {
    FramePtr depth = frame_of(TQ_FRAME_DEPTH, 1);
    struct Query {
        const char* function;
        void (*call)(tq_frame_t*, tq_error**);
    };
    const Query queries[] = {
        {"tq_frameset_get_count", [](tq_frame_t* f, tq_error** e) { tq_frameset_get_count(f, e); }},
        {"tq_frameset_get_frame", [](tq_frame_t* f, tq_error** e) { tq_frameset_get_frame(f, TQ_FRAME_DEPTH, e); }},
        {"tq_frameset_get_depth_frame", [](tq_frame_t* f, tq_error** e) { tq_frameset_get_depth_frame(f, e); }},
    };
    for (const Query& query : queries) {
        // The cast makes both list elements tq_frame_t*. A bare nullptr has type std::nullptr_t,
        // and the braced list could not deduce one element type.
        for (tq_frame_t* frame : {depth.get(), static_cast<tq_frame_t*>(nullptr)}) {
            SCOPED_TRACE(std::string(query.function) + (frame ? " on a depth frame" : " on null"));
            ErrorSlot error;
            query.call(frame, error.out());
            expect_error(error, query.function, "frameset", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        }
    }
}

}  // namespace
