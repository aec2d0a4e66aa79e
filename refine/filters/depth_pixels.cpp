/*
 * Gives filters direct 16-bit access to depth frame data once its byte count equals width x height
 * x 2. readDepthPixels only checks and points into the input. createBlankDepthOutput runs that
 * check first, makes a new frame from the input, checks the new frame the same way and returns it
 * with src and dst set for a kernel to fill.
 */
#include "refine/filters/depth_pixels.h"

#include "common/errors.h"
#include "common/frame.h"
#include "tequra/frame.h"

namespace refine {

namespace {
constexpr uint64_t kDepthBytesPerPixel = 2;
constexpr const char* kFrameSizeError = "frame data size does not match its resolution";
}  // namespace

bool readDepthPixels(const tqplugin::DepthInput& in, uint32_t width, uint32_t height, const char* filterName,
                     tq_error** error, const uint16_t*& pixels) {
    using namespace tqplugin;
    const uint8_t* data = tq_frame_get_data(in.depth, error);
    if (hostFailed(error)) {
        return false;
    }
    const uint32_t size = tq_frame_get_data_size(in.depth, error);
    if (hostFailed(error)) {
        return false;
    }
    // Counted in 64 bits: 65535 x 65535 x 2 exceeds 32 bits, so such a size never equals the
    // 32-bit count and is refused instead of wrapping.
    const uint64_t needed = uint64_t{width} * height * kDepthBytesPerPixel;
    if (size != needed || (data == nullptr && needed != 0)) {
        reportError(error, kFrameSizeError, kProcessFunction, filterName, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    pixels = reinterpret_cast<const uint16_t*>(data);
    return true;
}

tq_frame_t* createBlankDepthOutput(const tqplugin::DepthInput& in, uint32_t width, uint32_t height,
                                   const char* filterName, tq_error** error, const uint16_t*& src, uint16_t*& dst) {
    using namespace tqplugin;
    if (!readDepthPixels(in, width, height, filterName, error, src)) {
        return nullptr;
    }
    tq_frame_t* output = tq_create_frame_from_other_frame(in.depth, false, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    // owner drops the new frame on every early return below; release hands it to the caller only
    // after its data passed the check.
    tq::Frame owner(output);
    uint8_t* data = tq_frame_get_data(output, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    const uint32_t size = tq_frame_get_data_size(output, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (size != uint64_t{width} * height * kDepthBytesPerPixel || (data == nullptr && size != 0)) {
        reportError(error, kFrameSizeError, kProcessFunction, filterName, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    dst = reinterpret_cast<uint16_t*>(data);
    return const_cast<tq_frame_t*>(owner.release());
}

}  // namespace refine
