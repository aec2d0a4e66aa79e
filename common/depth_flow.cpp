/*
 * Implements the depth-filter plumbing on the host frame API. takeDepthFrame fills a DepthInput,
 * and the other helpers check pixel buffers against the resolution, create outputs copied, blank
 * or resized from the depth frame, and attach a resized stream profile. finishDepthOutput wraps
 * the result back into a frameset when one came in. Host calls are checked with hostFailed, and a
 * helper returns false or null at the first failure, leaving the error for the caller.
 */
#include "common/depth_flow.h"

#include "common/errors.h"
#include "common/stream_profile_owner.h"
#include "tequra/error.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

TQ_PLUGIN_BEGIN(tqplugin)

namespace {
constexpr uint64_t kDepthBytesPerPixel = 2;
constexpr const char* kFrameSizeError = "frame data size does not match its resolution";

// The frame's data as width x height 16-bit values; any other size is refused. False after an error.
bool pixelsOf(const tq_frame_t* frame, uint32_t width, uint32_t height, const char* filterName, tq_error** error,
              uint16_t*& pixels) {
    uint8_t* data = tq_frame_get_data(frame, error);
    if (hostFailed(error)) {
        return false;
    }
    const uint32_t size = tq_frame_get_data_size(frame, error);
    if (hostFailed(error)) {
        return false;
    }
    // The byte count is computed in 64 bits, so it is compared with the 32-bit size without first
    // being cut to 32 bits. A null data pointer passes only for an empty frame.
    const uint64_t needed = uint64_t{width} * height * kDepthBytesPerPixel;
    if (size != needed || (data == nullptr && needed != 0)) {
        reportError(error, kFrameSizeError, kProcessFunction, filterName, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    pixels = reinterpret_cast<uint16_t*>(data);
    return true;
}

// A new frame like the depth frame with a copy of its data, or zeroed data, checked as pixelsOf does.
// Null after an error; `pixels` points into the new frame.
tq_frame_t* createDepthOutput(const DepthInput& in, bool copyData, uint32_t width, uint32_t height,
                              const char* filterName, tq_error** error, uint16_t*& pixels) {
    tq_frame_t* output = tq_create_frame_from_other_frame(in.depth, copyData, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    // owner holds the new frame while it is checked, and release() passes it to the caller only
    // after the check holds.
    tq::Frame owner(output);
    if (!pixelsOf(output, width, height, filterName, error, pixels)) {
        return nullptr;
    }
    return const_cast<tq_frame_t*>(owner.release());
}

}  // namespace

bool takeDepthFrame(const tq_frame_t* frame, tq_error** error, DepthInput& in) {
    if (frame == nullptr) {
        return false;
    }
    const TQFrameType type = tq_frame_get_type(frame, error);
    if (hostFailed(error)) {
        return false;
    }
    // The type is kept before branching, so createResizedDepthOutput can give a new frame the type
    // the input came as.
    in.inputType = type;
    if (type == TQ_FRAME_DEPTH) {
        in.depth = frame;
        return true;
    }
    if (type == TQ_FRAME_SET) {
        const tq_frame_t* depth = tq_frameset_get_depth_frame(frame, error);
        if (hostFailed(error)) {
            return false;
        }
        if (depth != nullptr) {
            // holder keeps the reference the frameset returned for as long as the DepthInput
            // lives. A frameset whose depth is null falls through to the frame-type error below.
            in.holder = std::make_unique<tq::Frame>(depth);
            in.depth = depth;
            in.fromFrameset = true;
            return true;
        }
    }
    reportError(error, kFrameTypeError, kProcessFunction, kFrameTypeArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
    return false;
}

bool readDepthSize(const DepthInput& in, tq_error** error, uint32_t& width, uint32_t& height) {
    width = tq_video_frame_get_width(in.depth, error);
    if (hostFailed(error)) {
        return false;
    }
    height = tq_video_frame_get_height(in.depth, error);
    return !hostFailed(error);
}

tq_frame_t* copyDepthForKernel(const DepthInput& in, uint32_t width, uint32_t height, const char* filterName,
                               tq_error** error, uint16_t*& pixels) {
    return createDepthOutput(in, true, width, height, filterName, error, pixels);
}

bool readDepthPixels(const DepthInput& in, uint32_t width, uint32_t height, const char* filterName, tq_error** error,
                     const uint16_t*& pixels) {
    uint16_t* data = nullptr;
    if (!pixelsOf(in.depth, width, height, filterName, error, data)) {
        return false;
    }
    pixels = data;
    return true;
}

tq_frame_t* createBlankDepthOutput(const DepthInput& in, uint32_t width, uint32_t height, const char* filterName,
                                   tq_error** error, const uint16_t*& src, uint16_t*& dst) {
    // The input is checked before any frame is made, so a bad input costs no allocation.
    if (!readDepthPixels(in, width, height, filterName, error, src)) {
        return nullptr;
    }
    return createDepthOutput(in, false, width, height, filterName, error, dst);
}

tq_frame_t* createResizedDepthOutput(const DepthInput& in, TQFormat format, uint32_t bytes, tq_error** error,
                                     uint8_t*& data) {
    tq::Frame output(tq_create_frame(in.inputType, format, bytes, error));
    if (hostFailed(error)) {
        return nullptr;
    }
    tq_frame_t* out = const_cast<tq_frame_t*>(output.handle());
    // The information is copied from the depth frame, even when the input was a frameset.
    tq_frame_copy_info(in.depth, out, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    data = tq_frame_get_data(out, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    return const_cast<tq_frame_t*>(output.release());
}

bool attachSizedProfile(const tq_frame_t* depth, tq_frame_t* output, uint32_t width, uint32_t height,
                        tq_error** error, const ProfileAdjust& adjust) {
    tq::StreamProfileOwner copy;
    {
        const tq::StreamProfileOwner source(tq_frame_get_stream_profile(depth, error));
        if (hostFailed(error)) {
            return false;
        }
        copy.reset(tq_create_stream_profile_from_other_stream_profile(source.get(), error));
        if (hostFailed(error)) {
            return false;
        }
    }
    // adjust runs before the size is set, so width and height always end as given here, whatever
    // adjust changes.
    if (adjust && !adjust(copy.get(), error)) {
        return false;
    }
    tq_video_stream_profile_set_width(copy.get(), width, error);
    if (hostFailed(error)) {
        return false;
    }
    tq_video_stream_profile_set_height(copy.get(), height, error);
    if (hostFailed(error)) {
        return false;
    }
    tq_frame_set_stream_profile(output, copy.get(), error);
    return !hostFailed(error);
}

tq_frame_t* passOnCopy(const tq_frame_t* input, tq_error** error) {
    tq_frame_t* copy = tq_create_frame_from_other_frame(input, true, error);
    return hostFailed(error) ? nullptr : copy;
}

tq_frame_t* finishDepthOutput(const tq_frame_t* input, const DepthInput& in, tq_frame_t* output, tq_error** error) {
    if (!in.fromFrameset) {
        return output;
    }
    // owner is never released here, so it keeps output on every path, after the push as well as on
    // failure.
    tq::Frame owner(output);
    // The frameset is made from the input with copyData false, and the output is pushed into it
    // afterwards.
    tq_frame_t* frameset = tq_create_frame_from_other_frame(input, false, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    tq_frameset_push_frame(frameset, output, error);
    if (hostFailed(error)) {
        dropFrame(frameset);
        return nullptr;
    }
    return frameset;
}

void dropFrame(const tq_frame_t* frame) {
    if (frame != nullptr) {
        // A local error collects any delete failure and is freed at once, so dropping a frame
        // never reports to the caller.
        tq_error* error = nullptr;
        tq_delete_frame(frame, &error);
        tq_delete_error(error);
    }
}

TQ_PLUGIN_END
