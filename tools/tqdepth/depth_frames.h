// Depth images to host frames and back. Frames go in as the host's plain depth frames: type depth,
// format Y16, one millimetre per unit, with a depth stream profile of the image's size; or, for a
// disparity stream, as raw disparity frames of a disparity-based profile.
#pragma once

#include "disparity_stream.h"
#include "host_handles.h"
#include "image_io.h"

#include <cstdint>
#include <vector>

namespace tqdepth {

class DepthFrameMaker {
public:
    DepthFrameMaker() = default;
    // Frames of the given disparity stream when it is enabled; plain depth frames carry valueScale,
    // the millimetres one value stands for.
    explicit DepthFrameMaker(const DisparityStream& disparity, float valueScale = 1.0f)
        : disparity_(disparity), valueScale_(valueScale) {}

    // A new frame holding a copy of the image. The stream profile is made once per frame size and
    // shared by the frames of that size, as a camera stream would.
    FramePtr make(const DepthImage& image, uint64_t index);

private:
    DisparityStream disparity_;
    float valueScale_ = 1.0f;
    ProfilePtr profile_;
    int width_ = 0;
    int height_ = 0;
};

// A raw device frame: type depth, the given host format and size, with data as the camera delivered it
// (which need not be width x height values). Plain depth facts: no disparity parameters, one millimetre
// per unit unless valueScale says otherwise.
FramePtr makeRawFrame(int format, int width, int height, const std::vector<uint8_t>& data, uint64_t index,
                      float valueScale = 1.0f);

// The depth image inside a filter's output: the frame itself or the depth frame of a frameset. An
// output that is not 16-bit depth, or whose buffer does not match its size, is refused with a
// std::runtime_error saying why. valueScale, when given, receives the millimetres one value stands for
// (1 when the frame does not say).
DepthImage depthImageOf(const tq_frame_t* output, double* valueScale = nullptr);

}  // namespace tqdepth
