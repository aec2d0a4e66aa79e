// tqsoak: a long run of every device chain class and every filter the host can create, with the frame
// size and the configuration changing on the way, reporting the process's resident memory at the start,
// once the buffers of every size have been made, and at the end. Memory that keeps growing after the
// warm-up is a leak or an unbounded cache; the run prints the figures and fails when the growth is
// beyond a margin.
//
//   tqsoak [--frames N]   (default 10000 frames per chain class and per filter)
//
// The figures go to standard error; standard output carries the filters' own diagnostics for the frames
// they refuse, so `tqsoak >/dev/null` leaves the figures alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framepipe/device_tables.h"
#include "framepipe/frame_processor_exports.h"
#include "framepipe/framepipe_helpers.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

constexpr int kDefaultFrames = 10000;
// The frame size changes every kSizePeriod frames, the configuration every kConfigPeriod frames.
constexpr int kSizePeriod = 1000;
constexpr int kConfigPeriod = 250;
struct Size {
    uint32_t width, height;
};
constexpr Size kSizes[] = {{160, 120}, {96, 64}, {212, 118}};
// Growth after the warm-up that is still taken as noise of the allocator (in KiB).
constexpr long kGrowthMarginKiB = 4096;

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) {
            return std::atol(line.c_str() + length + 1);
        }
    }
    return -1;
}

long residentKiB() { return statusKiB("VmRSS"); }

using tqtest::ErrorSlot;
using tqtest::FramePtr;

// The disparity parameters of a stereo depth camera, so the filters that read the stream profile run.
TQDisparityParam stereoParams() {
    TQDisparityParam p{};
    p.baseline = 50.0f;
    p.fx = 480.0;
    p.bitSize = 12;
    p.unit = 1.0f;
    p.dispIntPlace = 8;
    p.isDualCamera = 1;
    return p;
}

// A depth-like frame: a slanted plane with holes, different for every frame number, on a disparity-based
// stream profile of its own size.
FramePtr depthFrame(TQFrameType type, TQFormat format, TQPixelType pixelType, Size size, int n) {
    ErrorSlot error;
    FramePtr frame(tq_create_video_frame(type, format, size.width, size.height, 0, error.out()));
    if (!frame) {
        return nullptr;
    }
    tqtest::ProfilePtr profile(tq_create_disparity_based_stream_profile(type, format, size.width, size.height, 30,
                                                                       stereoParams(), error.out()));
    if (profile) {
        tq_frame_set_stream_profile(frame.get(), profile.get(), error.out());
    }
    tq_video_frame_set_pixel_type(frame.get(), pixelType, error.out());
    uint8_t* data = tq_frame_get_data(frame.get(), error.out());
    const uint32_t bytes = tq_frame_get_data_size(frame.get(), error.out());
    if (format == TQ_FORMAT_Y16 && data != nullptr) {
        for (uint32_t i = 0; i + 1 < bytes; i += 2) {
            const uint32_t p = i / 2;
            const uint32_t x = p % size.width;
            const uint32_t y = p / size.width;
            const uint16_t v = (x * 7 + y * 3 + static_cast<uint32_t>(n)) % 97 == 0
                                   ? 0
                                   : static_cast<uint16_t>(600 + x * 4 + y * 2 + n % 50);
            std::memcpy(data + i, &v, 2);
        }
    } else {
        for (uint32_t i = 0; data != nullptr && i < bytes; ++i) {
            data[i] = static_cast<uint8_t>(i * 13 + static_cast<uint32_t>(n));
        }
    }
    return frame;
}

struct Tally {
    long frames = 0;
    long outputs = 0;
    std::map<std::string, long> errors;
};

void countResult(Tally& tally, FramePtr output, const ErrorSlot& error) {
    ++tally.frames;
    if (output) {
        ++tally.outputs;
    } else if (error) {
        ++tally.errors[error.message()];
    }
}

void configureChain(FrameProcessorHandle* processor, int configuration) {
    std::map<std::string, std::string> with;
    if (configuration % 2 == 1) {
        with["FrameMirror#255"] = "1";
        with["FrameRotate#0"] = "90";
    }
    ErrorSlot error;
    fptest::publishValuesWith(processor, with, error.out());
}

