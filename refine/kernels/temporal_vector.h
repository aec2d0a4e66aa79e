// The temporal blend over whole vectors, in the widest instruction set the processor has.
#pragma once

#include <cstddef>
#include <cstdint>

namespace refine {

// Blends the leading whole vectors of count pixels exactly as the scalar rule does (data against prev,
// the result to data and, when not null, history); returns how many pixels it did, the rest being
// left to the scalar rule. keep is 1 - weight, computed once by the caller as the scalar rule does.
size_t temporalBlendVector(uint16_t* data, const uint16_t* prev, uint16_t* history, size_t count, float diffScale,
                           float weight, float keep);

}  // namespace refine
