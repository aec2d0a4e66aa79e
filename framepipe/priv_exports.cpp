// The library's filters as the chains see them: each export takes a share of the factory for the length
// of the call, checks its handle and forwards to the factory. Exceptions end at the export, named after it.
#include <memory>

#include "framepipe/errors.h"
#include "framepipe/filter_factory.h"
#include "framepipe/guarded.h"
#include "framepipe/priv_filter_exports.h"

using framepipe::FilterFactory;
using framepipe::guarded;
using framepipe::guardedVoid;
using framepipe::kFilterIsNull;
using framepipe::reportError;

namespace {

// Reported in place of kFilterIsNull by the two exports whose handle is a schema list rather than
// a filter.
constexpr const char* kSchemaListIsNull = "config schema list is nullptr";

// Runs body with the factory when pointer is set; otherwise reports message for function.
template <class R, class P, class F>
R withFactory(tq_error** error, const char* function, const P* pointer, const char* message, R onFailure,
              F&& body) noexcept {
    // The null check runs inside guarded and before getInstance, so a null pointer reports message
    // and returns onFailure without taking a share of the factory; the body sees the factory only
    // by reference while the local share keeps it alive.
    return guarded(error, function, onFailure, [&]() -> R {
        if (pointer == nullptr) {
            reportError(error, message, function);
            return onFailure;
        }
        std::shared_ptr<FilterFactory> factory = FilterFactory::getInstance();
        return body(*factory);
    });
}

// The same as withFactory for exports with no result: a null pointer reports message and returns,
// otherwise body runs with the factory held.
template <class P, class F>
void withFactoryVoid(tq_error** error, const char* function, const P* pointer, const char* message, F&& body) noexcept {
    guardedVoid(error, function, [&] {
        if (pointer == nullptr) {
            reportError(error, message, function);
            return;
        }
        std::shared_ptr<FilterFactory> factory = FilterFactory::getInstance();
        body(*factory);
    });
}

}  // namespace

tq_filter_t* priv_create_filter(const char* name, tq_error** error) {
    constexpr const char* kFunction = "priv_create_filter";
    // The cast makes the failure value a tq_filter_t* instead of std::nullptr_t, matching the
    // lambda's declared return type.
    return guarded(error, kFunction, static_cast<tq_filter_t*>(nullptr), [&]() -> tq_filter_t* {
        std::shared_ptr<FilterFactory> factory = FilterFactory::getInstance();
        std::shared_ptr<framepipe::IPrivFilter> filter;
        // An exception from createFilter is caught here, so it is reported as "Create filter
        // failed" under this export's name and the export returns null.
        try {
            filter = factory->createFilter(name);
        } catch (...) {
            reportError(error, "Create filter failed", kFunction);
            return nullptr;
        }
        // An empty result without an exception is reported separately, with the not-found message.
        if (!filter) {
            reportError(error, "Failed to create filter,filter not found", kFunction);
            return nullptr;
        }
        // The export hands back the wrapped host filter's handle, which the other exports pass
        // back to the factory to reach this filter.
        return filter->get_filter(error);
    });
}

const char* priv_filter_get_name(const tq_filter_t* filter, tq_error** error) {
    return withFactory(error, "priv_filter_get_name", filter, kFilterIsNull, static_cast<const char*>(nullptr),
                       [&](FilterFactory& f) { return f.getPrivateFilterName(filter, error); });
}

void priv_delete_filter(tq_filter_t* filter, tq_error** error) {
    withFactoryVoid(error, "priv_delete_filter", filter, kFilterIsNull,
                    [&](FilterFactory& f) { f.deletePrivateFilter(filter, error); });
}

tq_filter_config_schema_list_t* priv_filter_get_config_schema_list(const tq_filter_t* filter, tq_error** error) {
    return withFactory(error, "priv_filter_get_config_schema_list", filter, kFilterIsNull,
                       static_cast<tq_filter_config_schema_list_t*>(nullptr),
                       [&](FilterFactory& f) { return f.getPrivateFilterConfigSchemaList(filter, error); });
}

// A list this library did not hand out is not its to delete, so a null list is simply not found.
void priv_filter_delete_config_schema_list(tq_filter_config_schema_list_t* list, tq_error** error) {
    // Unlike the other exports there is no null check or kSchemaListIsNull report here: every
    // list, null included, goes to the factory's delete.
    guardedVoid(error, "priv_filter_delete_config_schema_list",
                [&] { FilterFactory::getInstance()->deleteFilterConfigSchemaList(list, error); });
}

