// Speckle removal written from its rules: regions found by breadth-first search on a grid of nodes (every
// pixel, or the anchors at odd x and odd y), judged by size once all are found, then removed (and, on
// anchors, each 2 x 2 block judged by its anchor); plus the resolution switch that picks grid and limit.
#pragma once

#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

namespace tqref {

// The defaults of librefine's size limits.
constexpr int kSpeckleDefault1280 = 1920;
constexpr int kSpeckleDefault640 = 480;
constexpr int kSpeckleDefault320 = 120;
constexpr int kSpeckleDefault160 = 30;

struct SpeckleRules {
    uint32_t maxDiff = 16;
    std::vector<uint16_t> lut;  // empty: maxDiff is the step
    uint8_t lutShift = 0;
    uint32_t invalid = 0;
};

// The largest step from a pixel of value p to a neighbour of its region.
inline uint32_t speckleStep(const SpeckleRules& rules, uint16_t p) {
    if (rules.lut.empty()) return rules.maxDiff;
    uint32_t band = rules.lutShift < 16 ? (static_cast<uint32_t>(p) >> rules.lutShift) % 256 : 0;
    if (band > rules.lut.size() - 1) band = static_cast<uint32_t>(rules.lut.size() - 1);
    return rules.lut[band];
}

// Regions of a nodesX x nodesY grid whose node (nx, ny) holds value(nx, ny): each unlabelled valid node,
// in raster order, starts a region that takes every node reachable through unlabelled valid neighbours
// within the step of the node they are reached from. Returns the region of each node (-1: none) and fills
// the size and first node of each region.
template <class Value>
std::vector<int> speckleRegions(int nodesX, int nodesY, Value value, const SpeckleRules& rules, std::vector<int>& sizes,
                                std::vector<std::pair<int, int>>& seeds) {
    std::vector<int> region(static_cast<size_t>(nodesX) * nodesY, -1);
    const auto at = [&](int x, int y) -> int& { return region[static_cast<size_t>(y) * nodesX + x]; };
    for (int sy = 0; sy < nodesY; ++sy) {
        for (int sx = 0; sx < nodesX; ++sx) {
            if (at(sx, sy) >= 0 || value(sx, sy) == rules.invalid) continue;
            const int id = static_cast<int>(sizes.size());
            sizes.push_back(0);
            seeds.push_back({sx, sy});
            std::queue<std::pair<int, int>> open;
            open.push({sx, sy});
            at(sx, sy) = id;
            while (!open.empty()) {
                const auto [x, y] = open.front();
                open.pop();
                ++sizes[id];
                const uint16_t p = value(x, y);
                const int dx[] = {1, -1, 0, 0};
                const int dy[] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + dx[k];
                    const int ny = y + dy[k];
                    if (nx < 0 || ny < 0 || nx >= nodesX || ny >= nodesY || at(nx, ny) >= 0) continue;
                    const uint16_t q = value(nx, ny);
                    const uint32_t diff = q > p ? q - p : p - q;
                    if (q == rules.invalid || diff > speckleStep(rules, p)) continue;
                    at(nx, ny) = id;
                    open.push({nx, ny});
                }
            }
        }
    }
    return region;
}

// Full-resolution search: every region of n pixels with n <= limit(x, y) of its first pixel is set to
// the invalid value (as 16 bits).
template <class Limit>
void speckleFull(std::vector<uint16_t>& img, int width, int height, const SpeckleRules& rules, Limit limit) {
    std::vector<int> sizes;
    std::vector<std::pair<int, int>> seeds;
    const auto value = [&](int x, int y) { return img[static_cast<size_t>(y) * width + x]; };
    const std::vector<int> region = speckleRegions(width, height, value, rules, sizes, seeds);
    for (size_t i = 0; i < img.size(); ++i) {
        const int id = region[i];
        if (id >= 0 && sizes[id] <= limit(seeds[id].first, seeds[id].second))
            img[i] = static_cast<uint16_t>(rules.invalid);
    }
}

