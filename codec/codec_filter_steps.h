// The steps the codec filters (CompressionFilter, DecompressionFilter, LarchDecompress) take around their
// codec: holding the input, reading its geometry and bytes through the host, building the codec under a
// guard, and handing the output back with the input's frame information. Each host call is checked; a
// false result follows a host-error report unless said otherwise.
#pragma once

#include <cstdint>
#include <exception>
#include <new>

#include "common/errors.h"
#include "common/frame.h"
#include "tequra/types.h"

namespace codec {

// Takes the reference the caller's tq::Frame wrapper of the input gives back. False for a null frame
// (no error) or after a host-error report.
bool holdInput(const tq_frame_t* frame, tq_error** error);

// The frame's width and height.
bool readFrameSize(const tq_frame_t* frame, tq_error** error, uint32_t& width, uint32_t& height);

// The frame's width and height for a decoder, whose packets record sides of 16 bits: a larger frame is
// refused with a line on standard output and no error.
bool readPacketFrameSize(const tq_frame_t* frame, tq_error** error, uint32_t& width, uint32_t& height);

// Where the frame's bytes lie and how many there are.
bool readFrameData(const tq_frame_t* frame, tq_error** error, uint8_t*& data, uint32_t& size);

// False, with a line on standard output, when a decoder produced another number of bytes than the frame
// holds: such a frame would be partly stale.
bool decodedAsExpected(int decoded, int expected);

// Runs a step that may throw (building a codec allocates, and an unknown mode is an out-of-range lookup);
// an exception becomes the filter's error, naming filterName, and the step reports false.
template <class Step>
bool guardedStep(const char* filterName, tq_error** error, Step&& step) {
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        tqplugin::reportError(error, "out of memory", tqplugin::kProcessFunction, filterName, TQ_EXCEPTION_TYPE_MEMORY);
    } catch (const std::exception& e) {
        tqplugin::reportError(error, e.what(), tqplugin::kProcessFunction, filterName, TQ_EXCEPTION_TYPE_STD_EXCEPTION);
    }
    return false;
}

// Hands the output back once it carries the input's frame information; null (the output released)
// after a host-error report.
tq_frame_t* finishOutput(const tq_frame_t* input, tq::Frame& output, tq_error** error);

}  // namespace codec
