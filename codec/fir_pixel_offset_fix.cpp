/*
 * Keeps the depth of 16-bit non-disparity depth frames and drops its two lowest bits.
 * filter_process checks type, format and pixel type in turn and creates a blank output of the same
 * size. It then writes src >> 2 into every pixel and marks the output as having 14 significant
 * bits.
 */
#include "codec/fir_pixel_offset_fix.h"

#include "codec/depth_words.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "tequra/frame.h"

namespace codec {

namespace {
constexpr const char* kClassName = "FirPixelOffsetFix";
constexpr uint8_t kFixedBits = 14;
}  // namespace

const char* FirPixelOffsetFix::get_filter_config_schema(tq_error**) {
    return nullptr;
}

void FirPixelOffsetFix::update_filter_config(size_t, const char**, tq_error**) {}

void FirPixelOffsetFix::reset_filter(tq_error**) {}

tq_frame_t* FirPixelOffsetFix::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    if (frame == nullptr) {
        return nullptr;
    }
    const TQFrameType type = tq_frame_get_type(frame, error);
    if (hostFailed(error) || type != TQ_FRAME_DEPTH) {
        return nullptr;
    }
    const TQFormat format = tq_frame_get_format(frame, error);
    if (hostFailed(error) || format != TQ_FORMAT_Y16) {
        return nullptr;
    }
    const TQPixelType pixelType = tq_video_frame_get_pixel_type(frame, error);
    // Only the disparity pixel type is refused here; other pixel types go through.
    if (hostFailed(error) || pixelType == TQ_PIXEL_TYPE_DISPARITY) {
        return nullptr;
    }
    DepthInput in;
    in.depth = frame;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readDepthSize(in, error, width, height)) {
        return nullptr;
    }
    // Every output pixel is written, so the output starts zeroed instead of as a copy of the input.
    const uint16_t* src = nullptr;
    uint16_t* dst = nullptr;
    tq::Frame output(createBlankDepthOutput(in, width, height, kClassName, error, src, dst));
    // A null handle means no output was made, and src and dst must not be used.
    if (output.handle() == nullptr) {
        return nullptr;
    }
    // The count is taken in 64 bits. A raw 0xFFFF becomes 0x3FFF, and 4 becomes 1.
    dropPixelOffsetBits(src, dst, uint64_t{width} * height);
    tq_video_frame_set_pixel_available_bit_size(const_cast<tq_frame_t*>(output.handle()), kFixedBits, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    return const_cast<tq_frame_t*>(output.release());
}

}  // namespace codec