struct SensorInput {
    int sensor;
    TQFrameType type;
    TQFormat format;
    TQPixelType pixelType;
};
const SensorInput kSensorInputs[] = {
    {TQ_SENSOR_DEPTH, TQ_FRAME_DEPTH, TQ_FORMAT_Y16, TQ_PIXEL_TYPE_D2D_DEPTH},
    {TQ_SENSOR_IR, TQ_FRAME_IR, TQ_FORMAT_Y10, TQ_PIXEL_TYPE_UNKNOWN},
    {TQ_SENSOR_IR_LEFT, TQ_FRAME_IR, TQ_FORMAT_Y10, TQ_PIXEL_TYPE_UNKNOWN},
    {TQ_SENSOR_COLOR, TQ_FRAME_COLOR, TQ_FORMAT_Y16, TQ_PIXEL_TYPE_UNKNOWN},
};

struct DeviceClassRun {
    const char* name;
    uint16_t vid;
    uint16_t pid;
    int runTimeType;  // -1: a fixed product list
};

Tally soakChain(const DeviceClassRun& device, const SensorInput& input, int frames) {
    Tally tally;
    ErrorSlot error;
    if (device.runTimeType >= 0) {
        const deviceInfoConfig::DeviceIdentifier id{device.vid, device.pid};
        tq_set_device_info_data(device.runTimeType, reinterpret_cast<const uint8_t*>(&id), sizeof id, error.out());
    }
    tq_device_t* handle = tq_create_virtual_device(device.vid, device.pid, device.name, error.out());
    FrameProcessorContextHandle* context = handle ? tq_create_frame_processor_context(handle, error.out()) : nullptr;
    tq_delete_device(handle, error.out());
    FrameProcessorHandle* processor =
        context ? tq_create_frame_processor(context, static_cast<TQSensorType>(input.sensor), error.out()) : nullptr;
    const char* schema = processor ? tq_frame_processor_get_config_schema(processor, error.out()) : nullptr;
    if (schema != nullptr && *schema != '\0') {
        for (int n = 0; n < frames; ++n) {
            if (n % kConfigPeriod == 0) {
                configureChain(processor, n / kConfigPeriod);
            }
            FramePtr frame = depthFrame(input.type, input.format, input.pixelType,
                                        kSizes[(n / kSizePeriod) % std::size(kSizes)], n);
            FramePtr output(tq_frame_processor_process_frame(processor, frame.get(), error.out()));
            countResult(tally, std::move(output), error);
        }
    }
    tq_destroy_frame_processor(processor, error.out());
    tq_destroy_frame_processor_context(context, error.out());
    if (device.runTimeType >= 0) {
        tq_set_device_info_data(device.runTimeType, nullptr, 0, error.out());
    }
    return tally;
}

// Every item at its default, or (odd configurations) one step above it within its range.
void configureFilter(tq_filter_t* filter, int configuration) {
    ErrorSlot error;
    tq_filter_config_schema_list_t* list = tq_filter_get_config_schema_list(filter, error.out());
    const uint32_t count = list ? tq_filter_config_schema_list_get_count(list, error.out()) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const tq_filter_config_schema_item item = tq_filter_config_schema_list_get_item(list, i, error.out());
        if (error || item.name == nullptr) continue;
        double value = item.def;
        if (configuration % 2 == 1) {
            value = item.def + item.step <= item.max ? item.def + item.step : item.min;
        }
        tq_filter_set_config_value(filter, item.name, value, error.out());
    }
    tq_delete_filter_config_schema_list(list, error.out());
}

Tally soakFilter(const char* name, int frames) {
    Tally tally;
    ErrorSlot error;
    tq_filter_t* filter = tq_create_filter(name, error.out());
    if (filter == nullptr) {
        ++tally.errors[error ? error.message() : "not created"];
        return tally;
    }
    for (int n = 0; n < frames; ++n) {
        if (n % kConfigPeriod == 0) {
            configureFilter(filter, n / kConfigPeriod);
        }
        FramePtr frame = depthFrame(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, TQ_PIXEL_TYPE_TOF_DEPTH,
                                    kSizes[(n / kSizePeriod) % std::size(kSizes)], n);
        FramePtr output(tq_filter_process(filter, frame.get(), error.out()));
        countResult(tally, std::move(output), error);
    }
    tq_delete_filter(filter, error.out());
    return tally;
}

