// Filters by name: the host's bookkeeping around each filter (current values, enable flag), schema
// lists, and the filter exports.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "builtin_filters.h"
#include "c_locale_numbers.h"
#include "filter_observer.h"
#include "guarded.h"
#include "host_filter.h"
#include "plugin_registry.h"
#include "tequra/filter.h"

namespace tequra_host {
namespace {

// Values stay in schema order, so value i belongs to item i and becomes argument i of the
// configuration vector.
std::vector<double> defaults_of(const std::vector<SchemaItem>& items) {
    std::vector<double> values;
    values.reserve(items.size());
    for (const SchemaItem& item : items) values.push_back(item.def);
    return values;
}

// Only ForeignError is caught; any other failure, such as running out of memory, leaves the
// constructor.
std::vector<SchemaItem> read_schema(FilterImpl& impl) {
    // A filter that cannot tell its schema at creation is still usable; it simply has no items, and
    // tq_filter_get_config_schema hands its error on when asked.
    try {
        return parse_schema(impl.schema());
    } catch (const ForeignError&) {
        return {};
    }
}

}  // namespace

// items_ is read from impl_ and values_ from items_; members are built in declaration order, so
// these must be declared in that order for each initializer to see the one before it built.
HostFilter::HostFilter(std::string name, std::unique_ptr<FilterImpl> impl)
    : name_(std::move(name)), impl_(std::move(impl)), items_(read_schema(*impl_)), values_(defaults_of(items_)) {}

// A linear search; with duplicate names the first item wins. items_ is set only in the
// constructor, so callers search it without holding the lock.
size_t HostFilter::item_index(const char* item_name) const {
    require(item_name, "name");
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].name == item_name) return i;
    }
    fail_invalid("name", std::string("the filter has no configuration item \"") + item_name + "\"");
}

double HostFilter::value(const char* item_name) const {
    const size_t index = item_index(item_name);
    std::lock_guard<std::mutex> lock(config_mutex_);
    return values_[index];
}

// The range check runs before and after rounding: with min 0.2 and max 0.8, an integer item given
// 0.6 rounds to 1 and is refused. A boolean item is range-checked before any nonzero value becomes
// 1.
void HostFilter::set_value(const char* item_name, double value) {
    const size_t index = item_index(item_name);
    const SchemaItem& item = items_[index];
    auto in_range = [&](double v) { return v >= item.min && v <= item.max; };  // false for NaN
    if (!in_range(value)) fail_invalid(item.name, "value out of range");
    double stored = value;
    if (item.type == TQ_FILTER_CONFIG_VALUE_TYPE_INT) {
        stored = std::round(value);
        if (!in_range(stored)) fail_invalid(item.name, "value out of range");
    } else if (item.type == TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN) {
        stored = value != 0.0 ? 1.0 : 0.0;
    }

    // Filters take their whole configuration at once, so the new value travels with all the others; the
    // lock keeps another thread's change from landing between reading the values and storing them.
    std::lock_guard<std::mutex> lock(config_mutex_);
    std::vector<double> next = values_;
    next[index] = stored;
    std::vector<std::string> texts;
    texts.reserve(next.size());
    for (size_t i = 0; i < next.size(); ++i) texts.push_back(config_value_text(next[i], items_[i].type));
    // Every text is built before argv takes its pointers, so no later growth of texts can move the
    // strings argv points into.
    std::vector<const char*> argv;
    argv.reserve(texts.size());
    for (const std::string& text : texts) argv.push_back(text.c_str());

    // If the filter throws here, values_ keeps its old contents and the guard releases the lock.
    impl_->update_config(argv.size(), argv.data());
    // Only a value the filter took becomes current.
    values_ = std::move(next);
}

// Unlike set_value, there is no range check or rounding: the filter judges the texts itself, and
// the host mirrors them as the filter's atof would, so "abc" is stored as 0.
void HostFilter::update_config(size_t argc, const char** argv) {
    if (argc > 0 && argv == nullptr) fail_invalid("argv", "argv must not be null");
    for (size_t i = 0; i < argc; ++i) {
        if (argv[i] == nullptr) fail_invalid("argv", "argv[" + std::to_string(i) + "] must not be null");
    }
    std::lock_guard<std::mutex> lock(config_mutex_);
    impl_->update_config(argc, argv);
    // Texts past the schema's items only reach the filter; items without a text keep their values.
    const size_t known = std::min(argc, values_.size());
    for (size_t i = 0; i < known; ++i) values_[i] = read_leading_number(argv[i]);
}