// argc is a uint8_t at this boundary, so no more than 255 arguments can be passed on.
void priv_filter_update_config(tq_filter_t* filter, uint8_t argc, const char** argv, tq_error** error) {
    withFactoryVoid(error, "priv_filter_update_config", filter, kFilterIsNull,
                    [&](FilterFactory& f) { f.updatePrivateFilterConfig(filter, argc, argv, error); });
}

// A failure returns 0.0, which reads like a real zero unless the caller checks error.
double priv_filter_get_config_value(const tq_filter_t* filter, const char* name, tq_error** error) {
    return withFactory(error, "priv_filter_get_config_value", filter, kFilterIsNull, 0.0,
                       [&](FilterFactory& f) { return f.getPrivateFilterConfigValue(filter, name, error); });
}

void priv_filter_set_config_value(tq_filter_t* filter, const char* name, double value, tq_error** error) {
    withFactoryVoid(error, "priv_filter_set_config_value", filter, kFilterIsNull,
                    [&](FilterFactory& f) { f.setPrivateFilterConfigValue(filter, name, value, error); });
}

void priv_filter_reset(tq_filter_t* filter, tq_error** error) {
    withFactoryVoid(error, "priv_filter_reset", filter, kFilterIsNull,
                    [&](FilterFactory& f) { f.resetPrivateFilter(filter, error); });
}

void priv_filter_enable(tq_filter_t* filter, bool enable, tq_error** error) {
    withFactoryVoid(error, "priv_filter_enable", filter, kFilterIsNull,
                    [&](FilterFactory& f) { f.enablePrivateFilter(filter, enable, error); });
}

// A null handle or a failure reads as disabled.
bool priv_filter_is_enabled(const tq_filter_t* filter, tq_error** error) {
    return withFactory(error, "priv_filter_is_enabled", filter, kFilterIsNull, false,
                       [&](FilterFactory& f) { return f.isPrivateFilterEnabled(filter, error); });
}

// Only the filter handle is checked; frame goes to privateFilterProcess as given, and a failure
// returns a null frame.
tq_frame_t* priv_filter_process(tq_filter_t* filter, const tq_frame_t* frame, tq_error** error) {
    return withFactory(error, "priv_filter_process", filter, kFilterIsNull, static_cast<tq_frame_t*>(nullptr),
                       [&](FilterFactory& f) { return f.privateFilterProcess(filter, frame, error); });
}

// A failure returns 0, so a null list reads as empty.
uint32_t priv_filter_config_schema_list_get_count(const tq_filter_config_schema_list_t* list, tq_error** error) {
    return withFactory(error, "priv_filter_config_schema_list_get_count", list, kSchemaListIsNull, 0u,
                       [&](FilterFactory& f) { return f.getPrivateFilterConfigSchemaListCount(list, error); });
}

tq_filter_config_schema_item priv_filter_config_schema_list_get_item(const tq_filter_config_schema_list_t* list,
                                                                     uint32_t index, tq_error** error) {
    // A failure returns a value-initialized item.
    return withFactory(error, "priv_filter_config_schema_list_get_item", list, kSchemaListIsNull,
                       tq_filter_config_schema_item{},
                       [&](FilterFactory& f) { return f.getPrivateFilterConfigSchemaListItem(list, index, error); });
}

// Only the filter handle is checked; the intrinsics, mode, scale, the four edge values and both
// flags are passed through unchanged.
void priv_filter_set_hardware_d2c_params(tq_filter_t* filter, TQCameraIntrinsic intrinsic, uint8_t mode, float scale,
                                         int16_t left, int16_t top, int16_t right, int16_t bottom, bool first,
                                         bool second, tq_error** error) {
    withFactoryVoid(error, "priv_filter_set_hardware_d2c_params", filter, kFilterIsNull, [&](FilterFactory& f) {
        f.setHardwareD2CParams(filter, intrinsic, mode, scale, left, top, right, bottom, first, second, error);
    });
}

// param is taken by value and forwarded unchecked, as in the other exports.
void priv_filter_set_pre_process_param(tq_filter_t* filter, tq_d2c_pre_process_param param, tq_error** error) {
    withFactoryVoid(error, "priv_filter_set_pre_process_param", filter, kFilterIsNull,
                    [&](FilterFactory& f) { f.setPreProcessParam(filter, param, error); });
}
