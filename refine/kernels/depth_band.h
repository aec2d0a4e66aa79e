// Clearing the pixels of one depth: the artefact a device leaves where its own disparity-to-depth
// conversion had no valid disparity.
#pragma once

#include <cstddef>
#include <cstdint>

namespace refine {

// Sets to 0 every pixel whose depth, (float)v * scale widened to double, lies in [low, high].
void clearDepthBand(uint16_t* data, size_t count, float scale, double low, double high);

// Sets to 0 every pixel whose depth, (float)v * scale truncated toward zero, equals depth. Depths that do
// not fit a 32-bit integer match nothing.
void clearTruncatedDepth(uint16_t* data, size_t count, float scale, int32_t depth);

}  // namespace refine
