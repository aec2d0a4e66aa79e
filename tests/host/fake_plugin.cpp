// A small filter plug-in the host tests load by path. It records what the host hands it, so the tests
// can see what crossed the boundary. Built twice: FAKE_PLUGIN_VARIANT_B gives a second plug-in that
// offers one name of the first with another schema, to show which one the host picks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Not tequra.h: a plug-in's tq_create_filter(index) shares its name with the host's by-name call.
#include "tequra/error.h"
#include "tequra/frame.h"
#include "tequra/plugin.h"

// Gives each exported function C linkage and default visibility, so the host and the tests can
// find it by its plain name through dlsym.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// What process does, chosen through set_config_data.
enum ProcessMode : int32_t {
    kCopy = 0,           // a copy of the input, marked with metadata
    kFrameAndError = 1,  // a new reference to the input together with an error (a faulty filter)
    kNothing = 2,        // null without an error
    kErrorOnly = 3,      // null with an error
};

// Metadata type and value that process writes on every copy it makes in kCopy mode, so a test can
// tell that a frame really went through this plug-in.
constexpr TQFrameMetadataType kMarkType = 1;
constexpr int64_t kMark = 4242;

// One journal for the whole library, shared by every filter instance. Nothing here resets the
// counters, so a reader sees totals since the library was loaded and should compare before and
// after.
struct Journal {
    std::string last_argv;
    int update_calls = 0;
    int reset_calls = 0;
    int process_calls = 0;
    // Raised in tq_create_filter and lowered in destroy, so a count left above its starting value
    // points to a filter context the host never destroyed.
    int live_filters = 0;
};
Journal journal;

