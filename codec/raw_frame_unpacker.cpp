#include "codec/raw_frame_unpacker.h"

#include <cstdio>

#include "codec/frame_info_carry.h"
#include "codec/run_length.h"
#include "common/errors.h"
#include "common/frame.h"
#include "common/stream_profile_owner.h"
#include "tequra/error.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace codec {

namespace {

using tqplugin::hostFailed;
using tqplugin::kProcessFunction;
using tqplugin::reportError;

constexpr const char* kFramesetError = "Error:the frame is a frameset";
constexpr const char* kFrameArg = "frame";
constexpr const char* kCreateFrameLine = "FormatConverter: create new frame error! ";
constexpr const char* kCreateFrameError = "create new frame error";
constexpr const char* kUnsupportedError = "unsupported frame data format error";
constexpr const char* kFormatArg = "tqformat";
constexpr const char* kUnpackError = "Frame unpack failed";
constexpr const char* kUnpackArg = "unpack";
constexpr const char* kShortDataError = "frame data size is smaller than its resolution and format need";
constexpr uint64_t kWordBytes = 2;

// The raw frame's facts; false after a host-error report.
bool readRawFrame(const tq_frame_t* frame, bool readsDepthFacts, tq_error** error, RawFrame& in) {
    in.data = tq_frame_get_data(frame, error);
    if (hostFailed(error)) return false;
    in.format = tq_frame_get_format(frame, error);
    if (hostFailed(error)) return false;
    in.dataSize = tq_frame_get_data_size(frame, error);
    if (hostFailed(error)) return false;
    in.width = tq_video_frame_get_width(frame, error);
    if (hostFailed(error)) return false;
    in.height = tq_video_frame_get_height(frame, error);
    if (hostFailed(error)) return false;
    if (readsDepthFacts) {
        in.valueScale = tq_depth_frame_get_value_scale(frame, error);
        if (hostFailed(error)) return false;
        in.pixelType = tq_video_frame_get_pixel_type(frame, error);
        if (hostFailed(error)) return false;
    }
    return true;
}

// The input's frame information on the unpacked frame. The host's tq_frame_copy_info would also copy the
// raw format and profile, and the unpacked frame would then claim to hold packed data; so the facts are
// carried as the codec filters carry them, and the frame keeps the 16-bit format and profile it was made
// with. The unpacked frame has the raw frame's type, and a raw frame of any type keeps its value scale,
// which the codec filters carry between depth frames only.
bool copyFrameFacts(const tq_frame_t* input, TQFrameType type, tq_frame_t* output, tq_error** error) {
    if (!carryFrameInfo(input, output, error)) return false;
    if (type == TQ_FRAME_DEPTH) return true;
    const float scale = tq_depth_frame_get_value_scale(input, error);
    if (hostFailed(error)) return false;
    tq_depth_frame_set_value_scale(output, scale, error);
    return !hostFailed(error);
}

// Bytes the layout needs for the frame's pixels; run-length streams have no fixed size.
uint64_t neededBytes(const RawLayout& layout, uint64_t pixels) {
    switch (layout.kind) {
        case RawLayout::Kind::Packed:
            return packedByteCount(layout.bits, pixels);
        case RawLayout::Kind::TenBitWords:
            return pixels * kWordBytes;
        default:
            return 0;
    }
}

}  // namespace

RawLayout rawLayoutOf(TQFormat format) {
    switch (format) {
        case TQ_FORMAT_Y12_PACKED:
        case TQ_FORMAT_Y12:
        case TQ_FORMAT_Y12_VARIANT:
            return {RawLayout::Kind::Packed, kPacked12Bits};
        case TQ_FORMAT_RLE:
        case TQ_FORMAT_RLE_14BIT:
            return {RawLayout::Kind::RunLength, 0};
        case TQ_FORMAT_Y10:
            return {RawLayout::Kind::Packed, kPacked10Bits};
        case TQ_FORMAT_Y11:
            return {RawLayout::Kind::Packed, kPacked11Bits};
        case TQ_FORMAT_Y14:
            return {RawLayout::Kind::Packed, kPacked14Bits};
        case TQ_FORMAT_Y10_16BIT:
            return {RawLayout::Kind::TenBitWords, 0};
        default:
            return {};
    }
}

bool leftAligns12Bit(TQFrameType type) {
    return type == TQ_FRAME_IR || type == TQ_FRAME_IR_LEFT || type == TQ_FRAME_IR_RIGHT;
}

RawFrameUnpacker::RawFrameUnpacker(const char* name, bool readsDepthFacts)
    : name_(name), readsDepthFacts_(readsDepthFacts) {}

const char* RawFrameUnpacker::get_filter_config_schema(tq_error**) {
    return nullptr;
}

