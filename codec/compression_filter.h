// CompressionFilter: compresses 16-bit frames (and 8-bit ones, as 16-bit pixels of half the width) into
// multi-thread RVL packets, frames of format RVL (26) whose bytes 40-41 name the source format.
// Colour frames pass as copies.
//
// Exported by libcodecfilter for callers that run it themselves; it is not in the plug-in's registry.
// No operation lets an exception out: failures reach the error slot.
#pragma once

#include <cstdint>
#include <memory>

// A caller outside the plug-in sees the filter interface as libcodecfilter was built with it.
#ifndef TQ_PLUGIN_NAMESPACE
#define TQ_PLUGIN_NAMESPACE codec_plugin
#endif
#include "codec/compression.h"
#include "common/priv_filter.h"

namespace codec {

class __attribute__((visibility("default"))) CompressionFilter : public tqplugin::IPrivFilter {
public:
    CompressionFilter();
    ~CompressionFilter() override;
    CompressionFilter(const CompressionFilter&) = delete;
    CompressionFilter& operator=(const CompressionFilter&) = delete;

    // No configuration.
    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    // Drops the codec; the next frame builds it again.
    void reset_filter(tq_error** error) override;

    // Builds the codec of the compression mode for a frame of this geometry and format (8-bit frames
    // are coded at half the width). Throws std::out_of_range for an unknown mode.
    void setupCompression(int frameWidth, int frameHeight, int pixelBytes, TQFormat format);
    // The codec's packet of a frame, or a negative value.
    int compressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes);

private:
    int width;
    int height;
    int bytesPerPixel;
    std::shared_ptr<ICompression> codec;
    int compressionMode;
    int threshold;
    std::unique_ptr<unsigned char[]> scratch;  // holds the largest packet of the current geometry
    uint32_t scratchSize;
    TQFormat codecFormat;
    size_t codecFrameBytes;
};

}  // namespace codec
