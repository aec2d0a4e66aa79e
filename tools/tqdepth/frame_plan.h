// The frames of one run over depth images and where their results go: each frame's source and output
// names, checked before anything is written, and the output directories.
#pragma once

#include "command_line.h"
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

// One plan per input, or one per synthetic frame without inputs. Every input is probed as kind first,
// so a bad file at the end of a long list cannot leave a half-done output directory behind; two inputs
// that would be written (or previewed) under one name are refused.
std::vector<FramePlan> planFrames(const FrameOptions& frames, SampleKind kind = SampleKind::Depth);

// One plan per raw frame file, written as a PNG named after the file ("frame.raw" -> "frame.png").
// Files that cannot be read, or two that would be written under one name, are refused before anything runs.
std::vector<FramePlan> planRawFrames(const FrameOptions& frames);

// Writing into the directory the inputs come from must never replace an input with its own result.
void refuseOverwritingInputs(const std::vector<FramePlan>& plans, const FrameOptions& frames);

// Creates the output directory, and its preview directory when previews are asked for, with their
// parents; a std::runtime_error when one cannot be made a directory.
void makeOutputDirectories(const FrameOptions& frames);

// Says on out that a run without inputs generates the synthetic sequence; nothing when it has inputs.
void announceSyntheticFrames(const FrameOptions& frames, std::ostream& out);

// The plan's input image: the file read as kind, or synthetic frame index of the options' size.
DepthImage loadFrame(const FramePlan& plan, const FrameOptions& frames, int index, SampleKind kind = SampleKind::Depth);

// Writes output under the plan's name and format and, when previews are asked for, input and output
// side by side in range under its preview name.
void writeResult(const FramePlan& plan, const FrameOptions& frames, const DepthImage& input, const DepthImage& output,
                 DepthRange range);

// Tells on out where the outputs (and previews) went.
void announceOutputs(const FrameOptions& frames, std::ostream& out);

// The colour range of the previews of a whole run, chosen from its first frame and announced on out.
DepthRange choosePreviewRange(const DepthImage& first, const std::string& name, std::ostream& out);

// "640x480".
std::string sizeText(int width, int height);

// The input's size, and " -> " the output's when the filters changed it.
std::string sizesText(const DepthImage& input, const DepthImage& output);

}  // namespace tqdepth
