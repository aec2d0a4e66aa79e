// Configuration from outside for every filter the host can create by name: argument vectors of texts
// (one per line of the input) or binary parameter blobs, then a frame through the configured filter, so
// that whatever a configuration was let through is also used.
#include <string>
#include <vector>

#include "fuzz/host_frames.h"

namespace {

constexpr uint32_t kFrameWidth = 24;
constexpr uint32_t kFrameHeight = 17;
constexpr size_t kMaxArguments = 32;

std::vector<std::string> filterNames() {
    std::vector<std::string> names;
    tqfuzz::ErrorSlot error;
    const uint32_t count = tq_get_registered_filter_count(error.out());
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = tq_get_registered_filter_name(i, error.out());
        if (name != nullptr) {
            names.emplace_back(name);
        }
        error.clear();
    }
    return names;
}

// A depth frame with valid pixels, holes and edges, so the filters' kernels have work to do.
tqfuzz::FramePtr depthFrame(uint8_t seed) {
    std::vector<uint16_t> pixels(kFrameWidth * kFrameHeight);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = (i * 7 + seed) % 11 == 0 ? 0 : static_cast<uint16_t>(800 + (i % kFrameWidth) * 13 + seed);
    }
    tqfuzz::ErrorSlot error;
    tqfuzz::FramePtr frame(
        tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, kFrameWidth, kFrameHeight, 0, error.out()));
    if (frame) {
        tq_frame_update_data(frame.get(), reinterpret_cast<const uint8_t*>(pixels.data()),
                             static_cast<uint32_t>(pixels.size() * 2), error.out());
    }
    return error ? nullptr : std::move(frame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> names = filterNames();
    if (names.empty()) {
        return 0;
    }
    tqfuzz::FuzzInput in(data, size);
    const std::string& name = names[in.choice(static_cast<unsigned>(names.size()))];
    const bool blob = in.byte() == 0xB0;
    const uint8_t seed = in.byte();
    tqfuzz::ErrorSlot error;
    tqfuzz::FilterPtr filter(tq_create_filter(name.c_str(), error.out()));
    if (!filter) {
        return 0;
    }
    if (blob) {
        const std::vector<uint8_t> bytes = in.rest();
        tq_filter_set_config_data(filter.get(), bytes.data(), bytes.size(), error.out());
    } else {
        std::vector<std::string> texts;
        while (!in.empty() && texts.size() < kMaxArguments) {
            texts.push_back(in.line());
        }
        std::vector<const char*> argv;
        for (const std::string& text : texts) {
            argv.push_back(text.c_str());
        }
        tq_filter_update_config(filter.get(), static_cast<uint8_t>(argv.size()), argv.data(), error.out());
    }
    // A refused configuration leaves the filter as it was, which the frame then goes through.
    error.clear();
    tqfuzz::FramePtr frame = depthFrame(seed);
    if (frame) {
        tqfuzz::FramePtr output(tq_filter_process(filter.get(), frame.get(), error.out()));
    }
    return 0;
}
