// Plug-in filters driven through the host: name resolution, schema, current values, configuration,
// enable flag and processing, against the fake plug-in.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fake_plugin_access.h"
#include "host_test_support.h"

namespace {

using host_test::ErrorSlot;
using host_test::expect_error;
using host_test::expect_no_error;
using host_test::FakePlugin;
using host_test::FilterPtr;
using host_test::FramePtr;
using host_test::SchemaListPtr;

// Process behaviours of the fake, chosen with tq_filter_set_config_data.
enum FakeMode : int32_t { kCopy = 0, kFrameAndError = 1, kNothing = 2, kErrorOnly = 3 };
// The enabled fake puts this metadata type on its output. Finding it tells a processed frame apart
// from the untouched input.
constexpr TQFrameMetadataType kMarkType = 1;

// Fixture for every test here. fake_ exposes the fake plug-in's counters (update, reset and
// process calls, live filters) and the last argument vector. Tests compare these before and after
// a call to see whether, and with what, the host reached the plug-in.
class PluginFilters : public ::testing::Test {
protected:
    // SetUp runs before each test, so every test works with its own freshly loaded FakePlugin
    // handle.
    void SetUp() override { fake_ = std::make_unique<FakePlugin>(FakePlugin::load()); }

    // A failed creation is recorded with the slot's message, but the empty pointer is still
    // returned. The caller's next use then decides how the test proceeds.
    FilterPtr create(const char* name) {
        ErrorSlot error;
        FilterPtr filter(tq_create_filter(name, error.out()));
        EXPECT_TRUE(filter) << name << ": " << error.message();
        return filter;
    }

    // Reads FakeTunable's three items in schema order: gain, window, smooth. Each read uses its
    // own slot, so a refused name shows up as its own failure. The result compares directly with
    // vectors such as {2.5, 5, 1}.
    std::vector<double> values(tq_filter_t* filter) {
        std::vector<double> current;
        for (const char* name : {"gain", "window", "smooth"}) {
            ErrorSlot error;
            current.push_back(tq_filter_get_config_value(filter, name, error.out()));
            expect_no_error(error);
        }
        return current;
    }

    // Sends a 4-byte int32 as raw config data. The fake takes it as a FakeMode for later process
    // calls. ConfigDataReachesTheFilter shows that 2 bytes are refused.
    static void set_mode(tq_filter_t* filter, int32_t mode) {
        ErrorSlot error;
        tq_filter_set_config_data(filter, &mode, sizeof mode, error.out());
        expect_no_error(error);
    }

