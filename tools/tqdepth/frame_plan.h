// The frames of one run over depth images and where their results go: each frame's source and output
// names, checked before anything is written, and the output directories.
#pragma once

#include "image_io.h"
#include "preview.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tqdepth {

struct FramePlan {
    std::string source;  // input path; empty for a synthetic frame
    std::string name;    // output file name: the input's, or synth_0000.png...
    std::string previewName;
    ImageFormat format = ImageFormat::Png;
};

// One plan per input, or syntheticFrames plans without inputs. Every input is probed first, so a bad
// file at the end of a long list cannot leave a half-done output directory behind; two inputs that would
// be written (or previewed) under one name are refused.
std::vector<FramePlan> planFrames(const std::vector<std::string>& inputs, int syntheticFrames, bool preview);

// Writing into the directory the inputs come from must never replace an input with its own result.
void refuseOverwritingInputs(const std::vector<FramePlan>& plans, const std::string& outputDir, bool preview);

// Creates dir and its parents; a std::runtime_error when it cannot be made a directory.
void makeDirectory(const std::filesystem::path& dir);

// The plan's input image: the file, or synthetic frame index of width x height.
DepthImage loadFrame(const FramePlan& plan, int width, int height, int index);

// The colour range of the previews of a whole run, chosen from its first frame and announced on out.
DepthRange choosePreviewRange(const DepthImage& first, const std::string& name, std::ostream& out);

// "640x480".
std::string sizeText(int width, int height);

}  // namespace tqdepth
