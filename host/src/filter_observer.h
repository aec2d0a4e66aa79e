// The profiling observer of tq_filter_process: at most one per process, told the name of each filter
// that ran and how long its processing took.
#ifndef TEQURA_HOST_FILTER_OBSERVER_H
#define TEQURA_HOST_FILTER_OBSERVER_H

#include "frame_object.h"
#include "host_filter.h"
#include "ref.h"
#include "tequra/filter.h"

namespace tequra_host {

// Replaces the observer; a null observer removes it.
void set_filter_process_observer(tq_filter_process_observer observer, void* user) noexcept;
// The same slot, for an observer that is also told how each run ended.
void set_filter_outcome_observer(tq_filter_outcome_observer observer, void* user) noexcept;

// filter.process(frame), timed and reported to the observer when the filter actually runs (it is
// enabled), also when it produces nothing or fails.
Ref<Frame> process_observed(HostFilter& filter, const Frame& frame);

}  // namespace tequra_host

#endif
