// A small fixed bitmap font for the labels of previews: upper-case letters, digits and a few signs,
// 5x7 pixels each, so a preview says what it shows without any font installed on the machine.
#pragma once

#include "image_io.h"

#include <cstdint>
#include <string>

namespace tqdepth {

// Pixels of one glyph and the space after it, before scaling.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;

// Width in pixels of text drawn at scale.
int textWidth(const std::string& text, int scale);

// Draws text with its top-left corner at (x, y), each font pixel a scale x scale block; lower-case
// letters draw as capitals, characters without a glyph as a space, and whatever falls outside the
// image is clipped.
void drawText(RgbImage& image, int x, int y, const std::string& text, int scale, uint8_t r, uint8_t g, uint8_t b);

}  // namespace tqdepth
