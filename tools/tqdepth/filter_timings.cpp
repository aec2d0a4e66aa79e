#include "filter_timings.h"

#include "host_handles.h"

#include <utility>

namespace tqdepth {

FilterTimings::FilterTimings() {
    hostCall("tq_set_filter_process_observer",
             [&](tq_error** e) { tq_set_filter_process_observer(&FilterTimings::heard, this, e); });
}

FilterTimings::~FilterTimings() {
    // The host must never call into a listener that is gone.
    tq_error* error = nullptr;
    tq_set_filter_process_observer(nullptr, nullptr, &error);
    tq_delete_error(error);
}

std::vector<FilterTime> FilterTimings::take() {
    return std::exchange(heard_, {});
}

void FilterTimings::heard(const char* filterName, uint64_t elapsedNs, void* user) {
    // Called from inside the host: nothing may be thrown back through it.
    try {
        static_cast<FilterTimings*>(user)->heard_.push_back({filterName != nullptr ? filterName : "", elapsedNs});
    } catch (...) {
    }
}

}  // namespace tqdepth