    std::unique_ptr<FakePlugin> fake_;
};

// "FrameFlip" exists both in the host and in the fake. Creating it gives a filter without a
// schema, so the host's own filter wins. FakeTunable exists only in the plug-in and still resolves
// there under its own name.
TEST_F(PluginFilters, NamesResolveToTheHostsOwnFiltersFirst) {
    // The fake also registers "FrameFlip", with a schema; the host's own has none.
    FilterPtr flip = create("FrameFlip");
    ErrorSlot error;
    EXPECT_EQ(tq_filter_get_config_schema(flip.get(), error.out()), nullptr);
    expect_no_error(error);

    FilterPtr tunable = create("FakeTunable");
    EXPECT_STREQ(tq_filter_get_name(tunable.get(), error.out()), "FakeTunable");
    expect_no_error(error);
}

// Every creation failure names "name": an unknown name, a case-only difference (lookup is
// case-sensitive), a name the plug-in lists but cannot create, and null.
TEST_F(PluginFilters, CreationRefusals) {
    struct Case {
        const char* name;
        const char* filter_name;
    };
    const Case cases[] = {
        {"unknown name", "NoSuchFilter"},
        {"name differing in case", "faketunable"},
        {"plug-in cannot create it", "FakeNoCreate"},
        {"null name", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorSlot error;
        EXPECT_EQ(tq_create_filter(c.filter_name, error.out()), nullptr);
        expect_error(error, "tq_create_filter", "name", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
}

// The list is not deduplicated. It holds the three host filters first, then the fake's five names
// in order, including its own "FrameFlip". That gives at least 3 + 5 = 8 entries.
TEST_F(PluginFilters, RegisteredNamesListOwnFiltersThenPlugins) {
    ErrorSlot error;
    const uint32_t count = tq_get_registered_filter_count(error.out());
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.push_back(tq_get_registered_filter_name(i, error.out()));
    expect_no_error(error);
    ASSERT_GE(names.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"FrameMirror", "FrameFlip", "FrameRotate"}));
    const std::vector<std::string> fake_names{"FakeTunable", "FakeOddSchema", "FakeNoSchema", "FakeNoCreate",
                                              "FrameFlip"};
    // The search starts after the three host names. ASSERT_LE guarantees that five names fit
    // between the match and the end before they are compared.
    const auto first = std::find(names.begin() + 3, names.end(), "FakeTunable");
    ASSERT_LE(first + fake_names.size(), names.end());
    EXPECT_EQ(std::vector<std::string>(first, first + fake_names.size()), fake_names);

    // count itself is one past the last valid index. It yields null plus an "index" error.
    EXPECT_EQ(tq_get_registered_filter_name(count, error.out()), nullptr);
    expect_error(error, "tq_get_registered_filter_name", "index", TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

// The list keeps its own copies of the texts. The filter is destroyed before any item is read, yet
// name and desc still compare equal. The schema text is copied into a std::string for the same
// reason.
TEST_F(PluginFilters, SchemaListOwnsItsTexts) {
    FilterPtr filter = create("FakeTunable");
    ErrorSlot error;
    SchemaListPtr list(tq_filter_get_config_schema_list(filter.get(), error.out()));
    const std::string schema = tq_filter_get_config_schema(filter.get(), error.out());
    filter.reset();  // the list outlives the filter

    // FakeTunable declares three items, so valid indexes are 0 to 2.
    ASSERT_EQ(tq_filter_config_schema_list_get_count(list.get(), error.out()), 3u);
    const tq_filter_config_schema_item gain = tq_filter_config_schema_list_get_item(list.get(), 0, error.out());
    EXPECT_STREQ(gain.name, "gain");
    EXPECT_EQ(gain.type, TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT);
    EXPECT_EQ(gain.max, 10.0);
    EXPECT_EQ(gain.def, 2.5);
    EXPECT_STREQ(gain.desc, "gain applied to values, in 1/16 units, before clipping");
    EXPECT_EQ(schema.substr(0, 6), "gain, ");
    expect_no_error(error);

    // Index 3 equals the count. The item comes back zeroed, with null name and desc and max 0,
    // alongside an "index" error.
    const tq_filter_config_schema_item none = tq_filter_config_schema_list_get_item(list.get(), 3, error.out());
    expect_error(error, "tq_filter_config_schema_list_get_item", "index", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(none.name, nullptr);
    EXPECT_EQ(none.desc, nullptr);
    EXPECT_EQ(none.max, 0.0);
}

TEST_F(PluginFilters, SchemaLinesParseToItemsInOrder) {
    FilterPtr filter = create("FakeOddSchema");
    SchemaListPtr list(tq_filter_get_config_schema_list(filter.get(), nullptr));
    struct Expected {
        const char* name;
        TQFilterConfigValueType type;
        double min, max, step, def;
        const char* desc;
    };
    const Expected expected[] = {
        {"spaced", TQ_FILTER_CONFIG_VALUE_TYPE_INT, -3, 1000, 0.25, 7, "text, with, commas"},
        {"count32", TQ_FILTER_CONFIG_VALUE_TYPE_INT, 0, 4000000000.0, 1, 12, "large range"},
        {"flag", TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN, 0, 1, 1, 1, "long type word"},
        {"short", TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT, 1, 0, 0, 0, ""},  // too few fields
        {"mystery", TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT, 0, 1, 0.1, 0.5, "unknown type word"},
        {"garbage", TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT, 0, 0, 0, 1.5, "numbers that do not parse"},
        {"last", TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT, -1.5, 1, 0.5, 1, "no line feed at the end"},
    };
    ErrorSlot error;
    ASSERT_EQ(tq_filter_config_schema_list_get_count(list.get(), error.out()), std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        const tq_filter_config_schema_item item = tq_filter_config_schema_list_get_item(list.get(), i, error.out());
        EXPECT_STREQ(item.name, e.name);
        EXPECT_EQ(item.type, e.type);
        EXPECT_EQ(item.min, e.min);
        EXPECT_EQ(item.max, e.max);
        EXPECT_EQ(item.step, e.step);
        EXPECT_EQ(item.def, e.def);
        EXPECT_STREQ(item.desc, e.desc);
        // Right after creation, each item's current value equals its schema default.
        EXPECT_EQ(tq_filter_get_config_value(filter.get(), e.name, error.out()), e.def);
    }
    expect_no_error(error);
}

// A filter without a schema gives null text but an empty list rather than a null one, so the count
// is 0 without error. Any item name it is asked for is refused as "name".
TEST_F(PluginFilters, FilterWithoutSchemaHasNoItems) {
    FilterPtr filter = create("FakeNoSchema");
    ErrorSlot error;
    EXPECT_EQ(tq_filter_get_config_schema(filter.get(), error.out()), nullptr);
    SchemaListPtr list(tq_filter_get_config_schema_list(filter.get(), error.out()));
    EXPECT_EQ(tq_filter_config_schema_list_get_count(list.get(), error.out()), 0u);
    expect_no_error(error);
    tq_filter_get_config_value(filter.get(), "gain", error.out());
    expect_error(error, "tq_filter_get_config_value", "name", TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

// Each set hands the filter every current value as text, joined here with "|" by the fake. window
// is an integer item: 8.6 becomes 9 in both the text and the stored value. Floats use the shortest
// text that reads back: 0.1 gives "0.1", and one third gives 16 digits. For smooth, 0 gives 0 and
// 0.5 gives 1.
TEST_F(PluginFilters, SetConfigValueHandsTheFilterEveryCurrentValue) {
    FilterPtr filter = create("FakeTunable");
    EXPECT_EQ(values(filter.get()), (std::vector<double>{2.5, 5, 1}));
    struct Step {
        const char* item;
        double value;
        const char* argv;  // what the filter receives
        std::vector<double> values;
    };
    const Step steps[] = {
        {"window", 7, "2.5|7|1", {2.5, 7, 1}},
        {"window", 8.6, "2.5|9|1", {2.5, 9, 1}},  // integers round to the nearest
        {"gain", 0.1, "0.1|9|1", {0.1, 9, 1}},    // shortest text that reads back the same
        {"smooth", 0, "0.1|9|0", {0.1, 9, 0}},
        {"smooth", 0.5, "0.1|9|1", {0.1, 9, 1}},  // any non-zero value is true
        {"gain", 1.0 / 3.0, "0.3333333333333333|9|1", {1.0 / 3.0, 9, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.item) + " = " + std::to_string(step.value));
        ErrorSlot error;
        tq_filter_set_config_value(filter.get(), step.item, step.value, error.out());
        expect_no_error(error);
        EXPECT_EQ(fake_->last_argv(), step.argv);
        EXPECT_EQ(values(filter.get()), step.values);
    }
}

// gain 4 is accepted. gain 9 reaches the filter, since last_argv is "9|5|1", but the filter
// refuses it. The host passes the filter's own record through unchanged and keeps {4, 5, 1}, so
// the next vector starts from 4.
TEST_F(PluginFilters, RefusedValueDoesNotStay) {
    FilterPtr filter = create("FakeTunable");
    tq_filter_set_config_value(filter.get(), "gain", 4, nullptr);

    ErrorSlot error;
    tq_filter_set_config_value(filter.get(), "gain", 9, error.out());
    // The filter's own record reaches the caller as it made it.
    expect_error(error, "update_filter_config", "gain", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(error.message(), "gain above 8 is refused");
    EXPECT_EQ(fake_->last_argv(), "9|5|1");
    EXPECT_EQ(values(filter.get()), (std::vector<double>{4, 5, 1}));

    // The next vector carries the value that stayed.
    tq_filter_set_config_value(filter.get(), "window", 3, nullptr);
    EXPECT_EQ(fake_->last_argv(), "4|3|1");
}

// The host checks each value against the schema before the filter is called, so update_calls stays
// unchanged for refusals. 14.6 rounds to 15 and is accepted, while 15.4 is refused: the check
// applies to the unrounded value. NaN counts as out of range. Only the 14.6 case stays, which the
// final {2.5, 15, 1} shows.
TEST_F(PluginFilters, HostRefusesValuesOutsideTheSchema) {
    FilterPtr filter = create("FakeTunable");
    struct Case {
        const char* name;
        const char* item;
        double value;
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"above max", "window", 16, "window", "value out of range"},
        {"below min", "gain", -0.5, "gain", "value out of range"},
        {"rounds to max", "window", 14.6, nullptr, nullptr},  // 15: accepted
        {"above max before rounding", "window", 15.4, "window", "value out of range"},
        {"not a number", "gain", std::numeric_limits<double>::quiet_NaN(), "gain", "value out of range"},
        {"unknown item", "strength", 1, "name", nullptr},
        {"null item", nullptr, 1, "name", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int calls = fake_->update_calls();
        ErrorSlot error;
        tq_filter_set_config_value(filter.get(), c.item, c.value, error.out());
        // A null args marks the one case expected to be accepted.
        if (c.args == nullptr) {
            expect_no_error(error);
            continue;
        }
        expect_error(error, "tq_filter_set_config_value", c.args, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        if (c.message) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(fake_->update_calls(), calls);  // refused before reaching the filter
    }
    EXPECT_EQ(values(filter.get()), (std::vector<double>{2.5, 15, 1}));
}

// Unlike set_config_value, the texts go to the filter exactly as given. On success the host takes
// the values over, giving {1.5, 9, 0}. The filter refuses gain 8.5 and an argc of 2 with its own
// records, and after both refusals the values are still {1.5, 9, 0}.
TEST_F(PluginFilters, UpdateConfigForwardsTheVectorAndTakesItsValues) {
    FilterPtr filter = create("FakeTunable");
    ErrorSlot error;
    const char* accepted[] = {"1.5", "9", "0"};
    tq_filter_update_config(filter.get(), 3, accepted, error.out());
    expect_no_error(error);
    EXPECT_EQ(fake_->last_argv(), "1.5|9|0");
    EXPECT_EQ(values(filter.get()), (std::vector<double>{1.5, 9, 0}));

    const char* refused[] = {"8.5", "3", "1"};
    tq_filter_update_config(filter.get(), 3, refused, error.out());
    expect_error(error, "update_filter_config", "gain", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    // Clearing drops the previous record, so the next expect_error sees only what the argc call
    // produced.
    error.clear();
    tq_filter_update_config(filter.get(), 2, accepted, error.out());
    expect_error(error, "update_filter_config", "argc", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(values(filter.get()), (std::vector<double>{1.5, 9, 0}));
}

// The host refuses a null vector, or any null element in it, as "argv" before the filter is
// called. The defaults {2.5, 5, 1} remain.
TEST_F(PluginFilters, UpdateConfigRefusesNullTextsWithoutCallingTheFilter) {
    FilterPtr filter = create("FakeTunable");
    const char* with_null[] = {"1", nullptr, "0"};
    struct Case {
        const char* name;
        uint8_t argc;
        const char** argv;
    };
    const Case cases[] = {{"null vector", 3, nullptr}, {"null element", 3, with_null}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int calls = fake_->update_calls();
        ErrorSlot error;
        tq_filter_update_config(filter.get(), c.argc, c.argv, error.out());
        expect_error(error, "tq_filter_update_config", "argv", TQ_EXCEPTION_TYPE_INVALID_VALUE);
        EXPECT_EQ(fake_->update_calls(), calls);
    }
    EXPECT_EQ(values(filter.get()), (std::vector<double>{2.5, 5, 1}));
}

// Reset calls the filter's reset exactly once. The host's values go back to the schema defaults,
// undoing window 11 and smooth 0.
TEST_F(PluginFilters, ResetRestoresDefaults) {
    FilterPtr filter = create("FakeTunable");
    tq_filter_set_config_value(filter.get(), "window", 11, nullptr);
    tq_filter_set_config_value(filter.get(), "smooth", 0, nullptr);
    const int resets = fake_->reset_calls();
    ErrorSlot error;
    tq_filter_reset(filter.get(), error.out());
    expect_no_error(error);
    EXPECT_EQ(fake_->reset_calls(), resets + 1);
    EXPECT_EQ(values(filter.get()), (std::vector<double>{2.5, 5, 1}));
}

// Enabled, processing returns a new frame carrying the mark metadata. Disabled, it returns the
// input pointer itself and never calls the fake's process. Re-enabling is then reported by
// tq_filter_is_enabled.
TEST_F(PluginFilters, DisabledFilterPassesTheInputThrough) {
    FilterPtr filter = create("FakeTunable");
    FramePtr input(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 8, nullptr));
    ErrorSlot error;

    FramePtr processed(tq_filter_process(filter.get(), input.get(), error.out()));
    ASSERT_TRUE(processed);
    EXPECT_NE(processed.get(), input.get());
    EXPECT_TRUE(tq_frame_has_metadata(processed.get(), kMarkType, error.out()));

    tq_filter_enable(filter.get(), false, error.out());
    const int calls = fake_->process_calls();
    FramePtr passed(tq_filter_process(filter.get(), input.get(), error.out()));
    EXPECT_EQ(passed.get(), input.get());
    EXPECT_EQ(fake_->process_calls(), calls);

    tq_filter_enable(filter.get(), true, error.out());
    EXPECT_TRUE(tq_filter_is_enabled(filter.get(), error.out()));
    expect_no_error(error);
}

// Each mode makes processing return null. A frame returned together with an error, and an error
// alone, both surface as the filter's "filter_process" record, with the filter's name as args.
// Returning nothing without an error gives null and an empty slot. Each mode is also run with no
// slot at all.
TEST_F(PluginFilters, ProcessingErrorsReachTheCallerWithoutAFrame) {
    FilterPtr filter = create("FakeTunable");
    FramePtr input(tq_create_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, 8, nullptr));
    struct Case {
        const char* name;
        int32_t mode;
        const char* message;  // null: no error
    };
    const Case cases[] = {
        {"frame returned with an error", kFrameAndError, "faulty filter"},
        {"error alone", kErrorOnly, "kernel failed"},
        {"nothing, no error", kNothing, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_mode(filter.get(), c.mode);
        ErrorSlot error;
        EXPECT_EQ(tq_filter_process(filter.get(), input.get(), error.out()), nullptr);
        if (c.message) {
            expect_error(error, "filter_process", "FakeTunable", TQ_EXCEPTION_TYPE_INVALID_VALUE);
            EXPECT_EQ(error.message(), c.message);
        } else {
            expect_no_error(error);
        }
        // Without a slot the record is dropped, and any frame released (the sanitizer build checks).
        EXPECT_EQ(tq_filter_process(filter.get(), input.get(), nullptr), nullptr);
    }
    // The input survived every failure with exactly the caller's reference.
    EXPECT_EQ(tq_frame_get_data_size(input.get(), nullptr), 8u);

    ErrorSlot null_frame;
    const int calls = fake_->process_calls();
    // A null input is refused by the host as "frame" without calling the fake's process.
    EXPECT_EQ(tq_filter_process(filter.get(), nullptr, null_frame.out()), nullptr);
    expect_error(null_frame, "tq_filter_process", "frame", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    EXPECT_EQ(fake_->process_calls(), calls);
}

// Two bytes reach the filter, which refuses them as "size". Null data with size 4 is refused
// earlier, by the host, as "data".
TEST_F(PluginFilters, ConfigDataReachesTheFilter) {
    FilterPtr filter = create("FakeTunable");
    const uint8_t too_short[2] = {0, 0};
    ErrorSlot error;
    tq_filter_set_config_data(filter.get(), too_short, sizeof too_short, error.out());
    expect_error(error, "set_filter_config_data", "size", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    error.clear();
    tq_filter_set_config_data(filter.get(), nullptr, 4, error.out());
    expect_error(error, "tq_filter_set_config_data", "data", TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

// live_filters counts the fake's filter contexts: each creation adds one. Both tq_delete_filter on
// a released pointer and FramePtr::reset destroy one. release() keeps the FramePtr from deleting
// the first filter a second time.
TEST_F(PluginFilters, DeletingTheFilterDestroysItsContext) {
    const int live = fake_->live_filters();
    FilterPtr first = create("FakeTunable");
    FilterPtr second = create("FakeOddSchema");
    EXPECT_EQ(fake_->live_filters(), live + 2);
    ErrorSlot error;
    tq_delete_filter(first.release(), error.out());
    second.reset();
    EXPECT_EQ(fake_->live_filters(), live);
    expect_no_error(error);
}

// Every filter call given a null handle is refused as "filter". The schema-list count uses "list"
// instead.
TEST_F(PluginFilters, NullFilterHandlesAreRefused) {
    struct Query {
        const char* function;
        void (*call)(tq_error**);
    };
    const Query queries[] = {
        {"tq_delete_filter", [](tq_error** e) { tq_delete_filter(nullptr, e); }},
        {"tq_filter_get_name", [](tq_error** e) { tq_filter_get_name(nullptr, e); }},
        {"tq_filter_get_config_schema", [](tq_error** e) { tq_filter_get_config_schema(nullptr, e); }},
        {"tq_filter_get_config_schema_list", [](tq_error** e) { tq_filter_get_config_schema_list(nullptr, e); }},
        {"tq_filter_update_config", [](tq_error** e) { tq_filter_update_config(nullptr, 0, nullptr, e); }},
        {"tq_filter_get_config_value", [](tq_error** e) { tq_filter_get_config_value(nullptr, "gain", e); }},
        {"tq_filter_set_config_value", [](tq_error** e) { tq_filter_set_config_value(nullptr, "gain", 1, e); }},
        {"tq_filter_reset", [](tq_error** e) { tq_filter_reset(nullptr, e); }},
        {"tq_filter_enable", [](tq_error** e) { tq_filter_enable(nullptr, true, e); }},
        {"tq_filter_is_enabled", [](tq_error** e) { tq_filter_is_enabled(nullptr, e); }},
        {"tq_filter_process", [](tq_error** e) { tq_filter_process(nullptr, nullptr, e); }},
        {"tq_filter_set_config_data", [](tq_error** e) { tq_filter_set_config_data(nullptr, nullptr, 0, e); }},
    };
    for (const Query& query : queries) {
        SCOPED_TRACE(query.function);
        ErrorSlot error;
        query.call(error.out());
        expect_error(error, query.function, "filter", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
    ErrorSlot list_error;
    tq_filter_config_schema_list_get_count(nullptr, list_error.out());
    expect_error(list_error, "tq_filter_config_schema_list_get_count", "list", TQ_EXCEPTION_TYPE_INVALID_VALUE);
    tq_delete_filter_config_schema_list(nullptr, nullptr);  // null is fine
}

}  // namespace
