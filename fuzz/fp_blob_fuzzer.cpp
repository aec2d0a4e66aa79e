// FalsePositiveFilter's binary parameter blob from outside, through the host by name, then one small
// depth frame of fuzzed size, so a blob the filter accepts also builds and runs its engine.
#include <vector>

#include "fuzz/host_frames.h"

namespace {

// Frames stay small; the engine scales the record to the frame's size.
constexpr uint32_t kMaxSide = 48;
// The engine is built at once for the record's own size, up to 32767 x 32767 pixels: gigabytes that only
// cost memory, not coverage. Record sides in the blob are folded to this (0 kept, which is refused).
constexpr uint32_t kMaxRecordSide = 640;
// Where the record's width and height lie in the blob (after the rule flag), little-endian.
constexpr size_t kRecordSideOffsets[] = {1, 3};

void foldRecordSides(std::vector<uint8_t>& blob) {
    for (size_t at : kRecordSideOffsets) {
        if (blob.size() < at + 2) return;
        const uint32_t side = (blob[at] | blob[at + 1] << 8) % (kMaxRecordSide + 1);
        blob[at] = static_cast<uint8_t>(side);
        blob[at + 1] = static_cast<uint8_t>(side >> 8);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tqfuzz::FuzzInput in(data, size);
    const uint32_t width = in.side(kMaxSide);
    const uint32_t height = in.side(kMaxSide);
    std::vector<uint8_t> blob = in.rest();
    foldRecordSides(blob);
    tqfuzz::ErrorSlot error;
    tqfuzz::FilterPtr filter(tq_create_filter("FalsePositiveFilter", error.out()));
    if (!filter) {
        return 0;
    }
    tq_filter_set_config_data(filter.get(), blob.empty() ? nullptr : blob.data(), blob.size(), error.out());
    error.clear();
    // A scene of steps, holes and small islands, so each rule finds domains to judge.
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const size_t x = i % width, y = i / width;
        pixels[i] = (x * 5 + y * 3) % 13 == 0 ? 0 : static_cast<uint16_t>(600 + (x / 4) * 150 + (y / 6) * 90);
    }
    tqfuzz::FramePtr frame(tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, width, height, 0, error.out()));
    if (!frame) {
        return 0;
    }
    tq_frame_update_data(frame.get(), reinterpret_cast<const uint8_t*>(pixels.data()),
                         static_cast<uint32_t>(pixels.size() * 2), error.out());
    if (!error) {
        tqfuzz::FramePtr output(tq_filter_process(filter.get(), frame.get(), error.out()));
    }
    return 0;
}
