/*
 * Runs a filter chain over the planned frames, unless the options call for the outlier engine,
 * which then takes the whole run. Each named filter is created through the host and given its
 * settings and optional parameter file, in the order of options.filters. Each frame is loaded and
 * passed through the filters in that order, then turned into a depth image and handed with its
 * input to a ResultWriter. Unless quiet, per-frame sizes, times and progress are printed, then a
 * summary of mean and total times and where results went.
 */
#include "commands.h"

#include "depth_frames.h"
#include "filter_catalog.h"
#include "frame_plan.h"
#include "host_handles.h"
#include "input_frames.h"
#include "outlier_params.h"
#include "params_ini.h"
#include "filter_timings.h"
#include "result_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace tqdepth {

namespace {

using Clock = std::chrono::steady_clock;

std::string joinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : ", ") + name;
    }
    return joined;
}

// Checking the registered list first lets an unknown name get a message listing the available
// filters, noting when no plug-ins are loaded.
FilterPtr createFilter(const std::string& name) {
    const std::vector<std::string> known = registeredFilterNames();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
        const bool pluginsLoaded = !loadedPluginPaths().empty();
        throw std::runtime_error("unknown filter '" + name + "'; available: " + joinNames(known) +
                                 (pluginsLoaded ? "" : " (no plug-ins are loaded)"));
    }
    try {
        return FilterPtr(hostCall("tq_create_filter", [&](tq_error** e) { return tq_create_filter(name.c_str(), e); }));
    } catch (const HostError& error) {
        throw std::runtime_error("cannot create filter " + name + ": " + error.hostMessage());
    }
}

// Refuses what the schema already rules out with a message that says what is allowed; the host then
// has the last word on everything else.
void applySettings(tq_filter_t* filter, const std::string& filterName, const std::vector<Setting>& settings) {
    // Returns before configItems is asked, so a filter without settings is never queried.
    if (settings.empty()) {
        return;
    }
    const std::vector<ConfigItem> items = configItems(filter);
    for (const Setting& setting : settings) {
        const std::string what = setting.name + "=" + setting.text;
        auto item =
            std::find_if(items.begin(), items.end(), [&](const ConfigItem& i) { return i.name == setting.name; });
        if (item == items.end()) {
            std::vector<std::string> names;
            for (const ConfigItem& i : items) {
                names.push_back(i.name);
            }
            throw std::runtime_error(
                "unknown parameter '" + setting.name + "' for " + filterName +
                (names.empty() ? "; it has no configuration items" : "; it has: " + joinNames(names)));
        }
        const std::string range = configNumber(item->min) + ".." + configNumber(item->max);
        // Bounds are inclusive: in a range of 0..10, the value 10 passes and 10.5 fails here,
        // before the whole-number check.
        if (setting.value < item->min || setting.value > item->max) {
            throw std::runtime_error(what + " is out of range for " + filterName + " (" + range + ")");
        }
        // Every non-float type must get a whole number: 2.5 on an integer item of 0..10 passes the
        // range test and fails here.
        if (item->type != TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT && setting.value != std::floor(setting.value)) {
            throw std::runtime_error(what + ": " + setting.name + " of " + filterName + " takes whole numbers (" +
                                     range + ")");
        }
        try {
            hostCall("tq_filter_set_config_value",
                     [&](tq_error** e) { tq_filter_set_config_value(filter, setting.name.c_str(), setting.value, e); });
        } catch (const HostError& error) {
            throw std::runtime_error(filterName + " refused " + what + ": " + error.hostMessage());
        }
    }
}

// One frame through every filter in order; a filter's error, or no frame, ends the run naming the
// filter and the frame.
FramePtr processFrame(const std::vector<FilterPtr>& filters, const Options& options, const tq_frame_t* frame,
                      const std::string& frameName) {
    FramePtr current;
    // filters[i] and options.filters[i] are the same step, since runFilter builds filters in that
    // order.
    for (size_t i = 0; i < filters.size(); ++i) {
        const std::string& name = options.filters[i].name;
        tq_error* error = nullptr;
        // The first filter reads the loaded input frame; each later one reads what its predecessor
        // returned, held in current until replaced below.
        FramePtr result(tq_filter_process(filters[i].get(), current ? current.get() : frame, &error));
        // The error is checked before the result, and its message is copied into a string before
        // tq_delete_error releases it.
        if (error != nullptr) {
            const std::string message = tq_error_get_message(error);
            tq_delete_error(error);
            throw std::runtime_error(name + " failed on " + frameName + ": " + message);
        }
        if (!result) {
            throw std::runtime_error(name + " returned no frame for " + frameName);
        }
        current = std::move(result);
    }
    return current;
}

