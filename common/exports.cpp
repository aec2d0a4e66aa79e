// The plug-in's exported interface: the registry listing, context creation and the per-filter forwarders
// the host calls through the context's slots.
#include <cstdint>
#include <memory>

#include "common/export.h"
#include "common/filter_factory.h"
#include "common/guarded.h"
#include "tequra/plugin.h"

#ifndef TQ_PLUGIN_COMMIT_HASH
#error "TQ_PLUGIN_COMMIT_HASH must be the plug-in's build identifier"
#endif

using tqplugin::FilterFactory;
using tqplugin::IPrivFilter;

namespace {

// What the context's filter slot points to: one shared owner of the filter instance. The owner is empty
// for a registry row whose class is not built, and such a context answers every slot with nothing.
struct FilterHandle {
    std::shared_ptr<IPrivFilter> filter;
};

// Turns the context's opaque filter slot back into the filter. A null slot and a handle whose
// owner is empty both give null, and each forwarder below treats null as a call that does nothing.
IPrivFilter* filterOf(void* handle) {
    return handle != nullptr ? static_cast<FilterHandle*>(handle)->filter.get() : nullptr;
}

// Returned for any index the registry has no name for, so the host never gets a null name.
constexpr const char* kUnknownFilter = "UnknownFilter";

}  // namespace

// Every export catches all exceptions because none may unwind into the host. Here a failure reads
// as a plug-in with no filters.
TQ_EXPORT uint64_t tq_get_filter_count() {
    try {
        return static_cast<uint64_t>(FilterFactory::getInstance()->getFilterCount());
    } catch (...) {
        return 0;
    }
}

TQ_EXPORT const char* tq_get_filter_name(size_t index) {
    try {
        auto factory = FilterFactory::getInstance();
        // The index is checked as a size_t before it is narrowed to int. Otherwise an index such
        // as 4294967296 could narrow to 0 and name a real filter.
        if (index >= static_cast<size_t>(factory->getFilterCount())) {
            return kUnknownFilter;
        }
        return factory->getFilterName(static_cast<int>(index));
    } catch (...) {
        return kUnknownFilter;
    }
}

// Declared ahead so that tq_create_filter can store their addresses in the context's slots.
TQ_EXPORT void tq_priv_filter_context_destroy(tq_priv_filter_context* context);
TQ_EXPORT void tq_priv_filter_reset(void* filter, tq_error** error);
TQ_EXPORT const char* tq_priv_filter_get_config_schema(void* filter, tq_error** error);
TQ_EXPORT void tq_priv_filter_update_config(void* filter, size_t argc, const char** argv, tq_error** error);
TQ_EXPORT void tq_priv_filter_set_config_data(void* filter, const void* data, size_t size, tq_error** error);
TQ_EXPORT tq_frame_t* tq_priv_filter_process(void* filter, const tq_frame_t* frame, tq_error** error);

// A new context for the filter at index, or null when index is not below the count (or memory ran out:
// nothing may unwind into the host).
TQ_EXPORT tq_priv_filter_context* tq_create_filter(size_t index) {
    try {
        auto factory = FilterFactory::getInstance();
        if (index >= static_cast<size_t>(factory->getFilterCount())) {
            return nullptr;
        }
        auto context = std::make_unique<tq_priv_filter_context>();
        *context = tq_priv_filter_context{};
        auto handle = std::make_unique<FilterHandle>();
        // This may be an empty owner when the row has no class. The context is still made, and its
        // forwarders then do nothing.
        handle->filter = factory->createFilter(static_cast<int>(index));
        // Ownership moves into the raw slots only after every step that can throw has run. Until
        // then, the unique_ptrs free the handle and the context if an allocation fails.
        context->filter = handle.release();
        context->destroy = tq_priv_filter_context_destroy;
        context->reset = tq_priv_filter_reset;
        context->get_config_schema = tq_priv_filter_get_config_schema;
        context->update_config = tq_priv_filter_update_config;
        context->set_config_data = tq_priv_filter_set_config_data;
        context->process = tq_priv_filter_process;
        return context.release();
    } catch (...) {
        return nullptr;
    }
}

// Accepts null. Otherwise it frees the handle first, since it lives in the context, and then the
// context itself.
TQ_EXPORT void tq_priv_filter_context_destroy(tq_priv_filter_context* context) {
    if (context == nullptr) {
        return;
    }
    // Deleting the handle drops this context's share of the filter.
    delete static_cast<FilterHandle*>(context->filter);
    delete context;
}

TQ_EXPORT const char* tq_priv_filter_get_config_schema(void* filter, tq_error** error) {
    IPrivFilter* f = filterOf(filter);
    if (f == nullptr) {
        return nullptr;
    }
    // The null default is given the schema's pointer type so that it has the same type as the
    // filter's result.
    return tqplugin::guarded(error, "tq_priv_filter_get_config_schema", static_cast<const char*>(nullptr),
                             [&] { return f->get_filter_config_schema(error); });
}

TQ_EXPORT void tq_priv_filter_update_config(void* filter, size_t argc, const char** argv, tq_error** error) {
    IPrivFilter* f = filterOf(filter);
    if (f == nullptr) {
        return;
    }
    // The same error slot goes to guardedVoid and to the filter, so either of them may fill it.
    tqplugin::guardedVoid(error, "tq_priv_filter_update_config", [&] { f->update_filter_config(argc, argv, error); });
}

TQ_EXPORT void tq_priv_filter_set_config_data(void* filter, const void* data, size_t size, tq_error** error) {
    IPrivFilter* f = filterOf(filter);
    if (f == nullptr) {
        return;
    }
    tqplugin::guardedVoid(error, "tq_priv_filter_set_config_data",
                          [&] { f->set_filter_config_data(data, size, error); });
}

TQ_EXPORT tq_frame_t* tq_priv_filter_process(void* filter, const tq_frame_t* frame, tq_error** error) {
    IPrivFilter* f = filterOf(filter);
    if (f == nullptr) {
        return nullptr;
    }
    // The frame handed back is the filter's new frame, which the caller owns as filter_process
    // states.
    return tqplugin::guarded(error, "tq_priv_filter_process", static_cast<tq_frame_t*>(nullptr),
                             [&] { return f->filter_process(frame, error); });
}

TQ_EXPORT void tq_priv_filter_reset(void* filter, tq_error** error) {
    IPrivFilter* f = filterOf(filter);
    if (f == nullptr) {
        return;
    }
    tqplugin::guardedVoid(error, "tq_priv_filter_reset", [&] { f->reset_filter(error); });
}

// The build must define TQ_PLUGIN_COMMIT_HASH, so this string is fixed when the plug-in is
// compiled.
TQ_EXPORT const char* tq_get_commit_hash() {
    return TQ_PLUGIN_COMMIT_HASH;
}
