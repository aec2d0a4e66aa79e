// The standard way a depth filter takes its input and hands back its output: a depth frame is used as
// is, a frameset gives up its depth frame, and the output goes back in the shape the input came in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/frame.h"
#include "common/plugin_namespace.h"
#include "tequra/types.h"

TQ_PLUGIN_BEGIN(tqplugin)

constexpr const char* kFrameTypeError = "invalid frame type error";
constexpr const char* kFrameTypeArg = "frameType";

// The depth frame a filter works on. When it came out of a frameset, `holder` owns the reference taken
// from the frameset for as long as the operation runs.
struct DepthInput {
    const tq_frame_t* depth = nullptr;
    bool fromFrameset = false;
    TQFrameType inputType = TQ_FRAME_DEPTH;
    std::unique_ptr<tq::Frame> holder;
};

// Resolves the depth frame of a depth frame or frameset. Returns false when the operation must end with
// no frame: null input (no error), a host failure (reported), or any other frame type, or a frameset
// without depth ("invalid frame type error").
bool takeDepthFrame(const tq_frame_t* frame, tq_error** error, DepthInput& in);

// Width and height of the depth frame; false after a host-error report.
bool readDepthSize(const DepthInput& in, tq_error** error, uint32_t& width, uint32_t& height);

// Every frame whose pixels a filter touches must hold exactly width x height 16-bit values, so that no
// kernel reads or writes past a buffer. The functions below refuse any other frame with the error "frame
// data size does not match its resolution", naming the filter.

// The depth frame's pixels, read where they lie. False after an error.
bool readDepthPixels(const DepthInput& in, uint32_t width, uint32_t height, const char* filterName, tq_error** error,
                     const uint16_t*& pixels);

// A copy of the depth frame whose 16-bit pixels the filter may change in place. Returns null after an
// error; `pixels` points into the returned frame.
tq_frame_t* copyDepthForKernel(const DepthInput& in, uint32_t width, uint32_t height, const char* filterName,
                               tq_error** error, uint16_t*& pixels);

// For filters that write every output pixel themselves: a new frame like the depth frame (same
// information and profile) whose data starts zeroed, so a frame is never copied only to be overwritten.
// The input's pixels are checked as readDepthPixels does. Null after an error; `src` points into the
// input, `dst` into the new frame.
tq_frame_t* createBlankDepthOutput(const DepthInput& in, uint32_t width, uint32_t height, const char* filterName,
                                   tq_error** error, const uint16_t*& src, uint16_t*& dst);

// For filters whose output has another size than their input: a new frame of `bytes` zeroed bytes and
// the input's frame type, carrying the depth frame's information (format, pixel type, value scale,
// metadata, stream profile). Null after a host-error report; `data` points into the new frame.
tq_frame_t* createResizedDepthOutput(const DepthInput& in, TQFormat format, uint32_t bytes, tq_error** error,
                                     uint8_t*& data);

// Gives the output its own copy of the depth frame's stream profile, sized width x height; `adjust`, when
// given, changes the copy further before it is attached. The depth frame's profile is never changed.
// False after a host-error report.
using ProfileAdjust = std::function<bool(tq_stream_profile_t* profile, tq_error** error)>;
bool attachSizedProfile(const tq_frame_t* depth, tq_frame_t* output, uint32_t width, uint32_t height,
                        tq_error** error, const ProfileAdjust& adjust = nullptr);

// A copy of the input as received (a whole frameset when one came in), for a frame the filter passes on
// without work. Null after a host-error report.
tq_frame_t* passOnCopy(const tq_frame_t* input, tq_error** error);

// Hands the output back: as is for a depth frame input, inside a new frameset (like the input, with the
// output in place of its depth frame) for a frameset input. Takes over `output` on every path.
tq_frame_t* finishDepthOutput(const tq_frame_t* input, const DepthInput& in, tq_frame_t* output, tq_error** error);

// Releases a frame the filter made and will not hand back.
void dropFrame(const tq_frame_t* frame);

TQ_PLUGIN_END
