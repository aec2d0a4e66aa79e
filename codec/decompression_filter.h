// DecompressionFilter: decodes multi-thread RVL and TC-RVL packets (frames of format RVL, 26) back into
// frames of the source format their packet names (16-bit, or 8-bit of twice the coded width). Frames of
// other formats pass as copies.
//
// Exported by libcodecfilter for callers that run it themselves; it is not in the plug-in's registry.
// No operation lets an exception out: failures reach the error slot or standard output.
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

class __attribute__((visibility("default"))) DecompressionFilter : public tqplugin::IPrivFilter {
public:
    DecompressionFilter();
    ~DecompressionFilter() override;
    DecompressionFilter(const DecompressionFilter&) = delete;
    DecompressionFilter& operator=(const DecompressionFilter&) = delete;

    // No configuration.
    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;

    // As CompressionFilter::setupCompression, with the mode and threshold the packet names.
    void setupCompression(int frameWidth, int frameHeight, int pixelBytes, TQFormat format);
    // The frame of a packet, or a negative value.
    int decompressBuffer(const unsigned char* input, int inputBytes, unsigned char* output, int outputBytes);

private:
    int width;
    int height;
    int bytesPerPixel;
    std::shared_ptr<ICompression> codec;
    int compressionMode;
    int threshold;
    TQFormat codecFormat;
    size_t codecFrameBytes;
};

}  // namespace codec
