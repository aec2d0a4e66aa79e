// The frames a command runs over, made as its input options say: depth images (or the synthetic
// sequence) as plain depth frames, disparity images as raw disparity frames of a disparity-based stream,
// or raw device frame files as frames of their format. `run` and `chain` read their inputs through this.
#pragma once

#include "depth_frames.h"
#include "frame_plan.h"
#include "input_options.h"

#include <cstddef>
#include <vector>

namespace tqdepth {

class InputFrames {
public:
    // Plans every frame and refuses, before anything is written, inputs that cannot be read, raw files
    // whose size is not what their format and size need, and results that would replace an input.
    InputFrames(const FrameOptions& frames, const InputOptions& input);

    const std::vector<FramePlan>& plans() const { return plans_; }

    struct Frame {
        FramePtr frame;
        // The input image; for a raw frame that is not plain depth values only its size, as its data is not
        // an image.
        DepthImage image;
    };

    // The frame of plans()[index].
    Frame load(size_t index);

private:
    const FrameOptions& frames_;
    const InputOptions& input_;
    std::vector<FramePlan> plans_;
    DepthFrameMaker maker_;
};

}  // namespace tqdepth
