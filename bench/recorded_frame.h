// The recorded 640x480 depth frame the speckle and false-positive benchmarks run on (millimetres;
// synthetic depth when the recording or libpng is absent), and that frame at other sizes.
#pragma once

#include <cstdint>
#include <vector>

namespace tqbench {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};

const Frame& recordedFrame();
// The recorded frame at width x height, nearest neighbour.
Frame frameOf(int width, int height);

}  // namespace tqbench
