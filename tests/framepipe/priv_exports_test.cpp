// The library's own filter exports as a chain or a host calls them: creation by name, the null checks,
// and handles the library did not make.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framepipe/framepipe.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;

// Checks every part of an invalid-argument error at once: the message, the export that reported
// it, empty argument text, the invalid-value type and error status, so each case below needs only
// its message and function.
void expectError(const ErrorSlot& error, const std::string& message, const std::string& function) {
    EXPECT_EQ(error.message(), message);
    EXPECT_EQ(error.function(), function);
    EXPECT_EQ(error.args(), "");
    EXPECT_EQ(error.type(), TQ_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(tq_error_get_status(error.get()), TQ_STATUS_ERROR);
}

// Field by field: the record has padding, whose bytes carry no value.
bool allZero(const tq_filter_config_schema_item& item) {
    // A failing item lookup returns the record by value, so it is judged empty when both strings
    // are null and every number is zero.
    return item.name == nullptr && item.type == 0 && item.min == 0.0 && item.max == 0.0 && item.step == 0.0 &&
           item.def == 0.0 && item.desc == nullptr;
}

TEST(PrivCreateFilter, OnlyTheRegistryRowsAreFilters) {
    // Host filters, the wrapped filters among them, are not rows; nor is a name in another case.
    const char* names[] = {"DepthResize", "OpenNIDisparityTransform", "FrameMirror", "", "hardwared2cprocessor",
                           nullptr};
    // SCOPED_TRACE is given a printable label for the null name, since it cannot take a null
    // string.
    for (const char* name : names) {
        SCOPED_TRACE(name != nullptr ? name : "(null)");
        ErrorSlot error;
        // Every name that is not a row, whether a host filter, wrong case, empty or null, fails
        // with one and the same not-found error.
        EXPECT_EQ(priv_create_filter(name, &error), nullptr);
        expectError(error, "Failed to create filter,filter not found", "priv_create_filter");
    }
}

// Each row wraps a host filter: the handle is the host filter's, the library names it by its row (both
// alignment processors by one name). A row whose host filter the host cannot make is no filter either.
TEST(PrivCreateFilter, EachRowWrapsItsHostFilter) {
    // Whether the host can make DepthResize at all decides what the two alignment rows are
    // expected to do, so the test follows the host rather than assuming.
    const bool hostHasResize = static_cast<bool>(createFilter("DepthResize"));
    struct Case {
        const char* row;
        const char* published;
        const char* hostName;
        bool creatable;
    };
    // The two alignment rows publish one name and both wrap DepthResize; the disparity row wraps
    // OpenNIDisparityTransform under its own name.
    const Case cases[] = {
        {"DisparityTransform", "DisparityTransform", "OpenNIDisparityTransform", true},
        {"HardwareD2CProcessor", "HardwareD2CProcessor", "DepthResize", hostHasResize},
        {"CedarHardwareD2CProcessor", "HardwareD2CProcessor", "DepthResize", hostHasResize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ErrorSlot error;
        tq_filter_t* handle = priv_create_filter(c.row, &error);
        // A known row whose host filter cannot be made reports a different message from an unknown
        // name, telling the two failures apart.
        if (!c.creatable) {
            EXPECT_EQ(handle, nullptr);
            expectError(error, "Create filter failed", "priv_create_filter");
            continue;
        }
        ASSERT_NE(handle, nullptr) << error.message();
        // The same handle answers with the row's name through the library and with the host
        // filter's name through the host, showing the handle is the host filter's.
        EXPECT_STREQ(priv_filter_get_name(handle, &error), c.published);
        EXPECT_STREQ(tq_filter_get_name(handle, &error), c.hostName);
        // Library filters start switched off.
        EXPECT_FALSE(priv_filter_is_enabled(handle, &error)) << "created off";
        priv_delete_filter(handle, &error);
        EXPECT_FALSE(error) << error.message();
    }
}

// Each case pairs an export with its expected message and a call on a null handle; the lambdas
// also check the fallback result each export returns on failure: null, zero, 0.0, false or an
// empty item.
TEST(PrivFilterExports, NullHandlesAreReportedByName) {
    tq_frame_t* noFrame = nullptr;
    struct Case {
        const char* function;
        const char* message;
        std::function<void(tq_error**)> call;
    };
    // Exports taking a filter and exports taking a schema list report their null argument with
    // different messages.
    const char* filterNull = "filter is nullptr";
    const char* listNull = "config schema list is nullptr";
    const std::vector<Case> cases = {
        {"priv_filter_get_name", filterNull,
         [](tq_error** e) { EXPECT_EQ(priv_filter_get_name(nullptr, e), nullptr); }},
        {"priv_delete_filter", filterNull, [](tq_error** e) { priv_delete_filter(nullptr, e); }},
        {"priv_filter_get_config_schema_list", filterNull,
         [](tq_error** e) { EXPECT_EQ(priv_filter_get_config_schema_list(nullptr, e), nullptr); }},
        {"priv_filter_update_config", filterNull,
         [](tq_error** e) {
             // The argument list is valid, so the null filter is the only fault that can be
             // reported.
             const char* argv[] = {"1"};
             priv_filter_update_config(nullptr, 1, argv, e);
         }},
        {"priv_filter_get_config_value", filterNull,
         [](tq_error** e) { EXPECT_EQ(priv_filter_get_config_value(nullptr, "rotate", e), 0.0); }},
        {"priv_filter_set_config_value", filterNull,
         [](tq_error** e) { priv_filter_set_config_value(nullptr, "rotate", 90.0, e); }},
        {"priv_filter_reset", filterNull, [](tq_error** e) { priv_filter_reset(nullptr, e); }},
        {"priv_filter_enable", filterNull, [](tq_error** e) { priv_filter_enable(nullptr, true, e); }},
        {"priv_filter_is_enabled", filterNull, [](tq_error** e) { EXPECT_FALSE(priv_filter_is_enabled(nullptr, e)); }},
        {"priv_filter_process", filterNull,
         [&](tq_error** e) { EXPECT_EQ(priv_filter_process(nullptr, noFrame, e), nullptr); }},
        {"priv_filter_config_schema_list_get_count", listNull,
         [](tq_error** e) { EXPECT_EQ(priv_filter_config_schema_list_get_count(nullptr, e), 0u); }},
        {"priv_filter_config_schema_list_get_item", listNull,
         [](tq_error** e) { EXPECT_TRUE(allZero(priv_filter_config_schema_list_get_item(nullptr, 0, e))); }},
        {"priv_filter_set_hardware_d2c_params", filterNull,
         [](tq_error** e) {
             priv_filter_set_hardware_d2c_params(nullptr, TQCameraIntrinsic{}, 0, 1.0f, 0, 0, 0, 0, false, false, e);
         }},
        {"priv_filter_set_pre_process_param", filterNull,
         [](tq_error** e) { priv_filter_set_pre_process_param(nullptr, tq_d2c_pre_process_param{}, e); }},
    };
    // A fresh ErrorSlot per case keeps one export's error from being read as the next one's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ErrorSlot error;
        c.call(&error);
        expectError(error, c.message, c.function);
    }
}

// Unlike the other exports, deleting a null schema list reports nothing.
TEST(PrivFilterExports, DeletingANullSchemaListIsNoError) {
    ErrorSlot error;
    priv_filter_delete_config_schema_list(nullptr, &error);
    EXPECT_FALSE(error);
}

// A host filter is not one of the library's: the forwarding exports find nothing behind its handle and
// leave it alone, and only the name lookup says so.
TEST(PrivFilterExports, AHostFiltersHandleIsNotTheLibrarys) {
    FilterPtr rotate = createFilter("FrameRotate");
    ASSERT_TRUE(rotate);
    tq_filter_t* handle = rotate.get();
    ErrorSlot error;

    // The name lookup is the one forwarding export that reports a foreign handle, and the error
    // names an internal function rather than the export.
    EXPECT_EQ(priv_filter_get_name(handle, &error), nullptr);
    expectError(error, "failed to get filter name", "getPrivateFilterName");
    // Cleared so the checks below see only errors from the remaining calls.
    error.clear();

    const char* argv[] = {"90"};
    priv_filter_update_config(handle, 1, argv, &error);
    priv_filter_set_config_value(handle, "rotate", 180.0, &error);
    priv_filter_enable(handle, false, &error);
    priv_filter_reset(handle, &error);
    priv_filter_set_hardware_d2c_params(handle, TQCameraIntrinsic{}, 0, 1.0f, 0, 0, 0, 0, false, false, &error);
    priv_filter_set_pre_process_param(handle, tq_d2c_pre_process_param{}, &error);
    // All of these calls return their fallback values and add no error.
    EXPECT_EQ(priv_filter_get_config_value(handle, "rotate", &error), 0.0);
    EXPECT_FALSE(priv_filter_is_enabled(handle, &error));
    EXPECT_EQ(priv_filter_get_config_schema_list(handle, &error), nullptr);
    FramePtr frame = makeDepthFrame(2, 1, {1, 2});
    EXPECT_EQ(priv_filter_process(handle, frame.get(), &error), nullptr);
    // This delete must not free the handle: it is still used below and released by the FilterPtr
    // at the end.
    priv_delete_filter(handle, &error);
    EXPECT_FALSE(error) << error.message();

    // The host filter is untouched and still alive.
    EXPECT_TRUE(tq_filter_is_enabled(handle, &error));
    // Still enabled and still at rotation 0 after the enable(false) and the set to 180 above, so
    // neither reached the host filter.
    EXPECT_EQ(tq_filter_get_config_value(handle, "rotate", &error), 0.0);
    EXPECT_STREQ(tq_filter_get_name(handle, &error), "FrameRotate");
    EXPECT_FALSE(error) << error.message();
}

TEST(PrivFilterExports, AHostSchemaListIsNotTheLibrarys) {
    FilterPtr rotate = createFilter("FrameRotate");
    ErrorSlot error;
    SchemaListPtr list(tq_filter_get_config_schema_list(rotate.get(), &error));
    ASSERT_TRUE(list) << error.message();
    // The library finds no items in a host list, though the host sees one in it.
    EXPECT_EQ(priv_filter_config_schema_list_get_count(list.get(), &error), 0u);
    EXPECT_TRUE(allZero(priv_filter_config_schema_list_get_item(list.get(), 0, &error)));
    // Not deleted here: the host deletes it once, at the end of the test.
    priv_filter_delete_config_schema_list(list.get(), &error);
    EXPECT_FALSE(error) << error.message();
    // The host still counts FrameRotate's one item after the library's delete, so that delete
    // freed nothing and the host's own delete stays the only one.
    EXPECT_EQ(tq_filter_config_schema_list_get_count(list.get(), &error), 1u);
}

}  // namespace
