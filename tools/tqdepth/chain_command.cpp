#include "commands.h"

#include "depth_frames.h"
#include "device_catalog.h"
#include "device_chain.h"
#include "filter_timings.h"
#include "frame_plan.h"
#include "input_frames.h"
#include "result_writer.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tqdepth {

namespace {

using Clock = std::chrono::steady_clock;

std::string chainTitle(const ChainOptions& options) {
    const DeviceClassEntry entry = deviceClassOf(options.device);
    return deviceIdText(options.device) + " (" + entry.name + ") sensor " + std::to_string(options.sensor) + " (" +
           sensorName(options.sensor) + ")";
}

// The first filter whose run ended as outcome, if any.
const FilterTime* firstWith(const std::vector<FilterTime>& times, TQFilterRunOutcome outcome) {
    for (const FilterTime& time : times) {
        if (time.outcome == outcome) {
            return &time;
        }
    }
    return nullptr;
}

// Why the chain gave no result of its own for a frame, naming the filter when the host heard which; none
// when it did its work. A chain whose filter hands back nothing returns a copy of its input, which must
// not pass for a result.
std::optional<std::string> failureOf(const std::vector<FilterTime>& times, const std::string& frameName,
                                     const std::string& hostMessage) {
    if (!hostMessage.empty()) {
        const FilterTime* failed = firstWith(times, TQ_FILTER_RUN_FAILED);
        return (failed != nullptr ? failed->name : std::string("the chain")) + " failed on " + frameName + ": " +
               hostMessage;
    }
    if (const FilterTime* empty = firstWith(times, TQ_FILTER_RUN_NO_FRAME)) {
        return empty->name + " returned no frame for " + frameName + " (it is not built, or refused the frame)";
    }
    return std::nullopt;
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

    const bool quiet = options.frames.quiet;
    const std::string title = chainTitle(options);
    if (!quiet) {
        out << "chain of " << title << "\n";
    }
    announceSyntheticFrames(options.frames, out);

    ResultWriter results(options.frames, options.input.disparity.enabled, out);
    FilterTimings timings;
    double totalMs = 0;
    FilterTotals totals;
    std::vector<std::string> failures;
    const Clock::time_point runStart = Clock::now();
    const std::vector<FramePlan>& plans = inputs.plans();
    for (size_t i = 0; i < plans.size(); ++i) {
        const FramePlan& plan = plans[i];
        const InputFrames::Frame input = inputs.load(i);

        timings.take();
        const Clock::time_point start = Clock::now();
        FramePtr result;
        std::string hostMessage;
        try {
            result = chain.process(input.frame.get());
        } catch (const HostError& error) {
            hostMessage = error.hostMessage();
        }
        const Clock::time_point stop = Clock::now();
        const std::vector<FilterTime> times = timings.take();
        const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
        totalMs += ms;
        totals.add(times);

        std::optional<std::string> failure = failureOf(times, inputName(plan), hostMessage);
        if (!failure && !result) {
            failure = "the chain returned no frame for " + inputName(plan);
        }
        if (failure) {
            // The frame is not written: what the chain handed back is not its work. The run goes on, so
            // one bad frame does not hide how the others fare, and ends in failure.
            failures.push_back(*failure);
            if (!quiet) {
                out << plan.name << "  failed: " << *failure << "  " << progressText(i, plans.size()) << "\n";
            }
            continue;
        }
        DepthImage output;
        double valueScale = 1;
        try {
            output = depthImageOf(result.get(), &valueScale);
        } catch (const std::exception& e) {
            throw std::runtime_error("the chain gave no usable depth for " + inputName(plan) + ": " + e.what());
        }
        results.write(plan, input.image, output, valueScale);

        if (!quiet) {
            out << plan.name << "  " << sizesText(input.image, output) << "  total " << millisecondsText(ms) << "  "
                << timesText(times);
            // With no filter run the chain hands back a copy of its input; a filter whose work leaves the
            // pixels as they were has still run, and its time says so.
            if (times.empty()) {
                out << "  (output = input)";
            }
            out << "  " << progressText(i, plans.size()) << "\n";
        }
    }
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();

    if (!quiet) {
        out << title << ": " << counted(plans.size(), "frame") << ", mean "
            << millisecondsText(totalMs / static_cast<double>(plans.size())) << " per frame\n";
        if (!totals.empty()) {
            out << totals.meanText() << "\n";
        }
        out << totals.timeSummary(wallSeconds) << "\n";
        results.announce();
    }
    if (!failures.empty()) {
        throw std::runtime_error(std::to_string(failures.size()) + " of " + counted(plans.size(), "frame") +
                                 " failed; first: " + failures.front());
    }
    return 0;
}

}  // namespace tqdepth
