/*
 * Ties a host filter's lifetime to this object: the constructor creates it by name and throws when
 * that fails, the destructor deletes it, and the name and schema-list calls go to the host after a
 * null check. The enable flag lives only in this object and is never passed to the host.
 */
#include "framepipe/wrapped_host_filter.h"

#include <stdexcept>

#include "framepipe/errors.h"
#include "tequra/error.h"
#include "tequra/filter.h"

namespace framepipe {

WrappedHostFilter::WrappedHostFilter(const char* hostFilterName) {
    LocalError error;
    inner_ = tq_create_filter(hostFilterName, error.out());
    // A handle that came back together with an error is deleted before the throw, so a failed
    // construction leaves no host filter behind; that deletion's own error is discarded.
    if (error.failed() || inner_ == nullptr) {
        if (inner_ != nullptr) {
            LocalError ignored;
            tq_delete_filter(inner_, ignored.out());
        }
        throw std::runtime_error("create filter failed");
    }
}

WrappedHostFilter::~WrappedHostFilter() {
    LocalError ignored;
    tq_delete_filter(inner_, ignored.out());
}

tq_filter_t* WrappedHostFilter::get_filter(tq_error**) {
    return inner_;
}

const char* WrappedHostFilter::get_filter_name(tq_error** error) {
    if (inner_ == nullptr) {
        reportError(error, kFilterIsNull, "get_filter_name");
        return nullptr;
    }
    return tq_filter_get_name(inner_, error);
}

tq_filter_config_schema_list_t* WrappedHostFilter::get_config_schema_list(const tq_filter_t* filter,
                                                                          tq_error** error) {
    if (filter == nullptr) {
        reportError(error, kFilterIsNull, "get_config_schema_list");
        return nullptr;
    }
    return tq_filter_get_config_schema_list(filter, error);
}

// A null list is ignored without reporting an error.
void WrappedHostFilter::delete_config_schema_list(tq_filter_config_schema_list_t* list, tq_error** error) {
    if (list != nullptr) {
        tq_delete_filter_config_schema_list(list, error);
    }
}

void WrappedHostFilter::enable_filter(bool enable, tq_error**) {
    enabled_ = enable;
}

bool WrappedHostFilter::is_filter_enabled(tq_error**) {
    return enabled_;
}

}  // namespace framepipe
