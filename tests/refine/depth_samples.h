// Depth images for the spatial kernel tests: synthetic surfaces with noise, runs of holes and values of
// 32768 and above, and the recorded frames beside the checkout when they are there.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tqtest {

struct DepthImage {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};

// A slanted surface around `base` with noise of +-`noise`, steps between surfaces, runs of 1 to 5 holes
// and pixels of 32768 and above.
inline std::vector<uint16_t> syntheticDepth(int width, int height, uint32_t seed, int base = 1500, int noise = 30) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        int holeRun = 0;
        for (int x = 0; x < width; ++x) {
            const uint32_t r = rng();
            const int surface = base + 3 * x + 2 * y + ((x / 11 + y / 7) % 3) * 400;
            int value = surface + static_cast<int>(r % (2 * noise + 1)) - noise;
            if (holeRun > 0) {
                --holeRun;
                value = 0;
            } else if (r % 97 < 9) {
                holeRun = static_cast<int>((r >> 8) % 5);
                value = 0;
            } else if (r % 101 < 3) {
                value = 32768 + static_cast<int>((r >> 12) % 32768);
            }
            px[static_cast<size_t>(y) * width + x] =
                static_cast<uint16_t>(value < 0 ? 0 : (value > 65535 ? 65535 : value));
        }
    }
    return px;
}

// The recorded 16-bit little-endian depth frames (millimetres) shared by the team; empty when absent.
inline std::vector<DepthImage> recordedDepth() {
    struct File {
        const char* name;
        int width, height;
    };
    const File files[] = {{"realsense_424x240_z16le_mm.raw", 424, 240}, {"realsense_848x480_z16le_mm.raw", 848, 480}};
    std::vector<DepthImage> images;
    for (const File& f : files) {
        std::ifstream in(std::string(TQ_DATA_DIR) + "/depth/realsense_d4xx/" + f.name, std::ios::binary);
        if (!in) continue;
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t count = static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
        if (bytes.size() != count * 2) continue;
        DepthImage image{f.width, f.height, std::vector<uint16_t>(count)};
        for (size_t i = 0; i < count; ++i) {
            image.pixels[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace tqtest
