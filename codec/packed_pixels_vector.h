// The packed-stream unpacking over whole groups, in the widest instruction set the processor has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/packed_pixels.h"

namespace codec {

// Unpacks the leading whole 16-pixel groups of a stream of `bits` bits (one of the packed depths) while
// its vector loads stay inside the srcSize bytes of src, exactly as the scalar rule does; returns how many
// pixels it did (a multiple of 16), the rest being left to the scalar rule. The caller has checked the
// arguments, including the map's shift (at most 15) and table.
size_t unpackPackedVector(unsigned bits, const uint8_t* src, size_t srcSize, uint16_t* dst, size_t pixels,
                          const CodeMap& map);

}  // namespace codec
