/*
 * Turns depth images into RGB previews. previewRange uses a histogram of the non-zero samples to
 * find values near the 1st and 99th percentile. colourise maps each non-zero sample linearly from
 * that range onto a 1024-entry colour table built once from the anchors, and leaves zeros black.
 * sideBySide places two previews on a grey background, kPreviewGap columns apart.
 */
#include "preview.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tqdepth {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kGapColour{48, 48, 48};

// Anchors of the colour map from near to far: indigo, blue, sky, aqua, lime, yellow, orange, dark red.
// The steps are uneven so that equal depth steps give roughly equal visible change.
struct Anchor {
    double at;
    Rgb colour;
};
constexpr Anchor kAnchors[] = {
    {0.00, {40, 20, 90}},   {0.14, {50, 90, 220}},  {0.30, {30, 170, 230}}, {0.45, {40, 220, 160}},
    {0.60, {150, 240, 60}}, {0.72, {240, 220, 40}}, {0.86, {250, 130, 30}}, {1.00, {170, 20, 10}},
};

constexpr int kMapSize = 1024;

std::array<Rgb, kMapSize> buildColourMap() {
    std::array<Rgb, kMapSize> map{};
    size_t segment = 0;
    for (int i = 0; i < kMapSize; ++i) {
        const double t = i / double(kMapSize - 1);
        // Moves to the next pair of anchors once t passes its start, and never past the last pair.
        // For example, i=143 gives t≈0.1398 and stays in the first segment; i=144 gives t≈0.1408
        // and moves to the second.
        while (segment + 2 < std::size(kAnchors) && t > kAnchors[segment + 1].at) {
            ++segment;
        }
        const Anchor& a = kAnchors[segment];
        const Anchor& b = kAnchors[segment + 1];
        const double f = std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0);
        // The result lies between x and y, so the cast fits, and the added 0.5 rounds to nearest.
        auto mix = [f](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * f + 0.5); };
        map[i] = {mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g), mix(a.colour.b, b.colour.b)};
    }
    return map;
}

const std::array<Rgb, kMapSize>& colourMap() {
    // A function-local static, so the table is built once, on the first call.
    static const std::array<Rgb, kMapSize> map = buildColourMap();
    return map;
}

void put(RgbImage& image, int x, int y, Rgb colour) {
    uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

}  // namespace

std::optional<DepthRange> previewRange(const DepthImage& image) {
    // One bin for every 16-bit value; zero samples are left out as invalid.
    std::vector<uint32_t> histogram(65536, 0);
    uint64_t valid = 0;
    for (uint16_t value : image.pixels) {
        if (value != 0) {
            ++histogram[value];
            ++valid;
        }
    }
    if (valid == 0) {
        return std::nullopt;
    }
    // Ranks of the two percentiles among the sorted valid values.
    const uint64_t lowRank = (valid - 1) / 100;
    // For example, with 1000 valid samples lowRank is 9 and highRank is 990, so nearest is the
    // 10th smallest value and farthest the 991st. With a single sample both ranks are 0.
    const uint64_t highRank = (valid - 1) - (valid - 1) / 100;
    DepthRange range;
    uint64_t seen = 0;
    bool haveLow = false;
    for (uint32_t value = 1; value < histogram.size(); ++value) {
        seen += histogram[value];
        if (!haveLow && seen > lowRank) {
            range.nearest = static_cast<uint16_t>(value);
            haveLow = true;
        }
        // This can be true in the same pass as the low rank. It is always reached, because seen
        // ends at valid, which is above highRank.
        if (seen > highRank) {
            range.farthest = static_cast<uint16_t>(value);
            break;
        }
    }
    return range;
}

RgbImage colourise(const DepthImage& image, DepthRange range) {
    RgbImage out;
    out.width = image.width;
    out.height = image.height;
    out.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    const auto& map = colourMap();
    // A flat range still has to map to something: everything at or beyond it takes the far colour.
    const int64_t span = std::max<int64_t>(1, int64_t(range.farthest) - range.nearest);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint16_t value = image.at(x, y);
            if (value == 0) {
                continue;  // stays black
            }
            // Values below nearest clamp to the near colour, and values beyond farthest clamp to
            // the far colour.
            const int64_t offset = std::clamp<int64_t>(int64_t(value) - range.nearest, 0, span);
            // Rounded scaling onto 0..1023. With nearest 1000, farthest 3000 and value 2000, the
            // offset is 1000, the span is 2000, and (1000*1023+1000)/2000 gives entry 512.
            put(out, x, y, map[static_cast<size_t>((offset * (kMapSize - 1) + span / 2) / span)]);
        }
    }
    return out;
}

RgbImage sideBySide(const RgbImage& left, const RgbImage& right) {
    RgbImage out;
    out.width = left.width + kPreviewGap + right.width;
    out.height = std::max(left.height, right.height);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The gap, and the area below the shorter image, stay grey.
            put(out, x, y, kGapColour);
        }
    }
    auto paste = [&out](const RgbImage& part, int x0) {
        const size_t rowBytes = static_cast<size_t>(part.width) * 3;
        for (int y = 0; y < part.height; ++y) {
            // Copied row by row because each part is narrower than out.
            std::copy_n(&part.rgb[y * rowBytes], rowBytes, &out.rgb[(static_cast<size_t>(y) * out.width + x0) * 3]);
        }
    };
    paste(left, 0);
    paste(right, left.width + kPreviewGap);
    return out;
}

}  // namespace tqdepth