// The filter resets first; if it throws, the stored values are left as they were.
void HostFilter::reset() {
    std::lock_guard<std::mutex> lock(config_mutex_);
    impl_->reset();
    values_ = defaults_of(items_);
}

// A disabled filter hands back the input frame itself without calling the filter.
Ref<Frame> HostFilter::process(const Frame& frame) {
    if (!enabled_) return Ref<Frame>::share(const_cast<Frame*>(&frame));
    return impl_->process(frame);
}

namespace {

// A snapshot of a filter's schema that owns its texts, so items stay valid while the list lives.
struct SchemaList {
    // records point into the strings of items, which is filled before records is built and not
    // changed afterwards, so those pointers stay valid for the list's life.
    std::vector<SchemaItem> items;
    std::vector<tq_filter_config_schema_item> records;

    explicit SchemaList(std::vector<SchemaItem> source) : items(std::move(source)) {
        records.reserve(items.size());
        for (const SchemaItem& item : items) {
            records.push_back(
                {item.name.c_str(), item.type, item.min, item.max, item.step, item.def, item.desc.c_str()});
        }
    }
};

tq_filter_config_schema_list_t* to_handle(SchemaList* list) {
    return reinterpret_cast<tq_filter_config_schema_list_t*>(list);
}
SchemaList& list_arg(const tq_filter_config_schema_list_t* list) {
    return *const_cast<SchemaList*>(reinterpret_cast<const SchemaList*>(require(list, "list")));
}

HostFilter& filter_arg(const tq_filter_t* filter) {
    return *from_handle(require(filter, "filter"));
}

// Builtin names are tried first, so a plugin registered under a builtin's name is never created by
// this call.
std::unique_ptr<HostFilter> create_by_name(const char* name) {
    require(name, "name");
    std::unique_ptr<FilterImpl> impl = make_builtin_filter(name);
    if (!impl) impl = plugins::create_filter(name);
    if (!impl) fail_invalid("name", std::string("no filter is registered as \"") + name + "\"");
    return std::make_unique<HostFilter>(name, std::move(impl));
}

}  // namespace
}  // namespace tequra_host

using namespace tequra_host;