std::string timeText(double ms) {
    char line[64];
    // Right-aligned in nine characters with three decimals, so 12.3456 becomes "   12.346 ms" and
    // columns line up across frames.
    std::snprintf(line, sizeof line, "%9.3f ms", ms);
    return line;
}

std::string filterNames(const Options& options) {
    std::string names;
    for (const FilterStep& step : options.filters) {
        // Joined with " > " to show the order frames pass through, as in "a > b".
        names += (names.empty() ? "" : " > ") + step.name;
    }
    return names;
}

}  // namespace

int runFilter(const Options& options, std::ostream& out) {
    // FalsePositiveFilter takes its parameter file as a blob below; DispOutliersFilter runs its engine.
    if (runsOutlierEngine(options)) {
        return runOutliersWithParams(options, out);
    }
    InputFrames inputs(options.frames, options.input);
    std::vector<FilterPtr> filters;
    for (const FilterStep& step : options.filters) {
        filters.push_back(createFilter(step.name));
        applySettings(filters.back().get(), step.name, step.settings);
        // Every filter is configured before any frame is loaded, so a rejected value ends the run
        // before anything is written.
        if (!step.paramsIni.empty()) applyParamsIni(filters.back().get(), step.paramsIni);
    }

    const bool quiet = options.frames.quiet;
    announceSyntheticFrames(options.frames, out);
    // Made only after every filter is configured. The writer creates its directories at the first
    // write, and removes any it made that stay empty, so a run that fails early leaves none
    // behind.
    ResultWriter results(options.frames, options.input.disparity.enabled, out);
    FilterTimings timings;
    FilterTotals totals;
    double totalMs = 0;
    const Clock::time_point runStart = Clock::now();
    const std::vector<FramePlan>& plans = inputs.plans();
    for (size_t i = 0; i < plans.size(); ++i) {
        const FramePlan& plan = plans[i];
        const InputFrames::Frame input = inputs.load(i);
        // This take is discarded, so the one right after processFrame covers only this frame's
        // filter calls.
        timings.take();
        const FramePtr result = processFrame(filters, options, input.frame.get(), inputName(plan));
        const std::vector<FilterTime> times = timings.take();
        totals.add(times);
        DepthImage output;
        double valueScale = 1;
        try {
            // valueScale receives the last filter's millimetres per value, which labels the colour
            // bar.
            output = depthImageOf(result.get(), &valueScale);
        } catch (const std::exception& e) {
            throw std::runtime_error(options.filters.back().name + " gave no usable depth for " + inputName(plan) + ": " +
                                     e.what());
        }
        results.write(plan, input.image, output, valueScale);
        double ms = 0;
        for (const FilterTime& time : times) {
            // Times arrive in nanoseconds: 2 500 000 ns adds 2.5 ms.
            ms += static_cast<double>(time.ns) / 1e6;
        }
        totalMs += ms;
        if (!quiet) {
            // One filter prints its single padded time; a chain prints the frame total and then
            // each filter's time.
            out << plan.name << "  " << sizesText(input.image, output) << "  "
                << (filters.size() == 1 ? timeText(ms) : "total " + millisecondsText(ms) + "  " + timesText(times))
                << "  " << progressText(i, plans.size()) << "\n";
        }
    }
    if (!quiet) {
        const double wallSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
        char mean[64];
        std::snprintf(mean, sizeof mean, "%.3f", totalMs / static_cast<double>(plans.size()));
        // With one filter each frame is one call, so the same mean is labelled per filter call.
        out << filterNames(options) << ": " << counted(plans.size(), "frame") << ", mean " << mean
            << (filters.size() == 1 ? " ms per filter call" : " ms per frame") << "\n";
        if (filters.size() > 1) {
            out << totals.meanText() << "\n";
        }
        out << totals.timeSummary(wallSeconds) << "\n";
        results.announce();
    }
    return 0;
}

}  // namespace tqdepth
