/*
 * Plans every frame once at construction and turns one plan into a frame on demand. A raw device
 * file is unpacked by its format; an image is loaded and passed to the depth frame maker. Every
 * size and overwrite refusal runs in the constructor, before load is called.
 */
#include "input_frames.h"

#include <cstring>

namespace tqdepth {

namespace {

// A raw frame never needs more than four bytes per pixel, whatever its format.
constexpr uint64_t kMaxRawBytesPerPixel = 4;

SampleKind sampleKind(const InputOptions& input) {
    return input.disparity.enabled ? SampleKind::DisparityCodes : SampleKind::Depth;
}

}  // namespace

InputFrames::InputFrames(const FrameOptions& frames, const InputOptions& input)
    : frames_(frames),
      input_(input),
      plans_(input.raw.enabled ? planRawFrames(frames) : planFrames(frames, sampleKind(input))),
      maker_(input.disparity, static_cast<float>(input.depthUnit)) {
    if (input.raw.enabled) {
        for (const FramePlan& plan : plans_) {
            checkRawFileSize(plan.source, input.raw.format, input.raw.width, input.raw.height);
        }
    }
    refuseOverwritingInputs(plans_, frames);
}

InputFrames::Frame InputFrames::load(size_t index) {
    const FramePlan& plan = plans_.at(index);
    Frame loaded;
    const RawFrameOptions& raw = input_.raw;
    if (raw.enabled) {
        // This is the bound for readRawFile. For example, 640x480 gives 1228800 bytes. Run-length
        // coded files have no fixed size, so this is their only size check.
        const uint64_t maxBytes = uint64_t(raw.width) * raw.height * kMaxRawBytesPerPixel;
        const std::vector<uint8_t> data = readRawFile(plan.source, maxBytes);
        loaded.frame = makeRawFrame(raw.format, raw.width, raw.height, data, index, static_cast<float>(input_.depthUnit));
        loaded.image.width = raw.width;
        loaded.image.height = raw.height;
        // The raw bytes double as the image only for 16-bit depth words of exactly width*height*2
        // bytes. Otherwise image keeps its size with no pixels.
        if (isDepthWordFormat(raw.format) && data.size() == size_t(raw.width) * raw.height * sizeof(uint16_t)) {
            loaded.image.pixels.resize(size_t(raw.width) * raw.height);
            std::memcpy(loaded.image.pixels.data(), data.data(), data.size());
        }
        return loaded;
    }
    loaded.image = loadFrame(plan, frames_, static_cast<int>(index), sampleKind(input_));
    if (input_.disparity.enabled) {
        // Falls back to plan.name when the plan has no source path.
        checkDisparityCodes(input_.disparity, loaded.image, plan.source.empty() ? plan.name : plan.source);
    }
    loaded.frame = maker_.make(loaded.image, index);
    return loaded;
}

}  // namespace tqdepth
