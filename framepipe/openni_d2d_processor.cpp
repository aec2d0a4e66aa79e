/*
 * Presents the host's disparity transform filter under its own name by forwarding every call to
 * the wrapped host filter. Each configuration, reset and processing method first checks for a
 * wrapped filter and reports an error naming the method when there is none. Configuration calls,
 * value calls and reset pass the caller's error slot straight to the host. The schema list
 * accessors never touch the wrapped filter: they read only the list they are given. filter_process
 * routes the host's error through a local record, so the caller gets either an output frame or an
 * error, never both.
 */
#include "framepipe/openni_d2d_processor.h"

#include <limits>

#include "framepipe/errors.h"
#include "tequra/filter.h"
#include "tequra/frame.h"

namespace framepipe {

namespace {

constexpr const char* kWrappedFilter = "OpenNIDisparityTransform";
constexpr const char* kName = "DisparityTransform";

}  // namespace

OpenNID2DProcessor::OpenNID2DProcessor() : WrappedHostFilter(kWrappedFilter) {}

const char* OpenNID2DProcessor::get_name() {
    return kName;
}

const char* OpenNID2DProcessor::get_filter_config_schema(tq_error** error) {
    if (inner() == nullptr) {
        reportError(error, kFilterIsNull, "get_filter_config_schema");
        return nullptr;
    }
    // The returned schema text comes straight from the host; this class keeps no copy of it.
    return tq_filter_get_config_schema(inner(), error);
}

void OpenNID2DProcessor::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    if (inner() == nullptr) {
        reportError(error, kFilterIsNull, "update_filter_config");
        return;
    }
    // The host takes at most 255 texts; more than that is a vector no schema of the host describes, and
    // cutting it down silently would configure the filter with a different vector than the one given.
    if (argc > std::numeric_limits<uint8_t>::max()) {
        reportError(error, "the number of params error", "update_filter_config");
        return;
    }
    // argc is at most 255 here, so the narrowing cast cannot drop texts; a count of 300 is refused
    // above.
    tq_filter_update_config(inner(), static_cast<uint8_t>(argc), argv, error);
}

double OpenNID2DProcessor::get_config_value(const char* name, tq_error** error) {
    if (inner() == nullptr) {
        reportError(error, kFilterIsNull, "get_config_value");
        return 0.0;
    }
    return tq_filter_get_config_value(inner(), name, error);
}

void OpenNID2DProcessor::set_config_value(const char* name, double value, tq_error** error) {
    if (inner() == nullptr) {
        reportError(error, kFilterIsNull, "set_config_value");
        return;
    }
    tq_filter_set_config_value(inner(), name, value, error);
}

tq_frame_t* OpenNID2DProcessor::filter_process(const tq_frame_t* frame, tq_error** error) {
    // A null frame gives null without recording any error.
    if (frame == nullptr) {
        return nullptr;
    }
    if (inner() == nullptr) {
        reportError(error, "device or depth filter is nullptr", "filter_process");
        return nullptr;
    }
    LocalError processError;
    tq_frame_t* out = tq_filter_process(inner(), frame, processError.out());
    // A frame the host returns alongside an error is deleted before the error is handed on. A null
    // output without an error passes through as null with no error recorded.
    if (processError.failed()) {
        if (out != nullptr) {
            LocalError ignored;
            tq_delete_frame(out, ignored.out());
        }
        processError.handTo(error);
        return nullptr;
    }
    return out;
}

void OpenNID2DProcessor::reset_filter(tq_error** error) {
    if (inner() == nullptr) {
        reportError(error, kFilterIsNull, "reset_filter");
        return;
    }
    tq_filter_reset(inner(), error);
}

uint32_t OpenNID2DProcessor::get_config_schema_list_count(const tq_filter_config_schema_list_t* list,
                                                          tq_error** error) {
    // With a null list the result is 0 and the host is not called, so no error is recorded.
    return list != nullptr ? tq_filter_config_schema_list_get_count(list, error) : 0u;
}

tq_filter_config_schema_item OpenNID2DProcessor::get_config_schema_list_item(
    const tq_filter_config_schema_list_t* list, uint32_t index, tq_error** error) {
    return list != nullptr ? tq_filter_config_schema_list_get_item(list, index, error)
                           : tq_filter_config_schema_item{};
}

}  // namespace framepipe
