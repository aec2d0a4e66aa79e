#include "filter_observer.h"

#include <chrono>
#include <cstdint>
#include <mutex>

namespace tequra_host {
namespace {

struct Observer {
    tq_filter_process_observer function = nullptr;
    void* user = nullptr;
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

void report(const Observer& observer, const HostFilter& filter, std::chrono::steady_clock::time_point start) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    observer.function(filter.name().c_str(), static_cast<uint64_t>(ns < 0 ? 0 : ns), observer.user);
}

}  // namespace

void set_filter_process_observer(tq_filter_process_observer observer, void* user) noexcept {
    std::lock_guard<std::mutex> lock(observer_mutex());
    observer_slot() = observer != nullptr ? Observer{observer, user} : Observer{};
}

Ref<Frame> process_observed(HostFilter& filter, const Frame& frame) {
    // Taken once, outside the lock while the filter runs: an observer may replace itself from its call.
    const Observer observer = current_observer();
    if (observer.function == nullptr || !filter.enabled()) return filter.process(frame);
    const auto start = std::chrono::steady_clock::now();
    Ref<Frame> result;
    try {
        result = filter.process(frame);
    } catch (...) {
        // A failed run took time too; the failure itself still reaches the caller.
        report(observer, filter, start);
        throw;
    }
    report(observer, filter, start);
    return result;
}

}  // namespace tequra_host
