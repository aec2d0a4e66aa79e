// Virtual devices and their information records.
#include "host_test_support.h"

namespace {

using host_test::ErrorSlot;
using host_test::expect_error;
using host_test::expect_no_error;

// The record is taken before the device is deleted and read afterwards, so its vid, pid and name
// must not depend on the device staying alive.
TEST(VirtualDevice, InformationRecordCarriesIdentifiersAndOutlivesTheDevice) {
    ErrorSlot error;
    tq_device_t* device = tq_create_virtual_device(0x2BC5, 0x0671, "bench camera", error.out());
    ASSERT_NE(device, nullptr);
    tq_device_info_t* info = tq_device_get_device_info(device, error.out());
    ASSERT_NE(info, nullptr);
    tq_delete_device(device, error.out());

    EXPECT_EQ(tq_device_info_get_vid(info, error.out()), 0x2BC5);
    EXPECT_EQ(tq_device_info_get_pid(info, error.out()), 0x0671);
    EXPECT_STREQ(tq_device_info_get_name(info, error.out()), "bench camera");
    expect_no_error(error);
    tq_delete_device_info(info, error.out());
    expect_no_error(error);
}

// Each call returns a separate record that must be deleted on its own.
TEST(VirtualDevice, EachInformationRecordIsNew) {
    tq_device_t* device = tq_create_virtual_device(1, 2, nullptr, nullptr);
    tq_device_info_t* first = tq_device_get_device_info(device, nullptr);
    tq_device_info_t* second = tq_device_get_device_info(device, nullptr);
    EXPECT_NE(first, second);
    // A device created with a null name reports an empty string, not null.
    EXPECT_STREQ(tq_device_info_get_name(first, nullptr), "");
    tq_delete_device_info(first, nullptr);
    // Deleting the first record leaves the second readable.
    EXPECT_EQ(tq_device_info_get_pid(second, nullptr), 2);
    tq_delete_device_info(second, nullptr);
    tq_delete_device(device, nullptr);
}

// Every device and record entry point, given a null handle, reports an invalid value naming its
// own function and argument.
TEST(VirtualDevice, NullHandlesAreRefused) {
    struct Case {
        const char* function;
        const char* args;
        void (*call)(tq_error**);
    };
    // Captureless lambdas wrap each call so all six fit one function pointer type.
    const Case cases[] = {
        {"tq_device_get_device_info", "device", [](tq_error** e) { tq_device_get_device_info(nullptr, e); }},
        {"tq_delete_device", "device", [](tq_error** e) { tq_delete_device(nullptr, e); }},
        {"tq_device_info_get_vid", "info", [](tq_error** e) { tq_device_info_get_vid(nullptr, e); }},
        {"tq_device_info_get_pid", "info", [](tq_error** e) { tq_device_info_get_pid(nullptr, e); }},
        {"tq_device_info_get_name", "info", [](tq_error** e) { tq_device_info_get_name(nullptr, e); }},
        {"tq_delete_device_info", "info", [](tq_error** e) { tq_delete_device_info(nullptr, e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ErrorSlot error;
        c.call(error.out());
        expect_error(error, c.function, c.args, TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
}

}  // namespace
