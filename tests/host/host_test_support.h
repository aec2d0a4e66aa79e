// Owners and checks shared by the host tests.
#ifndef TQ_TESTS_HOST_TEST_SUPPORT_H
#define TQ_TESTS_HOST_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace host_test {

using tqtest::ErrorSlot;
using tqtest::FilterPtr;
using tqtest::FramePtr;
using tqtest::ProfilePtr;
using tqtest::SchemaListPtr;

// The slot holds an error record naming this call and argument, of this kind.
inline void expect_error(const ErrorSlot& slot, const char* function, const char* args, int exception_type) {
    ASSERT_NE(slot.get(), nullptr) << "expected an error from " << function;
    EXPECT_EQ(tq_error_get_status(slot.get()), TQ_STATUS_ERROR);
    EXPECT_STREQ(tq_error_get_function(slot.get()), function);
    EXPECT_STREQ(tq_error_get_args(slot.get()), args);
    EXPECT_EQ(tq_error_get_exception_type(slot.get()), exception_type);
    EXPECT_STRNE(tq_error_get_message(slot.get()), "");
}

inline void expect_no_error(const ErrorSlot& slot) {
    EXPECT_EQ(slot.get(), nullptr) << tq_error_get_function(slot.get()) << ": " << slot.message();
}

}  // namespace host_test

#endif
