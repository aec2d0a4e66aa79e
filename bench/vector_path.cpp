// Which vector path the dispatched kernels take, for the benchmark labels.
#include <hwy/highway.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"

namespace tqbench {

namespace {

// TQ_BENCH_PATH=AVX2 (any name of the labels) restricts the dispatch to that instruction set, so each
// path can be timed on one processor. The kernels share this program's Highway, hence its choice.
const bool kPathForced = [] {
    const char* wanted = std::getenv("TQ_BENCH_PATH");
    if (wanted == nullptr) {
        return false;
    }
    for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
        if (std::strcmp(hwy::TargetName(target), wanted) == 0) {
            hwy::SetSupportedTargetsForTest(target);
            return true;
        }
    }
    return false;
}();

}  // namespace

void reportVectorPath(benchmark::State& state, int width, int height) {
    // The kernels are compiled for the same instruction sets as this file, and the dispatch takes the
    // best of them the processor has: the lowest bit of the mask.
    const int64_t usable = hwy::SupportedTargets() & HWY_TARGETS;  // honours TQ_BENCH_PATH
    const int64_t best = usable & -usable;
    const char* name = best != 0 ? hwy::TargetName(best) : "portable";
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " path " + name +
                   (kPathForced ? " (forced)" : ""));
}

}  // namespace tqbench
