// Quarter turns of the depth image, so that the rules, which look at rows and the image's lower part,
// see a camera mounted on its side the right way up.
#include <algorithm>
#include <cstring>
#include <utility>

#include "refine/engines/fp_engine_internal.h"

int rotateDepthImage(uint16_t* image, uint16_t* scratch, int quarter_turns, int* width, int* height) {
    if (image == nullptr || width == nullptr || height == nullptr || *width < 1 || *height < 1) return -1;
    const int w = *width;
    const int h = *height;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    switch (quarter_turns) {
        case 1:
            if (scratch == nullptr) return -1;
            // (row r, column c) goes to (row c, column h - 1 - r) of an h-wide image.
            for (int r = 0; r < h; ++r) {
                const uint16_t* src = image + static_cast<size_t>(r) * w;
                for (int c = 0; c < w; ++c) scratch[static_cast<size_t>(c) * h + (h - 1 - r)] = src[c];
            }
            break;
        case 2:
            std::reverse(image, image + pixels);
            return 0;
        case 3:
            if (scratch == nullptr) return -1;
            // (row r, column c) goes to (row w - 1 - c, column r).
            for (int r = 0; r < h; ++r) {
                const uint16_t* src = image + static_cast<size_t>(r) * w;
                for (int c = 0; c < w; ++c) scratch[static_cast<size_t>(w - 1 - c) * h + r] = src[c];
            }
            break;
        default:
            return -1;
    }
    std::memcpy(image, scratch, pixels * sizeof(uint16_t));
    std::swap(*width, *height);
    return 0;
}
