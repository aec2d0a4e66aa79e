// Shared pieces of the benchmarks: frame sizes, synthetic depth, per-frame reporting, and librefine's
// exports.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/plugin_library.h"

namespace tqbench {

// Depth with the texture of a real frame: smooth surfaces in millimetres, some holes.
std::vector<uint16_t> syntheticDepth(int width, int height, uint32_t seed);

// Reports pixels per second and the frame size; the time per iteration is the time per frame.
void reportFrames(benchmark::State& state, int width, int height);

// Labels a run-time dispatched kernel's figures with the frame size and the instruction set it ran on
// this processor (the one librefine picks: the best it was compiled for that the processor has).
void reportVectorPath(benchmark::State& state, int width, int height);

// librefine.so, opened once for every benchmark that reaches its kernels through their exports.
inline const tqtest::PluginLibrary& refineLibrary() {
    static const tqtest::PluginLibrary lib("librefine.so");
    return lib;
}

}  // namespace tqbench

// The export `name` of librefine.so with the type of its declaration, or null when it is not found.
#define TQ_EXPORTED(name) (::tqbench::refineLibrary().symbol<decltype(&name)>(#name))
