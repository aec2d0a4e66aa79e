// Disparity-to-depth lookup tables: one depth value per raw disparity code, built once per set of stream
// parameters so that converting a frame costs one lookup per pixel.
#pragma once

#include <cstdint>

namespace refine {

// Every table holds one entry per 16-bit code, so any pixel value indexes inside it; codes the stream's
// bit size cannot produce stay 0.
constexpr uint32_t kDisparityTableEntries = 65536;

// How a raw code carries its disparity (the stream's pack mode).
constexpr uint8_t kPackModeReversed = 1;  // 200.375 - 2 * code / 2^(bitSize - 8), shifted by the minimum disparity
constexpr uint8_t kPackModeFixed8 = 2;    // code / 2^(bitSize - 8); signed 14-bit on mono streams
constexpr uint8_t kPackModeFixed10 = 3;   // code / 2^(bitSize - 10), stereo only
constexpr uint8_t kPackModeUnsignedFixed8 = 4;  // code / 2^(bitSize - 8), mono only

// What a table is built from: the stream's disparity parameters, the frame's disparity offset and the
// filter's depth range and unit. Depths come out in units of 1 / inverseUnit millimetres.
struct DisparityTableInput {
    double zpd = 0.0;
    float baseline = 0.0f;
    double fx = 0.0;
    uint8_t bitSize = 0;
    float unit = 0.0f;
    float minDisparity = 0.0f;
    uint8_t packMode = 0;
    float dispOffset = 0.0f;
    int32_t invalidDisp = 0;
    float frameDisparityOffset = 0.0f;
    float inverseUnit = 1.0f;
    uint32_t maxDepth = 0;
    uint32_t minDepth = 0;
    // The converted depth must fit the 12 depth bits of Z16 with confidence (stereo rule only).
    bool twelveBitDepth = false;
};

// Stereo rule over pack modes 1, 2 and 3: z = baseline * fx / (disparity + offsets), kept where it lies
// in the depth range. Zero-fills the table first; returns false, leaving it zero, for any other pack mode.
bool fillStereoDisparityTable(uint16_t* table, const DisparityTableInput& in);

// Mono rule over pack modes 1, 2 and 4: z = zpd / (1 + (disparity + dispOffset) * zpd / (baseline * fx)).
// Zero-fills the table first; returns false, leaving it zero, for any other pack mode.
bool fillMonoDisparityTable(uint16_t* table, const DisparityTableInput& in);

// The OpenNI rule: every stream decoded as pack mode 1 with the stereo formula, no 12-bit limit.
void fillOpenNIDisparityTable(uint16_t* table, const DisparityTableInput& in);

}  // namespace refine
