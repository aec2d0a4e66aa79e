// The time each filter took inside one call of a run or chain, and how its run ended, heard through
// the host's profiling observer: the host reports every filter that actually ran, in order, with its
// own processing time.
#pragma once

#include <tequra/filter.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tqdepth {

struct FilterTime {
    std::string name;
    uint64_t ns = 0;
    TQFilterRunOutcome outcome = TQ_FILTER_RUN_FRAME;
};

// Listens while it lives. The host keeps one observer per process, so only one of these may exist at a
// time; it is meant to be held by the one command that processes frames.
class FilterTimings {
public:
    FilterTimings();
    ~FilterTimings();
    FilterTimings(const FilterTimings&) = delete;
    FilterTimings& operator=(const FilterTimings&) = delete;

    // The runs heard since the last call, in the order the filters ran.
    std::vector<FilterTime> take();

private:
    static void heard(const char* filterName, uint64_t elapsedNs, TQFilterRunOutcome outcome, void* user);

    std::vector<FilterTime> heard_;
};

// "1.234 ms".
std::string millisecondsText(double ms);

// "NoiseRemovalFilter 1.234 ms, FrameRotate 0.100 ms", or "no filter ran".
std::string timesText(const std::vector<FilterTime>& times);

// The filters of a whole run in the order they first ran, with their summed times and run counts.
class FilterTotals {
public:
    void add(const std::vector<FilterTime>& times);
    bool empty() const { return totals_.empty(); }
    uint64_t totalNs() const;
    // "mean per run: NoiseRemovalFilter 1.199 ms (2 runs), FrameRotate 0.153 ms (2 runs)".
    std::string meanText() const;
    // "wall time 0.512 s, filter time 180.250 ms": the whole run against the filters' own share of it.
    std::string timeSummary(double wallSeconds) const;

private:
    struct Total {
        std::string name;
        uint64_t ns = 0;
        size_t runs = 0;
    };
    std::vector<Total> totals_;
};

// "3 frames", "1 frame".
std::string counted(size_t count, const char* noun);

}  // namespace tqdepth
