#include "input_frames.h"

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
      maker_(input.disparity) {
    refuseOverwritingInputs(plans_, frames);
}

InputFrames::Frame InputFrames::load(size_t index, std::ostream& out) {
    const FramePlan& plan = plans_.at(index);
    Frame loaded;
    const RawFrameOptions& raw = input_.raw;
    if (raw.enabled) {
        const uint64_t maxBytes = uint64_t(raw.width) * raw.height * kMaxRawBytesPerPixel;
        loaded.frame = makeRawFrame(raw.format, raw.width, raw.height, readRawFile(plan.source, maxBytes), index);
        loaded.image.width = raw.width;
        loaded.image.height = raw.height;
        return loaded;
    }
    loaded.image = loadFrame(plan, frames_, static_cast<int>(index), sampleKind(input_));
    if (frames_.preview && index == 0) {
        range_ = choosePreviewRange(loaded.image, plan.name, out);
    }
    loaded.frame = maker_.make(loaded.image, index);
    return loaded;
}

}  // namespace tqdepth
