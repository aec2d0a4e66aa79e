// The facts of a depth or disparity frame that the spatial and speckle filters derive their working
// parameters from, and the per-depth-band table of the largest step between neighbours that still counts
// as one smooth surface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tequra/types.h"

namespace refine {

struct FrameInfoInner {
    uint64_t width = 0;
    uint64_t height = 0;
    double depth_unit = 1.0;        // length of one depth count, as the host reports the frame's value scale
    int32_t pixel_type = -1;        // -1 unknown, 0 depth of a disparity-based stream, 2 disparity, 4 plain depth
    float bxf = 0.0f;               // baseline x focal length of the stream
    uint8_t fraction_bit_size = 6;  // fractional bits of a disparity value

    // Every field equal; floating fields compared exactly.
    bool sameAs(const FrameInfoInner& other) const;
};

constexpr int32_t kPixelTypeUnknown = -1;
constexpr int32_t kPixelTypeDisparityDepth = 0;
constexpr int32_t kPixelTypeDisparity = 2;
constexpr int32_t kPixelTypeDepth = 4;

constexpr size_t kDepthBands = 7;
// The fractional bits of the disparity steps users configure.
constexpr uint8_t kAnchorFractionBitSize = 8;

// Reads the facts of `depth` into `info`: pixel type, width and height always; for every pixel type but
// 4 also bxf, depth_unit and fraction_bit_size from the stream's disparity parameters and the frame
// (for pixel type 4 those keep the values `info` holds). The stream profile is released on every path.
// False after a host-error report.
bool readFrameInfo(const tq_frame_t* depth, tq_error** error, FrameInfoInner& info);

// A disparity step configured with kAnchorFractionBitSize fractional bits, in units of
// `fractionBitSize` fractional bits: trunc(dispDiff * 2^fractionBitSize / 2^8), held at 65535.
uint16_t scaleDisparityStep(uint16_t dispDiff, uint8_t fractionBitSize);

// Builds the band table for `pixelType` from the facts in `info` and the disparity step `dispDiff`
// (in the frame's own fixed-point units). Pixel type 4: shift 9, entry k = dispDiff * (k + 1). Pixel
// type 0: the depth step that a disparity step of dispDiff makes at the depth of each band, shift from
// the depth unit. Other types: all entries 0, shift unchanged. Entries are held at 0..65535. Returns 0,
// or 1 (nothing changed) when pixel type 0 comes with a depth unit or bxf not above 0.
int updateDepthDiffLut(int32_t pixelType, const FrameInfoInner& info, uint16_t dispDiff, uint16_t (&lut)[kDepthBands],
                       uint8_t& shift);

// Refuses a size of 0 with "invalid params" (function "updateConfig"): no working parameters are derived
// for an empty frame. False after that error.
bool checkFrameSize(const FrameInfoInner& info, tq_error** error);

// What the Moderate and Advanced spatial filters derive from the facts of a new frame, in order: refuses
// a size of 0, an unknown pixel type and (but for disparity) a depth unit not above 0 with "invalid
// params" (function "updateConfig"); rescales dispDiff from kAnchorFractionBitSize fractional bits to
// the frame's, but for plain depth; builds the band table, refusing a failed build with "update depth diff
// lut error". False after an error.
bool deriveDepthThresholds(const FrameInfoInner& info, uint16_t& dispDiff, uint16_t (&lut)[kDepthBands], uint8_t& shift,
                           tq_error** error);

}  // namespace refine