// Anchor search: regions over the anchors (2ax + 1, 2ay + 1), limit(x, y) of the first anchor's pixel;
// each block (2ax..2ax + 1, 2ay..2ay + 1) of an invalid or removed anchor becomes invalid, and in a kept
// block the three other pixels that differ from the anchor by more than its step take its value.
template <class Limit>
void specklePyramid(std::vector<uint16_t>& img, int width, int height, const SpeckleRules& rules, Limit limit) {
    const int anchorsX = width / 2;
    const int anchorsY = height / 2;
    const auto pixel = [&](int x, int y) -> uint16_t& { return img[static_cast<size_t>(y) * width + x]; };
    const auto value = [&](int ax, int ay) { return pixel(2 * ax + 1, 2 * ay + 1); };
    std::vector<int> sizes;
    std::vector<std::pair<int, int>> seeds;
    const std::vector<int> region = speckleRegions(anchorsX, anchorsY, value, rules, sizes, seeds);
    for (int ay = 0; ay < anchorsY; ++ay) {
        for (int ax = 0; ax < anchorsX; ++ax) {
            const int x = 2 * ax + 1;
            const int y = 2 * ay + 1;
            const uint16_t anchor = pixel(x, y);
            const int id = region[static_cast<size_t>(ay) * anchorsX + ax];
            const bool removed = id < 0 || sizes[id] <= limit(2 * seeds[id].first + 1, 2 * seeds[id].second + 1);
            const std::pair<int, int> others[] = {{x - 1, y}, {x, y - 1}, {x - 1, y - 1}};
            if (removed) {
                pixel(x, y) = static_cast<uint16_t>(rules.invalid);
                for (const auto& [ox, oy] : others) pixel(ox, oy) = static_cast<uint16_t>(rules.invalid);
                continue;
            }
            for (const auto& [ox, oy] : others) {
                const uint16_t v = pixel(ox, oy);
                const uint32_t diff = v > anchor ? v - anchor : anchor - v;
                if (diff > speckleStep(rules, anchor)) pixel(ox, oy) = anchor;
            }
        }
    }
}

// What depth_api_softfilter does, by its resolution switch. cells: gridX x gridY limits, or empty for
// single-limit mode.
inline void softfilter(std::vector<uint16_t>& img, int width, int height, const SpeckleRules& rules, int maxSize,
                       const std::vector<uint16_t>& cells, int gridX, int gridY) {
    const auto side = [&](int n) { return width == n || height == n; };
    if (cells.empty()) {
        int defaultLimit = -1;
        if (side(1280))
            defaultLimit = kSpeckleDefault1280;
        else if (side(640))
            defaultLimit = kSpeckleDefault640;
        else if (side(320))
            defaultLimit = kSpeckleDefault320;
        else if (side(160))
            defaultLimit = kSpeckleDefault160;
        else if (width == 424 || height == 266)
            defaultLimit = kSpeckleDefault640 / 4;
        if (defaultLimit >= 0) {
            const int anchors = maxSize < 4 ? defaultLimit : maxSize / 4;
            specklePyramid(img, width, height, rules, [&](int, int) { return anchors; });
        } else {
            const int pixels = maxSize > 0 ? maxSize : kSpeckleDefault640;
            speckleFull(img, width, height, rules, [&](int, int) { return pixels; });
        }
        return;
    }
    const auto cellLimit = [&](int x, int y) {
        const int row = y / (height / gridY) < gridY ? y / (height / gridY) : gridY - 1;
        const int column = x / (width / gridX) < gridX ? x / (width / gridX) : gridX - 1;
        return static_cast<int>(cells[static_cast<size_t>(row) * gridX + column]);
    };
    if (side(1280) || side(640)) {
        specklePyramid(img, width, height, rules, cellLimit);
    } else {
        speckleFull(img, width, height, rules, cellLimit);
    }
}

}  // namespace tqref
