// Owners and checks shared by the host tests.
#ifndef TQ_TESTS_HOST_TEST_SUPPORT_H
#define TQ_TESTS_HOST_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tequra/tequra.h"

namespace host_test {

// One error slot; whatever it ends up holding is deleted with it.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() { tq_delete_error(error_); }
    // The address a host call writes to.
    tq_error** out() { return &error_; }
    tq_error* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    void clear() {
        tq_delete_error(error_);
        error_ = nullptr;
    }
    std::string message() const { return tq_error_get_message(error_); }

private:
    tq_error* error_ = nullptr;
};

struct FrameRelease {
    void operator()(const tq_frame_t* frame) const { tq_delete_frame(frame, nullptr); }
};
using FramePtr = std::unique_ptr<tq_frame_t, FrameRelease>;

struct ProfileRelease {
    void operator()(const tq_stream_profile_t* profile) const { tq_delete_stream_profile(profile, nullptr); }
};
using ProfilePtr = std::unique_ptr<tq_stream_profile_t, ProfileRelease>;

struct FilterRelease {
    void operator()(tq_filter_t* filter) const { tq_delete_filter(filter, nullptr); }
};
using FilterPtr = std::unique_ptr<tq_filter_t, FilterRelease>;

struct SchemaListRelease {
    void operator()(tq_filter_config_schema_list_t* list) const { tq_delete_filter_config_schema_list(list, nullptr); }
};
using SchemaListPtr = std::unique_ptr<tq_filter_config_schema_list_t, SchemaListRelease>;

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
