// LarchDepthCorrection: adds a fixed pseudo-random dither, scaled by depth, to the 1280x800 depth frames
// of one device family. The dither pattern is drawn once, when the filter is made, and moves by one
// position per frame instead of being drawn again.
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
#include "common/priv_filter.h"

namespace codec {

class __attribute__((visibility("default"))) LarchDepthCorrection : public tqplugin::IPrivFilter {
public:
    static constexpr uint32_t kWidth = 1280;
    static constexpr uint32_t kHeight = 800;
    static constexpr uint32_t kPixels = kWidth * kHeight;
    // The noise table holds two frames' worth of values, so every start position up to one frame's worth
    // leaves a whole frame of noise after it.
    static constexpr uint32_t kNoiseSize = 2 * kPixels;
    static constexpr uint32_t kLastNoisePosition = kPixels;

    // Draws the noise table from a generator seeded with the current time in seconds.
    LarchDepthCorrection();
    // The same from a given seed, for a pattern that must repeat.
    explicit LarchDepthCorrection(uint32_t seed);
    ~LarchDepthCorrection() override;
    LarchDepthCorrection(const LarchDepthCorrection&) = delete;
    LarchDepthCorrection& operator=(const LarchDepthCorrection&) = delete;

    const char* get_filter_config_schema(tq_error** error) override;
    void update_filter_config(size_t argc, const char** argv, tq_error** error) override;
    void set_filter_config_data(const void* data, size_t size, tq_error** error) override;
    // A 1280x800 depth frame gets the dither; any other frame comes back as a copy.
    tq_frame_t* filter_process(const tq_frame_t* frame, tq_error** error) override;
    void reset_filter(tq_error** error) override;

    // out[i] = ((k * in[i] * noise[p + i]) >> 18) + in[i] for every non-zero in[i], p the noise position,
    // which then moves on by one (back to 0 after kLastNoisePosition). Zero pixels leave out untouched.
    // Returns 0, or -1 for null buffers, a size other than 1280x800 or a missing table.
    int depth_dither_wvga2(const uint16_t* in, uint16_t* out, uint32_t width, uint32_t height, int k);

    // The noise values, kNoiseSize of them, and the start offset for the next frame.
    const int8_t* noiseTable() const { return noise_.get(); }
    uint32_t noisePosition() const { return noisePosition_; }
    // Moves the pattern to a position, limited to 0..kLastNoisePosition.
    void setNoisePosition(uint32_t position);

private:
    std::unique_ptr<int8_t[]> noise_;
    uint32_t noisePosition_ = 0;
    bool active_ = false;
};

}  // namespace codec
