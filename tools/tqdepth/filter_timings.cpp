/*
 * Collects per-filter timings from the host's outcome observer and turns them into report text. A
 * FilterTimings registers its static callback, with itself as the user pointer, when constructed
 * and unregisters it when destroyed. Between those two points the host appends one FilterTime per
 * filter run, and take hands the batch over. FilterTotals folds those batches into per-name sums
 * for the end-of-run summary.
 */
#include "filter_timings.h"

#include "host_handles.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tqdepth {

namespace {

double toMs(uint64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

FilterTimings::FilterTimings() {
    // The host keeps this pointer, so the object must stay at one address while registered; the
    // deleted copy operations also suppress moves.
    hostCall("tq_set_filter_outcome_observer",
             [&](tq_error** e) { tq_set_filter_outcome_observer(&FilterTimings::heard, this, e); });
}

FilterTimings::~FilterTimings() {
    // The host must never call into a listener that is gone.
    tq_error* error = nullptr;
    tq_set_filter_outcome_observer(nullptr, nullptr, &error);
    tq_delete_error(error);
}

std::vector<FilterTime> FilterTimings::take() {
    // Hands back the gathered list and leaves heard_ empty, so each call sees only the runs since
    // the previous one.
    return std::exchange(heard_, {});
}

void FilterTimings::heard(const char* filterName, uint64_t elapsedNs, TQFilterRunOutcome outcome, void* user) {
    // Called from inside the host: nothing may be thrown back through it.
    try {
        // If push_back fails to allocate, the exception is swallowed, and that run's time is
        // missing from the next take.
        static_cast<FilterTimings*>(user)->heard_.push_back(
            {filterName != nullptr ? filterName : "", elapsedNs, outcome});
    } catch (...) {
    }
}

std::string millisecondsText(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", ms);
    return text;
}

std::string timesText(const std::vector<FilterTime>& times) {
    if (times.empty()) {
        return "no filter ran";
    }
    std::string text;
    for (const FilterTime& time : times) {
        // The separator is added only once text holds a first entry, so a single time has no
        // leading comma.
        text += (text.empty() ? "" : ", ") + time.name + " " + millisecondsText(toMs(time.ns));
    }
    return text;
}

void FilterTotals::add(const std::vector<FilterTime>& times) {
    for (const FilterTime& time : times) {
        // A linear search by name keeps entries in the order each filter first appeared: adding [A
        // 1 ms, B 2 ms] and then [A 3 ms] gives A 4 ms over 2 runs, then B 2 ms over 1 run.
        auto total = std::find_if(totals_.begin(), totals_.end(), [&](const Total& t) { return t.name == time.name; });
        if (total == totals_.end()) {
            totals_.push_back({time.name, 0, 0});
            total = totals_.end() - 1;
        }
        total->ns += time.ns;
        ++total->runs;
    }
}

uint64_t FilterTotals::totalNs() const {
    uint64_t ns = 0;
    for (const Total& total : totals_) {
        ns += total.ns;
    }
    return ns;
}

std::string FilterTotals::meanText() const {
    std::string text = "mean per run:";
    for (size_t i = 0; i < totals_.size(); ++i) {
        text += std::string(i > 0 ? "," : "") + " " + totals_[i].name + " " +
                millisecondsText(toMs(totals_[i].ns) / static_cast<double>(totals_[i].runs)) + " (" +
                counted(totals_[i].runs, "run") + ")";
    }
    return text;
}

std::string FilterTotals::timeSummary(double wallSeconds) const {
    char text[96];
    std::snprintf(text, sizeof text, "wall time %.3f s, filter time %.3f ms", wallSeconds, toMs(totalNs()));
    return text;
}

std::string counted(size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace tqdepth
