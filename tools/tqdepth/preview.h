// Previews for judging a filter by eye: input and output side by side, coloured with one fixed map over
// one depth range for the whole run, so the frames of a sequence can be compared with each other.
#pragma once

#include "image_io.h"

#include <cstdint>
#include <optional>

namespace tqdepth {

// Pixels between the two halves of a preview.
constexpr int kPreviewGap = 4;

// Millimetres mapped to the two ends of the colour map; nearer and farther values take the end colours.
struct DepthRange {
    uint16_t nearest = 0;
    uint16_t farthest = 0;
};

// The 1st to 99th percentile of the valid pixels, so a few speckles cannot stretch the map; none when
// the image has no valid pixel.
std::optional<DepthRange> previewRange(const DepthImage& image);

// Near is blue, far is red, invalid (0) is black.
RgbImage colourise(const DepthImage& image, DepthRange range);

// left, a gap, right; a shorter half is padded with the gap colour.
RgbImage sideBySide(const RgbImage& left, const RgbImage& right);

}  // namespace tqdepth
