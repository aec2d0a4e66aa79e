// Error records and the error slot convention.
#include <cstring>

#include "host_test_support.h"

namespace {

using host_test::ErrorSlot;
using host_test::expect_error;

TEST(ErrorRecord, CopiesItsTextsAndKeepsThem) {
    char message[] = "depth resize error";
    char function[] = "filter_process";
    char args[] = "DepthResize";
    tq_error* error = tq_create_error(TQ_STATUS_ERROR, message, function, args, TQ_EXCEPTION_TYPE_UNKNOWN);
    ASSERT_NE(error, nullptr);
    std::memset(message, 'x', sizeof message - 1);
    std::memset(function, 'x', sizeof function - 1);
    std::memset(args, 'x', sizeof args - 1);

    EXPECT_EQ(tq_error_get_status(error), TQ_STATUS_ERROR);
    EXPECT_STREQ(tq_error_get_message(error), "depth resize error");
    EXPECT_STREQ(tq_error_get_function(error), "filter_process");
    EXPECT_STREQ(tq_error_get_args(error), "DepthResize");
    EXPECT_EQ(tq_error_get_exception_type(error), TQ_EXCEPTION_TYPE_UNKNOWN);
    tq_delete_error(error);
}

TEST(ErrorRecord, NullTextsBecomeEmpty) {
    tq_error* error = tq_create_error(TQ_STATUS_ERROR, nullptr, nullptr, nullptr, TQ_EXCEPTION_TYPE_IO);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(tq_error_get_message(error), "");
    EXPECT_STREQ(tq_error_get_function(error), "");
    EXPECT_STREQ(tq_error_get_args(error), "");
    EXPECT_EQ(tq_error_get_exception_type(error), TQ_EXCEPTION_TYPE_IO);
    tq_delete_error(error);
}

TEST(ErrorRecord, AccessorsOfNullRecordAreEmpty) {
    EXPECT_EQ(tq_error_get_status(nullptr), 0);
    EXPECT_STREQ(tq_error_get_message(nullptr), "");
    EXPECT_STREQ(tq_error_get_function(nullptr), "");
    EXPECT_STREQ(tq_error_get_args(nullptr), "");
    EXPECT_EQ(tq_error_get_exception_type(nullptr), 0);
    tq_delete_error(nullptr);
}

TEST(ErrorSlot, HostErrorsNameTheCallAndTheArgument) {
    ErrorSlot error;
    EXPECT_EQ(tq_frame_get_data(nullptr, error.out()), nullptr);
    expect_error(error, "tq_frame_get_data", "frame", TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

TEST(ErrorSlot, CallsWithoutASlotFailQuietly) {
    // The failure has nowhere to go; the record must be dropped, not leaked (the sanitizer build
    // checks the leak).
    EXPECT_EQ(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 0, nullptr), nullptr);
    EXPECT_EQ(tq_frame_get_type(nullptr, nullptr), TQ_FRAME_VIDEO);
    EXPECT_EQ(tq_create_filter("NoSuchFilter", nullptr), nullptr);
}

TEST(ErrorSlot, ASecondFailureReplacesTheFirstRecord) {
    // The slot should arrive empty; when it does not, the newer record wins and the older one is
    // released (the sanitizer build checks the leak).
    ErrorSlot error;
    EXPECT_EQ(tq_frame_get_data(nullptr, error.out()), nullptr);
    EXPECT_EQ(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 0, error.out()), nullptr);
    expect_error(error, "tq_create_frame", "dataSize", TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

}  // namespace