// Writes straight through error, so every caller must hand in a non-null slot.
void fail(tq_error** error, const char* message, const char* function, const char* args) {
    *error = tq_create_error(TQ_STATUS_ERROR, message, function, args, TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

// Per-instance state. schema stays null for FakeNoSchema, and params is the exact argc that
// update_config accepts.
struct FakeFilter {
    const char* schema = nullptr;
    size_t params = 0;
    // True only for the three-item FakeTunable of the first build; see tq_create_filter.
    bool refuses_high_gain = false;
    // Starts as kCopy and changes only through set_config_data.
    ProcessMode mode = kCopy;
};

#ifndef FAKE_PLUGIN_VARIANT_B
// tq_create_filter looks names up by index in this array, so order and count are what the host
// sees. FakeNoCreate makes creation return null; FrameFlip is also a name the host tests create,
// and its schema here is marked as never reached by name.
const char* const kNames[] = {"FakeTunable", "FakeOddSchema", "FakeNoSchema", "FakeNoCreate", "FrameFlip"};
// Three items, so FakeTunable in this build takes three values in update_config. The description
// of gain itself holds commas.
const char* const kTunableSchema =
    "gain, float, 0, 10, 0.5, 2.5, gain applied to values, in 1/16 units, before clipping\n"
    "window, integer, 1, 15, 2, 5, window size in pixels\n"
    "smooth, bool, 0, 1, 1, 1, smooth the edges\n";
#else
// The second build's FakeTunable has one item, so params becomes 1 and refuses_high_gain stays
// false; that is how the tests tell which plug-in's FakeTunable the host created.
const char* const kNames[] = {"FakeTunable", "FakeOnlyInB"};
const char* const kTunableSchema = "strength, float, 0, 1, 0.1, 0.5, the other plug-in's item\n";
#endif

// Feeds the host's schema parser with padded fields, blank and whitespace-only lines (one ending
// in CR), a range beyond int32, the type words boolean and decimal, a line with too few fields,
// numbers that do not parse, and a last line without a line feed.
const char* const kOddSchema =
    "  spaced , uint16_t ,  -3 , 1e3 , 0.25 , 7 ,  text, with, commas  \n"
    "\n"
    "   \t \r\n"
    "count32, uint32_t, 0, 4000000000, 1, 12, large range\n"
    "flag, boolean, 0, 1, 1, 1, long type word\n"
    "short, integer, 1\n"
    "mystery, decimal, 0, 1, 0.1, 0.5, unknown type word\n"
    "garbage, float, abc, , x, 1.5, numbers that do not parse\n"
    "last, float, -1.5, 1, 0.5, 1, no line feed at the end";

// 5 in the first build, 2 in the second.
const size_t kFilterCount = sizeof kNames / sizeof kNames[0];

FakeFilter* as_fake(void* filter) {
    return static_cast<FakeFilter*>(filter);
}

// Reached through the context the host holds. Frees the instance and the context itself and lowers
// the live count; a null context is ignored.
void destroy(tq_priv_filter_context* context) {
    if (context == nullptr) return;
    delete as_fake(context->filter);
    --journal.live_filters;
    delete context;
}

// Only counts; there is nothing to reset.
void reset(void*, tq_error**) {
    ++journal.reset_calls;
}

// Null for FakeNoSchema, whose instance keeps the default.
const char* get_config_schema(void* filter, tq_error**) {
    return as_fake(filter)->schema;
}

// The argv is journaled before any check, so refused calls still show. For argv {"9", "5", "1"}
// the journal reads "9|5|1", the count matches 3, and atof gives 9 > 8, so the gain is refused;
// "8" would pass. argv[0] is read only once argc equals params.
void update_config(void* filter, size_t argc, const char** argv, tq_error** error) {
    FakeFilter* fake = as_fake(filter);
    ++journal.update_calls;
    journal.last_argv.clear();
    for (size_t i = 0; i < argc; ++i) journal.last_argv += (i ? "|" : "") + std::string(argv[i]);
    if (argc != fake->params) return fail(error, "the number of params error", "update_filter_config", "argc");
    if (fake->refuses_high_gain && std::atof(argv[0]) > 8.0)
        return fail(error, "gain above 8 is refused", "update_filter_config", "gain");
}

// Accepts exactly one int32_t. memcpy reads it without assuming the data is aligned; a value
// outside the four modes reaches the end of process and yields null without an error.
void set_config_data(void* filter, const void* data, size_t size, tq_error** error) {
    if (size != sizeof(int32_t)) return fail(error, "expected one process mode", "set_filter_config_data", "size");
    int32_t mode = 0;
    std::memcpy(&mode, data, sizeof mode);
    as_fake(filter)->mode = static_cast<ProcessMode>(mode);
}

// Counts every call, whatever the mode and outcome.
tq_frame_t* process(void* filter, const tq_frame_t* frame, tq_error** error) {
    ++journal.process_calls;
    switch (as_fake(filter)->mode) {
        case kCopy: {
            // Copies the data as well; if marking fails, the copy is still returned with the error
            // set.
            tq_frame_t* copy = tq_create_frame_from_other_frame(frame, true, error);
            if (copy) tq_frame_set_metadata_value(copy, kMarkType, kMark, error);
            return copy;
        }
        case kFrameAndError:
            // The added reference makes the returned pointer one the host owns, as for any output,
            // while the error is set too, so the host sees both a frame and an error.
            tq_frame_add_ref(frame, error);
            fail(error, "faulty filter", "filter_process", "FakeTunable");
            return const_cast<tq_frame_t*>(frame);
        case kNothing:
            return nullptr;
        case kErrorOnly:
            fail(error, "kernel failed", "filter_process", "FakeTunable");
            return nullptr;
    }
    // Reached only by a mode outside the enum.
    return nullptr;
}

}  // namespace

FAKE_EXPORT uint64_t tq_get_filter_count(void) {
    return kFilterCount;
}

// An index out of range gets a name rather than null.
FAKE_EXPORT const char* tq_get_filter_name(size_t index) {
    return index < kFilterCount ? kNames[index] : "UnknownFilter";
}

// Null for an index out of range and for FakeNoCreate. FakeNoSchema falls through every branch and
// keeps the defaults: no schema and zero params.
FAKE_EXPORT tq_priv_filter_context* tq_create_filter(size_t index) {
    if (index >= kFilterCount) return nullptr;
    const std::string name = kNames[index];
    if (name == "FakeNoCreate") return nullptr;
    auto* fake = new FakeFilter;
    if (name == "FakeTunable") {
        fake->schema = kTunableSchema;
        // The first build's schema holds "window", giving 3; the second's does not, giving 1.
        fake->params = std::string(kTunableSchema).find("window") != std::string::npos ? 3 : 1;
        fake->refuses_high_gain = fake->params == 3;
    } else if (name == "FakeOddSchema") {
        fake->schema = kOddSchema;
        fake->params = 7;
    } else if (name == "FrameFlip") {
        fake->schema = "impostor, integer, 0, 1, 1, 0, never reached by name\n";
        fake->params = 1;
    }
    ++journal.live_filters;
    // The initializer follows the member order of tq_priv_filter_context, so the callbacks must
    // stay in this order.
    return new tq_priv_filter_context{destroy, fake, reset, get_config_schema, update_config, set_config_data, process};
}

// A fixed string handed to the host as this plug-in's commit hash.
FAKE_EXPORT const char* tq_get_commit_hash(void) {
    return "fa4e000";
}

// The journal, for the tests.
FAKE_EXPORT const char* fake_plugin_last_argv(void) {
    // The pointer stays valid only until the next update_config, which clears and rebuilds the
    // string.
    return journal.last_argv.c_str();
}
FAKE_EXPORT int fake_plugin_update_calls(void) {
    return journal.update_calls;
}
FAKE_EXPORT int fake_plugin_reset_calls(void) {
    return journal.reset_calls;
}
FAKE_EXPORT int fake_plugin_process_calls(void) {
    return journal.process_calls;
}
FAKE_EXPORT int fake_plugin_live_filters(void) {
    return journal.live_filters;
}