extern "C" {

// Builtins take indices 0 to 2 and plugins follow, the same order tq_get_registered_filter_name
// uses.
uint32_t tq_get_registered_filter_count(tq_error** error) {
    return guarded(error, "tq_get_registered_filter_count", 0u,
                   [&] { return static_cast<uint32_t>(kBuiltinFilterNames.size() + plugins::filter_count()); });
}

// Index 3 is the first plugin: 3 minus the three builtin names gives plugin index 0.
const char* tq_get_registered_filter_name(uint32_t index, tq_error** error) {
    return guarded(error, "tq_get_registered_filter_name", static_cast<const char*>(nullptr), [&] {
        if (index < kBuiltinFilterNames.size()) return kBuiltinFilterNames[index];
        return plugins::filter_name(index - kBuiltinFilterNames.size());
    });
}

// The caller owns the new filter and frees it with tq_delete_filter.
tq_filter_t* tq_create_filter(const char* name, tq_error** error) {
    return guarded(error, "tq_create_filter", static_cast<tq_filter_t*>(nullptr),
                   [&] { return to_handle(create_by_name(name).release()); });
}

void tq_delete_filter(tq_filter_t* filter, tq_error** error) {
    guarded(error, "tq_delete_filter", [&] { delete from_handle(require(filter, "filter")); });
}

const char* tq_filter_get_name(const tq_filter_t* filter, tq_error** error) {
    return guarded(error, "tq_filter_get_name", static_cast<const char*>(nullptr),
                   [&] { return filter_arg(filter).name().c_str(); });
}

const char* tq_filter_get_config_schema(const tq_filter_t* filter, tq_error** error) {
    return guarded(error, "tq_filter_get_config_schema", static_cast<const char*>(nullptr),
                   [&] { return filter_arg(filter).schema_text(); });
}

// The list holds its own copy of the items, so it stays valid after the filter is deleted; the
// caller frees it with tq_delete_filter_config_schema_list.
tq_filter_config_schema_list_t* tq_filter_get_config_schema_list(const tq_filter_t* filter, tq_error** error) {
    return guarded(error, "tq_filter_get_config_schema_list", static_cast<tq_filter_config_schema_list_t*>(nullptr),
                   [&] { return to_handle(new SchemaList(filter_arg(filter).items())); });
}

// A null list is allowed here, as deleting null does nothing.
void tq_delete_filter_config_schema_list(tq_filter_config_schema_list_t* list, tq_error** error) {
    guarded(error, "tq_delete_filter_config_schema_list", [&] { delete reinterpret_cast<SchemaList*>(list); });
}

uint32_t tq_filter_config_schema_list_get_count(const tq_filter_config_schema_list_t* list, tq_error** error) {
    return guarded(error, "tq_filter_config_schema_list_get_count", 0u,
                   [&] { return static_cast<uint32_t>(list_arg(list).records.size()); });
}

// The returned record's texts point into the list and are valid only while it lives.
tq_filter_config_schema_item tq_filter_config_schema_list_get_item(const tq_filter_config_schema_list_t* list,
                                                                   uint32_t index, tq_error** error) {
    return guarded(error, "tq_filter_config_schema_list_get_item", tq_filter_config_schema_item{}, [&] {
        const SchemaList& source = list_arg(list);
        if (index >= source.records.size()) fail_invalid("index", "schema item index out of range");
        return source.records[index];
    });
}

// argc is a uint8_t, so at most 255 texts can pass through this export.
void tq_filter_update_config(tq_filter_t* filter, uint8_t argc, const char** argv, tq_error** error) {
    guarded(error, "tq_filter_update_config", [&] { filter_arg(filter).update_config(argc, argv); });
}

double tq_filter_get_config_value(const tq_filter_t* filter, const char* name, tq_error** error) {
    return guarded(error, "tq_filter_get_config_value", 0.0, [&] { return filter_arg(filter).value(name); });
}

void tq_filter_set_config_value(tq_filter_t* filter, const char* name, double value, tq_error** error) {
    guarded(error, "tq_filter_set_config_value", [&] { filter_arg(filter).set_value(name, value); });
}

void tq_filter_reset(tq_filter_t* filter, tq_error** error) {
    guarded(error, "tq_filter_reset", [&] { filter_arg(filter).reset(); });
}

void tq_filter_enable(tq_filter_t* filter, bool enable, tq_error** error) {
    guarded(error, "tq_filter_enable", [&] { filter_arg(filter).enable(enable); });
}

bool tq_filter_is_enabled(const tq_filter_t* filter, tq_error** error) {
    return guarded(error, "tq_filter_is_enabled", false, [&] { return filter_arg(filter).enabled(); });
}

// The returned frame's reference is handed to the caller; with the filter disabled it is the input
// frame itself.
tq_frame_t* tq_filter_process(tq_filter_t* filter, const tq_frame_t* frame, tq_error** error) {
    return guarded(error, "tq_filter_process", static_cast<tq_frame_t*>(nullptr), [&] {
        HostFilter& target = filter_arg(filter);
        return to_handle(process_observed(target, frame_arg(frame)).leak());
    });
}

void tq_set_filter_process_observer(tq_filter_process_observer observer, void* user, tq_error** error) {
    guarded(error, "tq_set_filter_process_observer", [&] { set_filter_process_observer(observer, user); });
}

void tq_set_filter_outcome_observer(tq_filter_outcome_observer observer, void* user, tq_error** error) {
    guarded(error, "tq_set_filter_outcome_observer", [&] { set_filter_outcome_observer(observer, user); });
}

// Null data is accepted when size is 0.
void tq_filter_set_config_data(tq_filter_t* filter, const void* data, size_t size, tq_error** error) {
    guarded(error, "tq_filter_set_config_data", [&] {
        HostFilter& target = filter_arg(filter);
        if (size > 0 && data == nullptr) fail_invalid("data", "data must not be null");
        target.set_config_data(data, size);
    });
}

}  // extern "C"
