#include "input_frames.h"

#include "image_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace tqdepth {

namespace {

// A raw frame never needs more than four bytes per pixel, whatever its format.
constexpr uint64_t kMaxRawBytesPerPixel = 4;

SampleKind sampleKind(const InputOptions& input) {
    return input.disparity.enabled ? SampleKind::DisparityCodes : SampleKind::Depth;
}

// A file of another size than the format needs is another format or size than the user said; the
// unpacker would only say "unsupported" or read part of it.
void checkRawFileSizes(const std::vector<FramePlan>& plans, const RawFrameOptions& raw) {
    const uint64_t expected = rawFrameBytes(raw.format, raw.width, raw.height);
    if (expected == 0) {
        return;  // run-length coded data, or a format code the tool knows no size for
    }
    for (const FramePlan& plan : plans) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(plan.source, error);
        if (!error && size != expected) {
            failImage(plan.source, "holds " + std::to_string(size) + " bytes, but a " +
                                       std::to_string(raw.width) + "x" + std::to_string(raw.height) + " " +
                                       rawFormatName(raw.format) + " frame is " + std::to_string(expected) +
                                       " bytes");
        }
    }
}

}  // namespace

InputFrames::InputFrames(const FrameOptions& frames, const InputOptions& input)
    : frames_(frames),
      input_(input),
      plans_(input.raw.enabled ? planRawFrames(frames) : planFrames(frames, sampleKind(input))),
      maker_(input.disparity, static_cast<float>(input.depthUnit)) {
    if (input.raw.enabled) {
        checkRawFileSizes(plans_, input.raw);
    }
    refuseOverwritingInputs(plans_, frames);
}

InputFrames::Frame InputFrames::load(size_t index) {
    const FramePlan& plan = plans_.at(index);
    Frame loaded;
    const RawFrameOptions& raw = input_.raw;
    if (raw.enabled) {
        const uint64_t maxBytes = uint64_t(raw.width) * raw.height * kMaxRawBytesPerPixel;
        const std::vector<uint8_t> data = readRawFile(plan.source, maxBytes);
        loaded.frame = makeRawFrame(raw.format, raw.width, raw.height, data, index, static_cast<float>(input_.depthUnit));
        loaded.image.width = raw.width;
        loaded.image.height = raw.height;
        if (isDepthWordFormat(raw.format) && data.size() == size_t(raw.width) * raw.height * sizeof(uint16_t)) {
            loaded.image.pixels.resize(size_t(raw.width) * raw.height);
            std::memcpy(loaded.image.pixels.data(), data.data(), data.size());
        }
        return loaded;
    }
    loaded.image = loadFrame(plan, frames_, static_cast<int>(index), sampleKind(input_));
    if (input_.disparity.enabled) {
        checkDisparityCodes(input_.disparity, loaded.image, plan.source.empty() ? plan.name : plan.source);
    }
    loaded.frame = maker_.make(loaded.image, index);
    return loaded;
}

}  // namespace tqdepth
