// The fixture of the tests that drive the filters deriving their working parameters from a frame's depth
// facts (the spatial and speckle filters) through the host by name: frames of plain depth, stereo depth or
// disparity carrying the facts of their stream, several filters in one test, tables of refused
// configurations and frames, and frames and reconfiguration from several threads at once.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "support/filter_test.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace tqtest {

// What a frame tells the filters about its stream; plain depth unless set otherwise.
struct DepthFacts {
    TQPixelType pixelType = TQ_PIXEL_TYPE_TOF_DEPTH;
    float valueScale = 1.0f;
    uint8_t availableBits = 16;
    int32_t dispIntPlace = 0;
    float baseline = 0.0f;
    double fx = 0.0;
    uint8_t packMode = 0;
    uint8_t isDualCamera = 0;
};

// A depth frame of width x height holding the pixels, with a stream profile that carries the facts (a
// disparity-based one for every pixel type but plain depth).
inline FramePtr makeFactsFrame(const std::vector<uint16_t>& pixels, uint32_t width, uint32_t height,
                               const DepthFacts& facts) {
    tq_error* error = nullptr;
    TQDisparityParam param{};
    param.baseline = facts.baseline;
    param.fx = facts.fx;
    param.dispIntPlace = facts.dispIntPlace;
    param.packMode = facts.packMode;
    param.isDualCamera = facts.isDualCamera;
    ProfilePtr profile(facts.pixelType == TQ_PIXEL_TYPE_TOF_DEPTH
                           ? tq_create_video_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, width, height, 30, &error)
                           : tq_create_disparity_based_stream_profile(TQ_FRAME_DEPTH, TQ_FORMAT_Y16, width, height, 30,
                                                                      param, &error));
    FramePtr frame(error == nullptr ? tq_create_frame_from_stream_profile(profile.get(), &error) : nullptr);
    if (frame) {
        tq_video_frame_set_pixel_type(frame.get(), facts.pixelType, &error);
        tq_depth_frame_set_value_scale(frame.get(), facts.valueScale, &error);
        tq_video_frame_set_pixel_available_bit_size(frame.get(), facts.availableBits, &error);
        uint8_t* data = tq_frame_get_data(frame.get(), &error);
        if (data != nullptr) std::memcpy(data, pixels.data(), pixels.size() * sizeof(uint16_t));
    }
    EXPECT_EQ(error, nullptr);
    tq_delete_error(error);
    return frame;
}

// A configuration the named filter must refuse, with the message and argument of its error.
struct RefusedConfig {
    const char* filter;
    std::vector<const char*> argv;
    const char* message;
    const char* args;
};

// How many outputs of each of two frames were missing or neither of the two results allowed for it.
struct WrongOutputs {
    int first = 0;
    int second = 0;
};

class DepthFactsFilterTest : public HostFilterTest {
protected:
    explicit DepthFactsFilterTest(const char* firstFilter) : HostFilterTest(firstFilter) {}

    using HostFilterTest::run;

    // Starts over with a new instance of the named filter.
    void use(const char* name) {
        filterName_ = name;
        SetUp();
    }

    // The output pixels of a frame the facts describe; the frame must be accepted and come back unchanged.
    std::vector<uint16_t> run(const std::vector<uint16_t>& pixels, uint32_t width, uint32_t height,
                              const DepthFacts& facts = DepthFacts{}) {
        FramePtr input = makeFactsFrame(pixels, width, height, facts);
        return run(input.get());
    }

    // A frame the facts describe must be refused with the given error.
    void expectRefused(const std::vector<uint16_t>& pixels, uint32_t width, uint32_t height, const DepthFacts& facts,
                       const char* message, const char* function, const char* args, int type) {
        FramePtr input = makeFactsFrame(pixels, width, height, facts);
        ErrorSlot error;
        FramePtr output(tq_filter_process(filter_.get(), input.get(), error.out()));
        EXPECT_FALSE(output);
        EXPECT_EQ(error.message(), message);
        EXPECT_EQ(error.function(), function);
        EXPECT_EQ(error.args(), args);
        EXPECT_EQ(error.type(), type);
    }

    // Each configuration, given to a new instance of its filter, is refused with its error (type 4, from
    // update_filter_config).
    void expectRefusedConfigs(const std::vector<RefusedConfig>& cases) {
        for (const RefusedConfig& c : cases) {
            SCOPED_TRACE(testing::Message() << c.filter << " " << c.args);
            use(c.filter);
            expectRefusedConfig(c.argv, c.message, c.args);
        }
    }

    // Processes `first` on this thread and `second` on another, `frames` times each, while a third thread
    // switches the filter between the two configurations without pause. Every output must be one of the
    // two results given for its frame (in either order): frame facts and configuration are never mixed.
    WrongOutputs runWhileReconfiguring(const std::vector<const char*> (&configs)[2], const tq_frame_t* first,
                                       const std::vector<uint16_t> (&firstResults)[2], const tq_frame_t* second,
                                       const std::vector<uint16_t> (&secondResults)[2], int frames) {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int i = 0; !done.load(); ++i) {
                ErrorSlot error;
                updateConfig(filter_.get(), configs[i % 2], error);
            }
        });
        // Counts the frames that failed or came out as neither result.
        const auto process = [&](const tq_frame_t* input, const std::vector<uint16_t>(&results)[2]) {
            int wrong = 0;
            for (int frame = 0; frame < frames; ++frame) {
                ErrorSlot error;
                FramePtr output(tq_filter_process(filter_.get(), input, error.out()));
                const std::vector<uint16_t> pixels = output ? pixelsOf(output.get()) : std::vector<uint16_t>{};
                wrong += pixels != results[0] && pixels != results[1];
            }
            return wrong;
        };
        WrongOutputs wrong;
        std::thread other([&] { wrong.second = process(second, secondResults); });
        wrong.first = process(first, firstResults);
        other.join();
        done = true;
        writer.join();
        return wrong;
    }
};

}  // namespace tqtest
