// Several cameras at once, as a host with many devices runs them: each device's chain processes its own
// stream on its own thread while another thread reconfigures the chains between frames. A processor is
// driven by one caller at a time (the host serialises the calls for one device, as it does here with a
// lock per camera); what is under test is that chains of different products, sensors and frame sizes
// share nothing that could mix their frames. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framepipe_helpers.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using namespace tqtest;
using namespace fptest;

constexpr uint16_t kMakerVid = 0x2BC5;
constexpr int kFramesPerCamera = 24;
constexpr int kConfigurations = 2;
constexpr int kFramePauseMicroseconds = 200;

struct Camera {
    const char* name;
    uint16_t pid;
    int sensor;
    TQFrameType type;
    TQFormat format;
    TQPixelType pixelType;
    uint32_t width, height;
};

// Different device classes, sensors, input formats and sizes (none a multiple of another).
const Camera kCameras[] = {
    {"Spruce depth", 0x0670, TQ_SENSOR_DEPTH, TQ_FRAME_DEPTH, TQ_FORMAT_Y16, TQ_PIXEL_TYPE_D2D_DEPTH, 64, 48},
    {"Hazel depth", 0x0660, TQ_SENSOR_DEPTH, TQ_FRAME_DEPTH, TQ_FORMAT_Y16, TQ_PIXEL_TYPE_D2D_DEPTH, 40, 30},
    {"Maple depth", 0x066B, TQ_SENSOR_DEPTH, TQ_FRAME_DEPTH, TQ_FORMAT_Y16, TQ_PIXEL_TYPE_TOF_DEPTH, 33, 17},
    {"Spruce IR, packed", 0x0670, TQ_SENSOR_IR, TQ_FRAME_IR, TQ_FORMAT_Y10, TQ_PIXEL_TYPE_UNKNOWN, 48, 20},
    {"Rowan colour", 0x0841, TQ_SENSOR_COLOR, TQ_FRAME_COLOR, TQ_FORMAT_Y16, TQ_PIXEL_TYPE_UNKNOWN, 52, 36},
};

// Configuration 0 as published with the profile readers off (the test frames carry no stream profile);
// configuration 1 also mirrors and flips, so a frame processed half under each would match neither.
void configure(FrameProcessorHandle* processor, int configuration, tq_error** error) {
    std::map<std::string, std::string> values = {{"NoiseRemovalFilter#255", "0"},
                                                 {"HardwareD2DCorrectionFilter#255", "0"}};
    if (configuration == 1) {
        values["FrameMirror#255"] = "1";
        values["FrameFlip#255"] = "1";
    }
    publishValuesWith(processor, values, error);
}

// Frame n of a camera: every byte depends on the camera, the frame and the position.
FramePtr inputFrame(const Camera& c, int n) {
    FramePtr frame = makeFrame(c.type, c.format, c.pixelType, c.width, c.height);
    ErrorSlot error;
    uint8_t* data = frame ? tq_frame_get_data(frame.get(), error.out()) : nullptr;
    const uint32_t size = frame ? tq_frame_get_data_size(frame.get(), error.out()) : 0;
    for (uint32_t i = 0; data != nullptr && i < size; ++i) {
        data[i] = static_cast<uint8_t>((i * 31 + n * 17 + c.pid) % 251);
    }
    return frame;
}

std::vector<uint16_t> process(FrameProcessorHandle* processor, const tq_frame_t* frame, std::string* failure) {
    ErrorSlot error;
    FramePtr out(tq_frame_processor_process_frame(processor, const_cast<tq_frame_t*>(frame), error.out()));
    if (!out) {
        *failure = error.message();
        return {};
    }
    return pixelsOf(out.get());
}

struct Stream {
    const Camera* camera;
    ContextPtr context;
    ProcessorPtr processor;
    std::vector<FramePtr> inputs;
    std::vector<std::vector<uint16_t>> expected[kConfigurations];
    std::vector<std::vector<uint16_t>> outputs;
    std::vector<std::string> failures;
    std::mutex calls;  // the host's serialisation of one device's calls
};

TEST(ManyCameras, SeveralThreadsRunAndConfigureChainsAtOnce) {
    std::vector<std::unique_ptr<Stream>> streams;
    for (const Camera& c : kCameras) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<Stream>();
        s->camera = &c;
        for (int n = 0; n < kFramesPerCamera; ++n) {
            s->inputs.push_back(inputFrame(c, n));
            ASSERT_TRUE(s->inputs.back());
        }
        // What the chain makes of each frame run alone, under each configuration.
        ContextPtr alone = registerDevice(kMakerVid, c.pid);
        ProcessorPtr reference = processorFor(alone, c.sensor);
        ASSERT_TRUE(reference);
        for (int k = 0; k < kConfigurations; ++k) {
            ErrorSlot error;
            configure(reference.get(), k, error.out());
            ASSERT_FALSE(error) << error.message();
            for (const FramePtr& input : s->inputs) {
                std::string failure;
                s->expected[k].push_back(process(reference.get(), input.get(), &failure));
                ASSERT_TRUE(failure.empty()) << failure;
            }
        }
        // Mirroring and flipping changes every frame, so the two configurations are told apart.
        ASSERT_NE(s->expected[0], s->expected[1]);
        s->context = registerDevice(kMakerVid, c.pid);
        s->processor = processorFor(s->context, c.sensor);
        ErrorSlot error;
        configure(s->processor.get(), 0, error.out());
        ASSERT_FALSE(error) << error.message();
        streams.push_back(std::move(s));
    }

    // Every thread starts at the gate, and the streams pause between frames as a camera does, so the
    // updates land between the frames of every stream rather than before or after them all.
    std::atomic<bool> gate{false};
    std::atomic<int> running{static_cast<int>(streams.size())};
    std::vector<std::thread> threads;
    for (auto& s : streams) {
        threads.emplace_back([&gate, &running, stream = s.get()] {
            while (!gate) std::this_thread::yield();
            for (const FramePtr& input : stream->inputs) {
                std::string failure;
                {
                    std::lock_guard<std::mutex> lock(stream->calls);
                    stream->outputs.push_back(process(stream->processor.get(), input.get(), &failure));
                    stream->failures.push_back(failure);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(kFramePauseMicroseconds));
            }
            --running;
        });
    }
    // Two configuring threads, each switching every camera back and forth while the frames flow.
    std::atomic<int> updates{0};
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            while (!gate) std::this_thread::yield();
            for (int round = 0; running > 0; ++round) {
                for (auto& s : streams) {
                    std::lock_guard<std::mutex> lock(s->calls);
                    tq_error* error = nullptr;
                    configure(s->processor.get(), (round + t) % kConfigurations, &error);
                    if (error == nullptr) ++updates;
                    tq_delete_error(error);
                }
                std::this_thread::yield();
            }
        });
    }
    gate = true;
    for (std::thread& t : threads) t.join();
    EXPECT_GT(updates.load(), 0);

    for (const auto& s : streams) {
        SCOPED_TRACE(s->camera->name);
        ASSERT_EQ(s->outputs.size(), s->inputs.size());
        for (size_t n = 0; n < s->outputs.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_TRUE(s->failures[n].empty()) << s->failures[n];
            // Whole under one configuration or the other: a frame torn between two, or mixed with another
            // camera's, matches neither.
            EXPECT_TRUE(s->outputs[n] == s->expected[0][n] || s->outputs[n] == s->expected[1][n]);
        }
    }
}

}  // namespace
