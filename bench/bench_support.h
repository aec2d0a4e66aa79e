// Shared pieces of the benchmarks: frame sizes, synthetic depth, and per-frame reporting.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tqbench {

// Depth with the texture of a real frame: smooth surfaces in millimetres, some holes.
std::vector<uint16_t> syntheticDepth(int width, int height, uint32_t seed);

// Reports pixels per second and the frame size; the time per iteration is the time per frame.
void reportFrames(benchmark::State& state, int width, int height);

}  // namespace tqbench
