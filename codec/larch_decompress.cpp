/*
 * Decodes RVL NEON depth packets for the plug-in. filter_process passes on only depth frames,
 * copies those of any other format, and hands RVL NEON ones to decode. decode checks the packet
 * header: its magic, and the length that its geometry and ratio imply. It then rebuilds the
 * RvlNeonCompression decoder whenever the frame geometry changes, creates a Y8 or Y16 output frame
 * from the input's stream profile, and decodes straight into that frame's data. The decoder and
 * the width and height it was built for are the filter's only state and last across calls; every
 * failure ends in a null frame.
 */
#include "codec/larch_decompress.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "codec/codec_filter_steps.h"
#include "codec/rvl_packet.h"
#include "common/errors.h"
#include "common/frame.h"
#include "common/stream_profile_owner.h"
#include "tequra/error.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace codec {

namespace {

using tqplugin::hostFailed;

// A packet may be up to this many bytes shorter than its header's size and ratio make it, never longer.
constexpr uint64_t kSizeSlack = 5;
// The decoder is always built for 16-bit pixels; the packet's own bytes per pixel only picks the
// output format below.
constexpr int kDecoderBytesPerPixel = 2;

// The packet length the header's geometry and ratio stand for, plus one; 0 when the ratio cannot stand
// for any length (zero, negative, not a number, or a length past 32 bits).
uint64_t expectedPacketSize(uint16_t width, uint16_t height, uint16_t bpp, float ratio) {
    // The negated test also rejects NaN, which fails every comparison.
    if (!(ratio > 0.0f)) {
        return 0;
    }
    const int64_t raw = int64_t{width} * height * bpp;
    const float quotient = static_cast<float>(raw) / ratio;
    if (!(quotient >= 0.0f) || !(quotient < static_cast<float>(UINT32_MAX))) {
        return 0;
    }
    // Truncate, then add one: width 1280, height 800, bpp 2 and ratio 4.0 give 2048000 / 4.0 =
    // 512000, so 512001.
    return static_cast<uint64_t>(static_cast<uint32_t>(quotient)) + 1;
}

}  // namespace

const char* LarchDecompress::get_filter_config_schema(tq_error**) {
    return nullptr;
}

void LarchDecompress::update_filter_config(size_t, const char**, tq_error**) {}

void LarchDecompress::reset_filter(tq_error**) {}

void LarchDecompress::setupCompression(int frameWidth, int frameHeight, int pixelBytes) {
    decoder = std::make_shared<RvlNeonCompression>(frameWidth, frameHeight, pixelBytes);
}

int LarchDecompress::decompressBuffer(const unsigned char* packet, int packetBytes, unsigned char* output,
                                      int outputBytes) {
    // Returns -1 until decode has built a decoder.
    return decoder ? decoder->decompressBuffer(packet, packetBytes, output, outputBytes) : -1;
}

