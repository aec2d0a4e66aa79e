// libframepipe configuration updates from outside: a device of any known product, a processor for any
// sensor type, then an update in which each published key keeps its value or takes a text from the input
// (and the count of values itself may be short or long), then a frame through the updated chain.
#include <string>
#include <vector>

#include "framepipe/config_value_text.h"
#include "framepipe/device_tables.h"
#include "framepipe/frame_processor_exports.h"
#include "framepipe/framepipe_helpers.h"
#include "fuzz/host_frames.h"

namespace {

constexpr int kLastSensorType = 12;
constexpr uint32_t kFrameWidth = 16;
constexpr uint32_t kFrameHeight = 9;

std::vector<uint16_t> productIds() {
    using namespace deviceInfoConfig;
    std::vector<uint16_t> pids;
    for (const std::vector<uint16_t>* list :
         {&SpruceDevPids, &HazelDevPids, &PoplarDevPids, &MapleDevPids, &JuniperDevPids, &SpecialOpenNIDevPids,
          &SpecialOpenNIMaxDevPids, &NormalOpenNIDevPids, &RowanDevPids}) {
        pids.insert(pids.end(), list->begin(), list->end());
    }
    return pids;
}

struct ContextOwner {
    FrameProcessorContextHandle* context = nullptr;
    FrameProcessorHandle* processor = nullptr;
    ~ContextOwner() {
        tqfuzz::ErrorSlot error;
        if (processor != nullptr) tq_destroy_frame_processor(processor, error.out());
        error.clear();
        if (context != nullptr) tq_destroy_frame_processor_context(context, error.out());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint16_t> pids = productIds();
    tqfuzz::FuzzInput in(data, size);
    const uint16_t pid = pids[in.u16() % pids.size()];
    const int sensor = in.choice(kLastSensorType + 1);
    const TQPixelType pixelType = static_cast<TQPixelType>(in.choice(5));
    const unsigned extraValues = in.choice(4);

    tqfuzz::ErrorSlot error;
    tq_device_t* device = tq_create_virtual_device(deviceInfoConfig::kMakerVid, pid, "fuzz device", error.out());
    if (device == nullptr) {
        return 0;
    }
    ContextOwner owner;
    owner.context = tq_create_frame_processor_context(device, error.out());
    error.clear();
    tq_delete_device(device, error.out());
    error.clear();
    if (owner.context == nullptr) {
        return 0;
    }
    owner.processor = tq_create_frame_processor(owner.context, static_cast<TQSensorType>(sensor), error.out());
    if (owner.processor == nullptr) {
        return 0;
    }
    std::vector<std::string> values;
    for (const std::string& line : fptest::schemaLines(owner.processor)) {
        values.push_back(fptest::schemaValue(line));
    }
    for (std::string& value : values) {
        if (in.byte() & 1) {
            value = in.line();
        }
    }
    for (unsigned i = 0; i < extraValues; ++i) {
        values.push_back(in.line());
    }
    // The same texts through the exported value readers the chains use.
    for (const std::string& value : values) {
        bool b;
        int i;
        float f;
        double d;
        cvt2Boolean(value, b);
        cvt2Int(value, i);
        cvt2Float(value, f);
        cvt2Double(value, d);
    }
    std::vector<const char*> argv;
    for (const std::string& value : values) {
        argv.push_back(value.c_str());
    }
    tq_frame_processor_update_config(owner.processor, static_cast<uint8_t>(argv.size()), argv.data(), error.out());
    // A refused update leaves the chain as it was, which the frame then goes through.
    error.clear();

    tqfuzz::FramePtr frame(
        tq_create_video_frame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, kFrameWidth, kFrameHeight, 0, error.out()));
    if (frame) {
        tq_video_frame_set_pixel_type(frame.get(), pixelType, error.out());
        error.clear();
        uint8_t* pixels = tq_frame_get_data(frame.get(), error.out());
        const uint32_t bytes = tq_frame_get_data_size(frame.get(), error.out());
        for (uint32_t i = 0; pixels != nullptr && i < bytes; ++i) {
            pixels[i] = static_cast<uint8_t>(i * 29 + 3);
        }
        tqfuzz::FramePtr output(tq_frame_processor_process_frame(owner.processor, frame.get(), error.out()));
    }
    return 0;
}
