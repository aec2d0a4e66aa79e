// LarchDecompress: turns the device's compressed depth packets (RVL NEON, format 27) into 16-bit depth
// frames, or 8-bit ones when the packet says one byte per pixel. Frames of any other format pass as
// copies; packets that fail a check give no frame and a line on standard output saying why.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/rvl_neon_codec.h"
#include "common/priv_filter.h"

namespace codec {

class LarchDecompress : public tqplugin::IPrivFilter {
public:
    LarchDecompress() = default;

    // No configuration.
    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;

    // The decoder follows the frame geometry: a new width or height builds a new one.
    void setupCompression(int frameWidth, int frameHeight, int pixelBytes);
    int decompressBuffer(const unsigned char* packet, int packetBytes, unsigned char* output, int outputBytes);

private:
    tq_frame_t* decode(const tq_frame_t* frame, const uint8_t* data, uint32_t size, tq_error** error);

    int width = -1;
    int height = -1;
    std::shared_ptr<RvlNeonCompression> decoder;
};

}  // namespace codec
