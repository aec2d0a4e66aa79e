// Builders of disparity-based frames for the tests that drive the disparity filters through the host:
// a stream profile carrying disparity parameters, and frames of it with pixel facts and metadata.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace tqtest {

// Stereo parameters of a dual camera: unit 1, no offsets, no invalid disparity.
inline TQDisparityParam stereoParam(float baseline, double fx, uint8_t bitSize, uint8_t packMode) {
    TQDisparityParam p{};
    p.baseline = baseline;
    p.fx = fx;
    p.bitSize = bitSize;
    p.unit = 1.0f;
    p.packMode = packMode;
    p.isDualCamera = 1;
    return p;
}

struct DisparityFrameFacts {
    TQDisparityParam param{};
    uint32_t width = 1;
    uint32_t height = 1;
    TQFormat format = TQ_FORMAT_Y16;
    // The frame's available bit size; the profile's bitSize when not given.
    std::optional<uint8_t> bitSize;
    TQPixelType pixelType = TQ_PIXEL_TYPE_DISPARITY;
    std::optional<int64_t> searchOffset;
    float valueScale = 1.0f;
    std::optional<TQCameraIntrinsic> intrinsic;
};

// A frame of the disparity-based profile the facts describe holding the given pixels (width x height of them).
inline FramePtr makeDisparityFrame(const DisparityFrameFacts& facts, const std::vector<uint16_t>& pixels) {
    ErrorSlot error;
    ProfilePtr profile(tq_create_disparity_based_stream_profile(TQ_FRAME_DEPTH, facts.format, facts.width, facts.height,
                                                                30, facts.param, &error));
    if (error) return nullptr;
    if (facts.intrinsic) tq_video_stream_profile_set_intrinsic(profile.get(), *facts.intrinsic, &error);
    FramePtr frame(tq_create_frame_from_stream_profile(profile.get(), &error));
    if (error) return nullptr;
    tq_video_frame_set_pixel_type(frame.get(), facts.pixelType, &error);
    tq_video_frame_set_pixel_available_bit_size(frame.get(), facts.bitSize.value_or(facts.param.bitSize), &error);
    tq_depth_frame_set_value_scale(frame.get(), facts.valueScale, &error);
    if (facts.searchOffset) {
        tq_frame_set_metadata_value(frame.get(), TQ_FRAME_METADATA_TYPE_DISPARITY_SEARCH_OFFSET, *facts.searchOffset,
                                    &error);
    }
    uint8_t* data = tq_frame_get_data(frame.get(), &error);
    const uint32_t size = tq_frame_get_data_size(frame.get(), &error);
    if (error || data == nullptr || size != pixels.size() * sizeof(uint16_t)) return nullptr;
    std::memcpy(data, pixels.data(), size);
    return frame;
}

// Every 16-bit code once, as a 256 x 256 frame.
inline std::vector<uint16_t> everyCode() {
    std::vector<uint16_t> codes(65536);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint16_t>(i);
    return codes;
}

inline TQPixelType pixelTypeOf(const tq_frame_t* frame) {
    ErrorSlot error;
    return tq_video_frame_get_pixel_type(frame, &error);
}

inline int bitSizeOf(const tq_frame_t* frame) {
    ErrorSlot error;
    return tq_video_frame_get_pixel_available_bit_size(frame, &error);
}

inline float valueScaleOf(const tq_frame_t* frame) {
    ErrorSlot error;
    return tq_depth_frame_get_value_scale(frame, &error);
}

}  // namespace tqtest
