#include "commands.h"

#include "depth_frames.h"
#include "device_catalog.h"
#include "device_chain.h"
#include "filter_timings.h"
#include "frame_plan.h"
#include "input_frames.h"
#include "preview.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace tqdepth {

namespace {

std::string milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", ms);
    return text;
}

double toMs(uint64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

// The filters of a run in the order they first ran, with their summed times and run counts.
struct FilterTotal {
    std::string name;
    uint64_t ns = 0;
    size_t runs = 0;
};

void addTimes(std::vector<FilterTotal>& totals, const std::vector<FilterTime>& times) {
    for (const FilterTime& time : times) {
        auto total =
            std::find_if(totals.begin(), totals.end(), [&](const FilterTotal& t) { return t.name == time.name; });
        if (total == totals.end()) {
            totals.push_back({time.name, 0, 0});
            total = totals.end() - 1;
        }
        total->ns += time.ns;
        ++total->runs;
    }
}

std::string timesText(const std::vector<FilterTime>& times) {
    if (times.empty()) {
        return "no filter ran";
    }
    std::string text;
    for (const FilterTime& time : times) {
        text += (text.empty() ? "" : ", ") + time.name + " " + milliseconds(toMs(time.ns));
    }
    return text;
}

std::string counted(size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string chainTitle(const ChainOptions& options) {
    const DeviceClassEntry entry = deviceClassOf(options.device);
    return deviceIdText(options.device) + " (" + entry.name + ") sensor " + std::to_string(options.sensor) + " (" +
           sensorName(options.sensor) + ")";
}

}  // namespace

int runChain(const ChainOptions& options, std::ostream& out) {
    DeviceChain chain(options.device, options.sensor, options.runTimeClass);
    if (options.schemaOnly) {
        out << chain.schema();
        return 0;
    }
    InputFrames inputs(options.frames, options.input);
    chain.apply(options.settings);
    if (!options.alignmentFile.empty()) {
        chain.align(readAlignmentFile(options.alignmentFile));
    }

    makeOutputDirectories(options.frames);
    const std::string title = chainTitle(options);
    out << "chain of " << title << "\n";
    announceSyntheticFrames(options.frames, out);

    FilterTimings timings;
    double totalMs = 0;
    std::vector<FilterTotal> totals;
    const std::vector<FramePlan>& plans = inputs.plans();
    for (size_t i = 0; i < plans.size(); ++i) {
        const FramePlan& plan = plans[i];
        const InputFrames::Frame input = inputs.load(i, out);

        timings.take();
        const auto start = std::chrono::steady_clock::now();
        FramePtr result;
        try {
            result = chain.process(input.frame.get());
        } catch (const HostError& error) {
            throw std::runtime_error("the chain failed on " + plan.name + ": " + error.hostMessage());
        }
        const auto stop = std::chrono::steady_clock::now();
        const std::vector<FilterTime> times = timings.take();
        if (!result) {
            throw std::runtime_error("the chain returned no frame for " + plan.name);
        }
        DepthImage output;
        try {
            output = depthImageOf(result.get());
        } catch (const std::exception& e) {
            throw std::runtime_error("the chain gave no usable depth for " + plan.name + ": " + e.what());
        }

        writeResult(plan, options.frames, input.image, output, inputs.previewRange());

        const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
        totalMs += ms;
        addTimes(totals, times);
        out << plan.name << "  " << sizesText(input.image, output) << "  total " << milliseconds(ms) << "  "
            << timesText(times);
        // With no filter run the chain hands back a copy of its input; a filter whose work leaves the
        // pixels as they were has still run, and its time says so.
        if (times.empty()) {
            out << "  (output = input)";
        }
        out << "\n";
    }

    out << title << ": " << counted(plans.size(), "frame") << ", mean "
        << milliseconds(totalMs / static_cast<double>(plans.size())) << " per frame\n";
    if (!totals.empty()) {
        out << "mean per run:";
        for (size_t i = 0; i < totals.size(); ++i) {
            out << (i > 0 ? "," : "") << " " << totals[i].name << " "
                << milliseconds(toMs(totals[i].ns) / static_cast<double>(totals[i].runs)) << " ("
                << counted(totals[i].runs, "run") << ")";
        }
        out << "\n";
    }
    announceOutputs(options.frames, out);
    return 0;
}

}  // namespace tqdepth