tq_frame_t* LarchDecompress::filter_process(const tq_frame_t* frame, tq_error** error) {
    if (!holdInput(frame, error)) {
        return nullptr;
    }
    tq::Frame input(frame);
    const TQFrameType type = tq_frame_get_type(frame, error);
    if (hostFailed(error) || type != TQ_FRAME_DEPTH) {
        return nullptr;
    }
    const TQFormat format = tq_frame_get_format(frame, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (format != TQ_FORMAT_RVL_NEON) {
        tq_frame_t* copy = tq_create_frame_from_other_frame(frame, true, error);
        return hostFailed(error) ? nullptr : copy;
    }
    try {
        // An exception from decoding becomes a printed line and a null frame instead of leaving
        // the filter.
        return decode(frame, input.getData(), input.getDataSize(), error);
    } catch (const std::exception& e) {
        std::printf("RVL decompression failed. what:%s\n", e.what());
        return nullptr;
    }
}

tq_frame_t* LarchDecompress::decode(const tq_frame_t* frame, const uint8_t* data, uint32_t size, tq_error** error) {
    // A packet too short for a header, or with no data, is refused without a message.
    if (size < packet::kHeaderBytes || data == nullptr) {
        return nullptr;
    }
    const uint32_t magic = packet::read32(data + packet::kMagicOffset);
    if (magic != packet::kMagic) {
        std::printf("Frame with invalid magic number: %d \n ", static_cast<int>(magic));
        return nullptr;
    }
    const uint16_t packetWidth = packet::read16(data + packet::kWidthOffset);
    const uint16_t packetHeight = packet::read16(data + packet::kHeightOffset);
    const uint16_t packetBpp = packet::read16(data + packet::kBytesPerPixelOffset);
    const float ratio = packet::readFloat(data + packet::kRatioOffset);
    const uint64_t expected = expectedPacketSize(packetWidth, packetHeight, packetBpp, ratio);
    // The unsigned difference wraps to a huge value when the packet is longer than expected or
    // expected is 0, so only sizes from expected - 5 up to expected pass; for 512001 that is
    // 511996 to 512001.
    if (expected - uint64_t{size} > kSizeSlack) {
        std::printf(
            "The difference between the packet length before compression and the desired length is greater "
            "than 5. Width: %d, height: %d, bpp: %d, ratio: %f, PacketSize: %d, Expected Size: %d.\n",
            packetWidth, packetHeight, packetBpp, static_cast<double>(ratio), static_cast<int>(size),
            static_cast<int>(expected));
        return nullptr;
    }

    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    if (!readPacketFrameSize(frame, error, frameWidth, frameHeight)) {
        return nullptr;
    }
    // The first packet, or one whose frame size differs from the last, builds a new decoder;
    // otherwise the existing one is reused.
    if (!decoder || static_cast<int>(frameWidth) != width || static_cast<int>(frameHeight) != height) {
        width = static_cast<int>(frameWidth);
        height = static_cast<int>(frameHeight);
        setupCompression(width, height, kDecoderBytesPerPixel);
    }

    TQFormat outputFormat;
    if (packetBpp == 1) {
        outputFormat = TQ_FORMAT_Y8;
    } else if (packetBpp == 2) {
        outputFormat = TQ_FORMAT_Y16;
    } else {
        std::printf("Decompression failed! unsupported bytes per pixel: %d\n", packetBpp);
        return nullptr;
    }
    tq::StreamProfileOwner inputProfile(tq_frame_get_stream_profile(frame, error));
    if (hostFailed(error)) {
        return nullptr;
    }
    tq::StreamProfileOwner outputProfile(
        tq_create_stream_profile_with_new_format(inputProfile.get(), outputFormat, error));
    if (hostFailed(error)) {
        return nullptr;
    }
    tq::Frame output(tq_create_frame_from_stream_profile(outputProfile.get(), error));
    if (hostFailed(error)) {
        return nullptr;
    }
    // The output frame exists, so neither profile is used again, and both are released before
    // decoding.
    outputProfile.reset();
    inputProfile.reset();

    uint8_t* target = nullptr;
    uint32_t targetSize = 0;
    if (!readFrameData(output.handle(), error, target, targetSize)) {
        return nullptr;
    }
    // The decoder writes into the output frame's own buffer and returns the number of bytes it
    // produced, or a negative code.
    const int result = decompressBuffer(data, static_cast<int>(size), target, static_cast<int>(targetSize));
    if (result < 0) {
        std::printf("Decompression failed! code = %d\n", result);
        return nullptr;
    }
    // The byte count the packet demands, from the frame geometry and the packet's bytes per pixel:
    // 1280 x 800 at 2 bytes is 2048000.
    const int expectedBytes = packetBpp * width * height;
    if (!decodedAsExpected(result, expectedBytes)) {
        return nullptr;
    }
    return finishOutput(frame, output, error);
}

}  // namespace codec
