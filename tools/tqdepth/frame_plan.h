// The frames of one run over depth images and where their results go: each frame's source and output
// names, checked before anything is written, and the output directories.
#pragma once

#include "command_line.h"
#include "image_io.h"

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

// One plan per input, or one per synthetic frame without inputs. Every input is probed as kind first,
// so a bad file at the end of a long list cannot leave a half-done output directory behind; two inputs
// that would be written (or previewed) under one name are refused.
std::vector<FramePlan> planFrames(const FrameOptions& frames, SampleKind kind = SampleKind::Depth);

// One plan per raw frame file, written as a PNG named after the file ("frame.raw" -> "frame.png").
// Files that cannot be read, or two that would be written under one name, are refused before anything runs.
std::vector<FramePlan> planRawFrames(const FrameOptions& frames);

// Where previews go: preview/ in the output directory.
std::filesystem::path previewDirectory(const FrameOptions& frames);

// Writing into the directory the inputs come from must never replace an input with its own result.
void refuseOverwritingInputs(const std::vector<FramePlan>& plans, const FrameOptions& frames);

// Says on out that a run without inputs generates the synthetic sequence; nothing when it has inputs.
void announceSyntheticFrames(const FrameOptions& frames, std::ostream& out);

// The plan's input image: the file read as kind, or synthetic frame index of the options' size.
DepthImage loadFrame(const FramePlan& plan, const FrameOptions& frames, int index, SampleKind kind = SampleKind::Depth);

// The frame as failures name it: its input file's name (a raw frame's "frame.raw", not the "frame.png"
// it would have been written as), or the synthetic frame's name.
std::string inputName(const FramePlan& plan);

// "[3/30]": where a frame stands in its sequence, for the end of its line.
std::string progressText(size_t index, size_t count);

// "640x480".
std::string sizeText(int width, int height);

// The input's size, and " -> " the output's when the filters changed it.
std::string sizesText(const DepthImage& input, const DepthImage& output);

}  // namespace tqdepth
