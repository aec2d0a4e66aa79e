/*
 * Decodes RVL-format frames whose header carries the packet magic back into frames of the source
 * format the header names. filter_process reads the header's algorithm, bytes per pixel, threshold
 * and source format. It rebuilds the codec through setupCompression only when one of these or the
 * frame size changes, then decodes into a new frame of the same type. Non-RVL frames and frames
 * with a wrong magic value pass on as copies. A packet shorter than the header gives no frame and
 * no error.
 */
#include "codec/decompression_filter.h"

#include <cstdio>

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

constexpr const char* kClassName = "DecompressionFilter";

// Source formats a packet's frame is rebuilt in: those the compression filter codes as they are (two
// bytes per pixel) or at half the width (Y8). A packet naming any other format decodes to Y16.
TQFormat outputFormatFor(uint16_t source) {
    switch (source) {
        case TQ_FORMAT_Y16:
        case TQ_FORMAT_Y8:
        case TQ_FORMAT_Z16_CONFIDENCE:
        case TQ_FORMAT_Y10_16BIT:
            return static_cast<TQFormat>(source);
        default:
            return TQ_FORMAT_Y16;
    }
}

}  // namespace

// The codec starts empty, so the first RVL frame builds one whatever these fields hold.
DecompressionFilter::DecompressionFilter()
    : width(-1),
      height(-1),
      bytesPerPixel(-1),
      compressionMode(0),
      threshold(0),
      codecFormat(TQ_FORMAT_UNKNOWN),
      codecFrameBytes(0) {}

DecompressionFilter::~DecompressionFilter() = default;

const char* DecompressionFilter::get_filter_config_schema(tq_error**) {
    return nullptr;
}

void DecompressionFilter::update_filter_config(size_t, const char**, tq_error**) {}

void DecompressionFilter::reset_filter(tq_error**) {}

void DecompressionFilter::setupCompression(int frameWidth, int frameHeight, int pixelBytes, TQFormat format) {
    // The old codec is dropped first, so if makePacketCodec throws, the filter holds no codec and
    // the next frame rebuilds it.
    codec.reset();
    PacketCodec made = makePacketCodec(compressionMode, threshold, frameWidth, frameHeight, pixelBytes, format);
    codec = std::move(made.codec);
    codecFormat = format;
    codecFrameBytes = made.frameBytes;
}

int DecompressionFilter::decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output,
                                          int outputBytes) {
    // Until a codec is built, this returns kCodecError instead of decoding.
    return codec ? codec->decompressBuffer(input, inputBytes, output, outputBytes) : kCodecError;
}

tq_frame_t* DecompressionFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
    if (!holdInput(frame, error)) {
        return nullptr;
    }
    tq::Frame input(frame);
    const TQFormat format = tq_frame_get_format(frame, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (format != TQ_FORMAT_RVL) {
        return tqplugin::passOnCopy(frame, error);
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!readFrameData(frame, error, data, size)) {
        return nullptr;
    }
    if (size < packet::kHeaderBytes || data == nullptr) {
        return nullptr;
    }
    const uint32_t magic = packet::read32(data + packet::kMagicOffset);
    if (magic != packet::kMagic) {
        std::printf("Frame with invalid magic number: %d \n", static_cast<int>(magic));
        return tqplugin::passOnCopy(frame, error);
    }
    // Any algorithm value other than RVL selects mode 1.
    const int mode = packet::read16(data + packet::kAlgorithmOffset) != packet::kAlgorithmRvl ? 1 : 0;
    const int packetBpp = packet::read16(data + packet::kBytesPerPixelOffset);
    const int packetThreshold = static_cast<int>(packet::read32(data + packet::kThresholdOffset));
    // An unknown source format decodes as Y16, and the codec is compared and built with this
    // mapped format.
    const TQFormat sourceFormat = outputFormatFor(packet::read16(data + packet::kSourceFormatOffset));

    const TQFrameType type = tq_frame_get_type(frame, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    if (!readPacketFrameSize(frame, error, frameWidth, frameHeight)) {
        return nullptr;
    }
    // Everything the codec is built from comes from the frame or its packet; a change in any of it
    // builds a new one, so a packet is never decoded with another packet's codec.
    if (!codec || static_cast<int>(frameWidth) != width || static_cast<int>(frameHeight) != height ||
        mode != compressionMode || packetThreshold != threshold || packetBpp != bytesPerPixel ||
        sourceFormat != codecFormat) {
        // The fields are stored before setup so that the next frame is compared against this
        // packet's values.
        width = static_cast<int>(frameWidth);
        height = static_cast<int>(frameHeight);
        compressionMode = mode;
        threshold = packetThreshold;
        bytesPerPixel = packetBpp;
        if (!guardedStep(kClassName, error, [&] { setupCompression(width, height, bytesPerPixel, sourceFormat); })) {
            // Dropping the codec after a failed setup makes the next frame try again, because an
            // empty codec always triggers a rebuild.
            codec.reset();
            return nullptr;
        }
    }

    tq::Frame output(tq_create_video_frame(type, sourceFormat, frameWidth, frameHeight, 0, error));
    if (hostFailed(error)) {
        return nullptr;
    }
    uint8_t* target = nullptr;
    uint32_t targetSize = 0;
    if (!readFrameData(output.handle(), error, target, targetSize)) {
        return nullptr;
    }
    const int expected = static_cast<int>(codecFrameBytes);
    // The frame the host allocated must be exactly the size the codec decodes, or decoding is not
    // attempted.
    if (targetSize != codecFrameBytes) {
        std::printf("Decompression failed! uncompressedSize=%u, expectedSize=%d\n", targetSize, expected);
        return nullptr;
    }
    // The whole packet, header included, goes to the codec, which checks the header against its
    // own geometry.
    const int decoded = decompressBuffer(data, static_cast<int>(size), target, static_cast<int>(targetSize));
    if (!decodedAsExpected(decoded, expected)) {
        return nullptr;
    }
    return finishOutput(frame, output, error);
}

}  // namespace codec