void report(const std::string& what, const Tally& tally, long startKiB) {
    std::fprintf(stderr, "%-44s %6ld frames %6ld outputs  rss %7ld KiB (%+ld)\n", what.c_str(), tally.frames, tally.outputs,
                residentKiB(), residentKiB() - startKiB);
    for (const auto& [message, count] : tally.errors) {
        std::fprintf(stderr, "    %ld x %s\n", count, message.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = kDefaultFrames;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        frames = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: tqsoak [--frames N]\n");
        return 2;
    }
    if (frames < kSizePeriod * static_cast<int>(std::size(kSizes))) {
        std::fprintf(stderr, "tqsoak: --frames must be at least %d, so every size is seen\n",
                     kSizePeriod * static_cast<int>(std::size(kSizes)));
        return 2;
    }
    const long startKiB = residentKiB();
    std::fprintf(stderr, "tqsoak: %d frames per chain and per filter; rss at start %ld KiB\n", frames, startKiB);

    // One product of every device class; the three run-time classes through their tables.
    using namespace deviceInfoConfig;
    const DeviceClassRun devices[] = {
        {"Alder", 0x1111, 0x0101, kAlderDeviceType},   {"Cedar", 0x1111, 0x0102, kCedarDeviceType},
        {"Birch", 0x1111, 0x0103, kBirchDeviceType},   {"Spruce", kMakerVid, SpruceDevPids.front(), -1},
        {"Hazel", kMakerVid, HazelDevPids.front(), -1}, {"Poplar", kMakerVid, PoplarDevPids.front(), -1},
        {"Maple", kMakerVid, MapleDevPids.front(), -1}, {"Juniper", kMakerVid, JuniperDevPids.front(), -1},
        {"SpecialOpenNI", kMakerVid, SpecialOpenNIDevPids.front(), -1},
        {"SpecialOpenNIMax", kMakerVid, SpecialOpenNIMaxDevPids.front(), -1},
        {"NormalOpenNI", kMakerVid, NormalOpenNIDevPids.front(), -1},
        {"Rowan", kMakerVid, RowanDevPids.front(), -1},
    };
    // The warm-up: one pass of every chain and filter over every size, so the buffers of each exist.
    const int warmFrames = kSizePeriod * static_cast<int>(std::size(kSizes));
    for (const DeviceClassRun& device : devices) {
        for (const SensorInput& input : kSensorInputs) soakChain(device, input, warmFrames / 10);
    }
    ErrorSlot error;
    const uint32_t filterCount = tq_get_registered_filter_count(error.out());
    std::vector<std::string> filterNames;
    for (uint32_t i = 0; i < filterCount; ++i) {
        const char* name = tq_get_registered_filter_name(i, error.out());
        if (name != nullptr) filterNames.emplace_back(name);
    }
    for (const std::string& name : filterNames) soakFilter(name.c_str(), warmFrames / 10);
    const long warmKiB = residentKiB();
    std::fprintf(stderr, "rss after warm-up %ld KiB\n", warmKiB);

    for (const DeviceClassRun& device : devices) {
        for (const SensorInput& input : kSensorInputs) {
            const Tally tally = soakChain(device, input, frames);
            if (tally.frames > 0) {
                report(std::string("chain ") + device.name + ", sensor " + std::to_string(input.sensor), tally,
                       warmKiB);
            }
        }
    }
    for (const std::string& name : filterNames) {
        report("filter " + name, soakFilter(name.c_str(), frames), warmKiB);
    }
    const long endKiB = residentKiB();
    std::fprintf(stderr, "tqsoak: rss at start %ld KiB, after warm-up %ld KiB, at end %ld KiB (growth %+ld KiB), peak %ld KiB\n",
                startKiB, warmKiB, endKiB, endKiB - warmKiB, statusKiB("VmHWM"));
    return endKiB - warmKiB > kGrowthMarginKiB ? 1 : 0;
}
