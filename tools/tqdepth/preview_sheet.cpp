/*
 * Lays out one frame's preview sheet. Colourised input and output panels, plus a difference panel
 * when it is asked for and the sizes match, are joined left to right by sideBySide into one row. A
 * label strip sits above that row, and a legend sits below it. The legend holds a colour bar in
 * the output's map, its two ends in millimetres, the invalid colour when it fits, and the
 * difference colours. Every vertical position derives from the glyph height, the scale chosen from
 * the output width, kMargin and kBarHeight.
 */
#include "preview_sheet.h"

#include "bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tqdepth {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kBackground{48, 48, 48};  // the gap colour of sideBySide, so panels and sheet are one
constexpr Rgb kText{235, 235, 235};
// Difference panel: what stayed, what changed value, what a filter filled and what it removed.
constexpr Rgb kSame{120, 120, 120};
constexpr Rgb kChanged{255, 220, 0};
constexpr Rgb kFilled{0, 230, 255};
constexpr Rgb kRemoved{255, 0, 200};
constexpr int kMargin = 4;
constexpr int kBarHeight = 12;
// Panels narrower than this get the small font, so a label never hides a small frame's neighbour.
constexpr int kLargeTextWidth = 200;

// Paints a w by h rectangle clipped to the image on every side, so a rectangle partly or wholly
// outside is painted only where it overlaps.
void fill(RgbImage& image, int x0, int y0, int w, int h, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(image.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width, x0 + w); ++x) {
            uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

// Copies part row by row with its top-left corner at x0, y0; unlike fill it does not clip, so the
// part must fit inside the sheet there.
void paste(RgbImage& sheet, const RgbImage& part, int x0, int y0) {
    const size_t rowBytes = static_cast<size_t>(part.width) * 3;
    for (int y = 0; y < part.height; ++y) {
        std::copy_n(&part.rgb[y * rowBytes], rowBytes, &sheet.rgb[(static_cast<size_t>(y0 + y) * sheet.width + x0) * 3]);
    }
}

void text(RgbImage& image, int x, int y, const std::string& s, int scale, Rgb c) {
    drawText(image, x, y, s, scale, c.r, c.g, c.b);
}

// Indexes input by the output's pixel count, so the caller must pass two images of one size.
RgbImage differencePanel(const DepthImage& input, const DepthImage& output) {
    RgbImage panel;
    panel.width = output.width;
    panel.height = output.height;
    panel.rgb.assign(static_cast<size_t>(panel.width) * panel.height * 3, 0);
    for (size_t i = 0; i < output.pixels.size(); ++i) {
        const uint16_t before = input.pixels[i];
        const uint16_t after = output.pixels[i];
        Rgb c{0, 0, 0};  // invalid before and after
        if (before == after) {
            // Equal non-zero values turn grey; zero before and after keeps black, the invalid
            // colour.
            c = after != 0 ? kSame : c;
        } else if (before == 0) {
            c = kFilled;
        } else if (after == 0) {
            c = kRemoved;
        } else {
            c = kChanged;
        }
        uint8_t* p = &panel.rgb[i * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    return panel;
}

}  // namespace

// Prints a whole figure when mm is within 0.05 of one, so 1500.02 reads "1500" rather than
// "1500.0", while 1500.5 keeps its decimal.
std::string millimetresText(double mm) {
    char buffer[32];
    if (std::fabs(mm - std::round(mm)) < 0.05) {
        std::snprintf(buffer, sizeof buffer, "%.0f", mm);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.1f", mm);
    }
    return buffer;
}

RgbImage previewSheet(const PreviewPanels& panels) {
    const DepthImage& output = *panels.output;
    const bool haveInput = panels.input != nullptr && !panels.input->pixels.empty();
    // The difference panel is dropped, not refused, when there is no input or its size differs
    // from the output's.
    const bool difference = panels.difference && haveInput && panels.input->width == output.width &&
                            panels.input->height == output.height;

    std::vector<RgbImage> parts;
    std::vector<std::string> labels;
    if (haveInput) {
        parts.push_back(colourise(*panels.input, panels.inputRange));
        labels.push_back(panels.inputLabel);
    }
    parts.push_back(colourise(output, panels.outputRange));
    labels.push_back("output");
    if (difference) {
        parts.push_back(differencePanel(*panels.input, output));
        labels.push_back("difference");
    }

    RgbImage row = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) {
        row = sideBySide(row, parts[i]);
    }
    const int scale = output.width >= kLargeTextWidth ? 2 : 1;
    const int line = kGlyphHeight * scale + kMargin;
    const int labelsHeight = line + kMargin;
    const int legendLines = difference ? 2 : 1;
    const int legendHeight = kMargin + kBarHeight + kMargin + legendLines * line;

    RgbImage sheet;
    sheet.width = row.width;
    sheet.height = labelsHeight + row.height + legendHeight;
    sheet.rgb.resize(static_cast<size_t>(sheet.width) * sheet.height * 3);
    fill(sheet, 0, 0, sheet.width, sheet.height, kBackground);
    paste(sheet, row, 0, labelsHeight);
    int x = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Each label sits 1 pixel in from its panel's left edge, and x steps by the panel width
        // plus kPreviewGap, the spacing sideBySide puts between halves.
        text(sheet, x + 1, kMargin, labels[i], scale, kText);
        x += parts[i].width + kPreviewGap;
    }

    // The colour bar runs under the panels in the output's map, from the near to the far end of its range.
    const int barTop = labelsHeight + row.height + kMargin;
    DepthImage ramp;
    ramp.width = sheet.width;
    ramp.height = 1;
    ramp.pixels.resize(static_cast<size_t>(ramp.width));
    const double span = double(panels.outputRange.farthest) - panels.outputRange.nearest;
    for (int i = 0; i < ramp.width; ++i) {
        // Spreads the range linearly across the width. Width 641 over 300..5000 gives 300 at the
        // left, 2650 at column 320 and 5000 at the right. A one-pixel sheet shows only the near
        // end.
        const double t = ramp.width > 1 ? double(i) / (ramp.width - 1) : 0;
        // Clamped to at least 1 because colourise paints 0 black as invalid, which would put a
        // black cell at the near end of a range starting at 0.
        ramp.pixels[i] = static_cast<uint16_t>(std::max(1.0, std::round(panels.outputRange.nearest + t * span)));
    }
    const RgbImage bar = colourise(ramp, panels.outputRange);
    // The one-row bar is pasted once per sheet row to make a band kBarHeight tall.
    for (int row = 0; row < kBarHeight; ++row) {
        paste(sheet, bar, 0, barTop + row);
    }
    const int legendTop = barTop + kBarHeight + kMargin;
    const double unit = panels.millimetresPerValue;
    const std::string nearText = millimetresText(panels.outputRange.nearest * unit) + " mm";
    const std::string farText = millimetresText(panels.outputRange.farthest * unit) + " mm";
    text(sheet, 1, legendTop, nearText, scale, kText);
    // Right-aligned so the far label ends 1 pixel from the right edge, mirroring the near label's
    // 1-pixel inset.
    text(sheet, sheet.width - textWidth(farText, scale) - 1, legendTop, farText, scale, kText);
    // The invalid colour, between the two ends when there is room for it.
    const std::string invalidText = "black: invalid";
    const int invalidX = (sheet.width - textWidth(invalidText, scale)) / 2;
    // Drawn only when the centred text clears both end labels by more than kMargin, so on a narrow
    // sheet it is left out rather than overlapping them.
    if (invalidX > textWidth(nearText, scale) + kMargin &&
        invalidX + textWidth(invalidText, scale) + kMargin < sheet.width - textWidth(farText, scale)) {
        text(sheet, invalidX, legendTop, invalidText, scale, kText);
    }
    if (difference) {
        int lx = 1;
        const int ly = legendTop + line;
        const struct {
            const char* word;
            Rgb colour;
        } keys[] = {{"same", kSame}, {"changed", kChanged}, {"filled", kFilled}, {"removed", kRemoved}};
        for (const auto& key : keys) {
            text(sheet, lx, ly, key.word, scale, key.colour);
            // Each key word is drawn in the colour it names, and the next word starts two glyph
            // advances later.
            lx += textWidth(key.word, scale) + kGlyphAdvance * scale * 2;
        }
    }
    return sheet;
}

}  // namespace tqdepth
