// The time each filter took inside one call of a chain, heard through the host's profiling observer:
// the host reports every filter that actually ran, in order, with its own processing time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tqdepth {

struct FilterTime {
    std::string name;
    uint64_t ns = 0;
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
    static void heard(const char* filterName, uint64_t elapsedNs, void* user);

    std::vector<FilterTime> heard_;
};

}  // namespace tqdepth
