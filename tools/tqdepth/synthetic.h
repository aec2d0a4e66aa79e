// A synthetic depth sequence for trying filters without a camera: a room (tilted floor, back wall, side
// wall) with two boxes and a ball, one box and the ball moving slowly, seen by a stereo-like sensor
// with depth-dependent noise, projector shadows beside object edges, dropouts and speckles.
//
// Every frame is a pure function of its size and index, computed with integer arithmetic and IEEE
// basic operations only, so the sequence is the same bit for bit on every run, compiler and machine.
#pragma once

#include "image_io.h"

#include <string>

namespace tqdepth {

constexpr int kSyntheticFrames = 30;
constexpr int kSyntheticWidth = 640;
constexpr int kSyntheticHeight = 480;

DepthImage syntheticFrame(int width, int height, int index);

// "synth_0000.png", "synth_0001.png", ...
std::string syntheticFrameName(int index);

}  // namespace tqdepth
