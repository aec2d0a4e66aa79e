/*
 * Implements the steps the codec filters take around their codec. Each host call is followed by a
 * hostFailed check; on the first failure the step returns false, and its out-parameters may
 * already be partly written. The frame-size reads and the output hand-off pass the same error
 * slot, so one report reaches the caller.
 */
#include "codec/codec_filter_steps.h"

#include <cstdio>

#include "codec/frame_info_carry.h"
#include "codec/rvl_packet.h"
#include "tequra/frame.h"

namespace codec {

using tqplugin::hostFailed;

bool holdInput(const tq_frame_t* frame, tq_error** error) {
    // Null is refused before any host call, so the error slot is left untouched.
    if (frame == nullptr) {
        return false;
    }
    // The reference added here is the one the caller's tq::Frame wrapper gives back.
    tq_frame_add_ref(frame, error);
    return !hostFailed(error);
}

bool readFrameSize(const tq_frame_t* frame, tq_error** error, uint32_t& width, uint32_t& height) {
    width = tq_video_frame_get_width(frame, error);
    // On failure height is never read and keeps its earlier value.
    if (hostFailed(error)) {
        return false;
    }
    height = tq_video_frame_get_height(frame, error);
    return !hostFailed(error);
}

bool readPacketFrameSize(const tq_frame_t* frame, tq_error** error, uint32_t& width, uint32_t& height) {
    if (!readFrameSize(frame, error, width, height)) {
        return false;
    }
    // Both sides are read before the limit is checked; either side above kMaxSide refuses the
    // frame.
    if (width > packet::kMaxSide || height > packet::kMaxSide) {
        std::printf("Decompression failed! frame size %ux%u cannot come from a packet\n", width, height);
        return false;
    }
    return true;
}

bool readFrameData(const tq_frame_t* frame, tq_error** error, uint8_t*& data, uint32_t& size) {
    data = tq_frame_get_data(frame, error);
    if (hostFailed(error)) {
        return false;
    }
    size = tq_frame_get_data_size(frame, error);
    return !hostFailed(error);
}

bool decodedAsExpected(int decoded, int expected) {
    // Any mismatch fails, a short decode or a long one.
    if (decoded != expected) {
        std::printf("Decompression failed! uncompressedSize=%d, expectedSize=%d\n", decoded, expected);
        return false;
    }
    return true;
}

tq_frame_t* finishOutput(const tq_frame_t* input, tq::Frame& output, tq_error** error) {
    // On failure output keeps ownership, so the caller's wrapper releases the frame.
    if (!carryFrameInfo(input, const_cast<tq_frame_t*>(output.handle()), error)) {
        return nullptr;
    }
    // release() gives up the wrapper's ownership, handing the frame to the caller.
    return const_cast<tq_frame_t*>(output.release());
}

}  // namespace codec
