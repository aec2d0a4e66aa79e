#include "codec/compression_filter.h"

#include "codec/codec_filter_steps.h"
#include "codec/packet_codec.h"
#include "codec/rvl_packet.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "tequra/frame.h"

namespace codec {

namespace {

using tqplugin::hostFailed;
using tqplugin::kProcessFunction;
using tqplugin::reportError;

constexpr const char* kClassName = "CompressionFilter";
constexpr const char* kCompressionError = "compression filter error";
constexpr const char* kFrameSizeError = "frame data size does not match its resolution";
constexpr int kCodedBytesPerPixel = 2;

bool isColour(TQFrameType type) {
    return type == TQ_FRAME_COLOR || type == TQ_FRAME_COLOR_LEFT || type == TQ_FRAME_COLOR_RIGHT;
}

}  // namespace

CompressionFilter::CompressionFilter()
    : width(-1),
      height(-1),
      bytesPerPixel(-1),
      compressionMode(0),
      threshold(0),
      scratchSize(0),
      codecFormat(TQ_FORMAT_UNKNOWN),
      codecFrameBytes(0) {}

CompressionFilter::~CompressionFilter() = default;

const char* CompressionFilter::get_filter_config_schema(tq_error**) {
    return nullptr;
}

void CompressionFilter::update_filter_config(size_t, const char**, tq_error**) {}

void CompressionFilter::reset_filter(tq_error**) {
    codec.reset();
}

void CompressionFilter::setupCompression(int frameWidth, int frameHeight, int pixelBytes, TQFormat format) {
    codec.reset();
    PacketCodec made = makePacketCodec(compressionMode, threshold, frameWidth, frameHeight, pixelBytes, format);
    // The scratch follows the largest packet of the geometry, so no frame can overrun it.
    if (made.maxPacket > scratchSize) {
        scratch.reset();
        scratchSize = 0;
        scratch = std::make_unique<unsigned char[]>(made.maxPacket);
        scratchSize = static_cast<uint32_t>(made.maxPacket);
    }
    codec = std::move(made.codec);
    codecFormat = format;
    codecFrameBytes = made.frameBytes;
}

int CompressionFilter::compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                      int outputBytes) {
    return codec ? codec->compressBuffer(input, inputBytes, output, outputBytes) : kCodecError;
}

tq_frame_t* CompressionFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
    if (!holdInput(frame, error)) {
        return nullptr;
    }
    tq::Frame input(frame);
    const TQFrameType type = tq_frame_get_type(frame, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (isColour(type)) {
        return tqplugin::passOnCopy(frame, error);
    }
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    if (!readFrameSize(frame, error, frameWidth, frameHeight)) {
        return nullptr;
    }
    const TQFormat format = tq_frame_get_format(frame, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (frameWidth > packet::kMaxSide || frameHeight > packet::kMaxSide) {
        reportError(error, kCompressionError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    // An 8-bit frame is coded at half the width, so a change between 8-bit and other formats rebuilds the
    // codec as a change of size does.
    if (!codec || static_cast<int>(frameWidth) != width || static_cast<int>(frameHeight) != height ||
        (format == TQ_FORMAT_Y8) != (codecFormat == TQ_FORMAT_Y8)) {
        width = static_cast<int>(frameWidth);
        height = static_cast<int>(frameHeight);
        bytesPerPixel = kCodedBytesPerPixel;
        if (!guardedStep(kClassName, error, [&] { setupCompression(width, height, bytesPerPixel, format); })) {
            codec.reset();
            return nullptr;
        }
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!readFrameData(frame, error, data, size)) {
        return nullptr;
    }
    // The codec reads exactly the coded frame; any other amount of data would be read past or cut short.
    // An 8-bit frame of odd width has no whole 16-bit pixel at its end, so it is never coded, whatever data it
    // holds; a one-pixel-wide frame would otherwise pass as a packet of width 0.
    const bool oddEightBit = format == TQ_FORMAT_Y8 && frameWidth % 2 != 0;
    if (oddEightBit || size != codecFrameBytes || (size != 0 && data == nullptr)) {
        reportError(error, kFrameSizeError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    // The packet codec grows its band buffers on the first frame of a geometry; running out of memory
    // there is the filter's error, not an exception out of filter_process.
    int packetBytes = kCodecError;
    if (!guardedStep(kClassName, error, [&] {
            packetBytes = compressBuffer(data, static_cast<int>(size), scratch.get(), static_cast<int>(scratchSize));
        })) {
        return nullptr;
    }
    if (packetBytes < static_cast<int>(packet::kHeaderBytes)) {
        reportError(error, kCompressionError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    packet::write16(scratch.get() + packet::kSourceFormatOffset, static_cast<uint16_t>(format));

    tq::Frame output(tq_create_video_frame(type, TQ_FORMAT_RVL, frameWidth, frameHeight, 0, error));
    if (hostFailed(error)) {
        return nullptr;
    }
    // The packet frame holds exactly the packet, so its data size is the packet's length.
    tq_frame_update_data(const_cast<tq_frame_t*>(output.handle()), scratch.get(), static_cast<uint32_t>(packetBytes),
                         error);
    if (hostFailed(error)) {
        return nullptr;
    }
    return finishOutput(frame, output, error);
}

}  // namespace codec