void RawFrameUnpacker::update_filter_config(size_t, const char**, tq_error** error) {
    reportError(error, tqplugin::kParamCountError, tqplugin::kUpdateConfigFunction, tqplugin::kArgcArg,
                TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
}

void RawFrameUnpacker::reset_filter(tq_error**) {}

tq_frame_t* RawFrameUnpacker::filter_process(const tq_frame_t* frame, tq_error** error) {
    if (frame == nullptr) {
        return nullptr;
    }
    RawFrame in;
    in.type = tq_frame_get_type(frame, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    // A frameset is refused outright: the unpackers work on one raw frame, and handing back a copy of the
    // frameset next to an error would leave the caller a frame it is told does not exist.
    if (in.type == TQ_FRAME_SET) {
        reportError(error, kFramesetError, kProcessFunction, kFrameArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    if (!readRawFrame(frame, readsDepthFacts_, error, in)) {
        return nullptr;
    }
    // The unpacked frame is shaped by the input's stream profile in the 16-bit format. A frame made
    // directly rather than by a stream has no profile; it gets a 16-bit video frame of its type and size.
    tq_error* noProfile = nullptr;
    tq::StreamProfileOwner inputProfile(tq_frame_get_stream_profile(frame, &noProfile));
    tq_delete_error(noProfile);
    tq::StreamProfileOwner outputProfile;
    tq_frame_t* made = nullptr;
    if (inputProfile.get() != nullptr) {
        outputProfile.reset(tq_create_stream_profile_with_new_format(inputProfile.get(), TQ_FORMAT_Y16, error));
        if (hostFailed(error)) {
            return nullptr;
        }
        made = tq_create_frame_from_stream_profile(outputProfile.get(), error);
    } else {
        made = tq_create_video_frame(in.type, TQ_FORMAT_Y16, in.width, in.height, 0, error);
    }
    tq::Frame output(made);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (output.handle() == nullptr) {
        std::printf("%s", kCreateFrameLine);
        reportError(error, kCreateFrameError, kProcessFunction, kFrameArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    tq_frame_t* out = const_cast<tq_frame_t*>(output.handle());
    if (!copyFrameFacts(frame, in.type, out, error)) {
        return nullptr;
    }

    const RawLayout layout = rawLayoutOf(in.format);
    const uint64_t pixels = uint64_t{in.width} * in.height;
    uint8_t* dstBytes = tq_frame_get_data(out, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    const uint32_t dstSize = tq_frame_get_data_size(out, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (layout.kind != RawLayout::Kind::Unsupported) {
        // Neither buffer may be read or written past its end: the raw data must hold every pixel of the
        // frame's resolution, and the unpacked frame exactly that many 16-bit values.
        if (in.dataSize < neededBytes(layout, pixels) || dstSize != pixels * kWordBytes ||
            (in.data == nullptr && in.dataSize != 0) || dstBytes == nullptr) {
            reportError(error, kShortDataError, kProcessFunction, name_, TQ_EXCEPTION_TYPE_INVALID_VALUE);
            return nullptr;
        }
    }
    uint8_t bits = 0;
    const Outcome outcome = layout.kind == RawLayout::Kind::Unsupported
                                ? Outcome::Unsupported
                                : unpack(in, layout, reinterpret_cast<uint16_t*>(dstBytes), bits);
    if (outcome == Outcome::Unsupported) {
        std::printf("%s: unsupported format!\n", name_);
        reportError(error, kUnsupportedError, kProcessFunction, kFormatArg, TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION);
        return nullptr;
    }
    if (outcome == Outcome::Failed) {
        reportError(error, kUnpackError, kProcessFunction, kUnpackArg, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    tq_video_frame_set_pixel_available_bit_size(out, bits, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    return const_cast<tq_frame_t*>(output.release());
}

bool RawFrameUnpacker::rleToY16(const RawFrame& in, uint16_t* dst) {
    // Rows whose width is not a multiple of 4 have no whole bytes in the planes; such a frame is refused
    // rather than combined from the next row's bytes.
    if (!planarWidthSupported(in.width)) {
        return false;
    }
    const uint64_t expected = planarImageSize(in.width, in.height);
    if (planar_.size() != expected) {
        planar_.assign(expected, 0);
    }
    if (!rleUnpackSwapped(in.data, in.dataSize, planar_.data(), planar_.size())) {
        return false;
    }
    combine14BitPixel(planar_.data(), in.width, in.height, dst);
    return true;
}

void RawFrameUnpacker::unpackPacked(const RawFrame& in, const RawLayout& layout, uint16_t* dst, const CodeMap& map) {
    unpackPackedPixels(layout.bits, in.data, in.dataSize, dst, uint64_t{in.width} * in.height, map);
}

}  // namespace codec
