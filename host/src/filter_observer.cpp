#include "filter_observer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace tequra_host {
namespace {

// At most one of the two functions is set.
struct Observer {
    tq_filter_process_observer function = nullptr;
    tq_filter_outcome_observer withOutcome = nullptr;
    void* user = nullptr;

    bool set() const { return function != nullptr || withOutcome != nullptr; }
};

// The observer and its user pointer change together, so a run never pairs one observer with another's
// user pointer.
std::mutex& observer_mutex() {
    static std::mutex mutex;
    return mutex;
}
Observer& observer_slot() {
    static Observer observer;
    return observer;
}

Observer current_observer() {
    std::lock_guard<std::mutex> lock(observer_mutex());
    return observer_slot();
}

void report(const Observer& observer, const HostFilter& filter, std::chrono::steady_clock::time_point start,
            TQFilterRunOutcome outcome) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto ns = static_cast<uint64_t>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
    if (observer.withOutcome != nullptr) {
        observer.withOutcome(filter.name().c_str(), ns, outcome, observer.user);
    } else {
        observer.function(filter.name().c_str(), ns, observer.user);
    }
}

}  // namespace

void set_filter_process_observer(tq_filter_process_observer observer, void* user) noexcept {
    std::lock_guard<std::mutex> lock(observer_mutex());
    observer_slot() = observer != nullptr ? Observer{observer, nullptr, user} : Observer{};
}

void set_filter_outcome_observer(tq_filter_outcome_observer observer, void* user) noexcept {
    std::lock_guard<std::mutex> lock(observer_mutex());
    observer_slot() = observer != nullptr ? Observer{nullptr, observer, user} : Observer{};
}

Ref<Frame> process_observed(HostFilter& filter, const Frame& frame) {
    // Taken once, outside the lock while the filter runs: an observer may replace itself from its call.
    const Observer observer = current_observer();
    if (!observer.set() || !filter.enabled()) return filter.process(frame);
    const auto start = std::chrono::steady_clock::now();
    Ref<Frame> result;
    try {
        result = filter.process(frame);
    } catch (...) {
        // A failed run took time too; the failure itself still reaches the caller.
        report(observer, filter, start, TQ_FILTER_RUN_FAILED);
        throw;
    }
    report(observer, filter, start, result ? TQ_FILTER_RUN_FRAME : TQ_FILTER_RUN_NO_FRAME);
    return result;
}

}  // namespace tequra_host
