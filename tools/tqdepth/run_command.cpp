#include "commands.h"

#include "depth_frames.h"
#include "filter_catalog.h"
#include "frame_plan.h"
#include "host_handles.h"
#include "input_frames.h"
#include "outlier_params.h"
#include "params_ini.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace tqdepth {

namespace {

std::string joinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : ", ") + name;
    }
    return joined;
}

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
        if (setting.value < item->min || setting.value > item->max) {
            throw std::runtime_error(what + " is out of range for " + filterName + " (" + range + ")");
        }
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

// The filter's output for one frame; the filter's error, or no frame, ends the run naming the frame.
DepthImage processFrame(tq_filter_t* filter, const Options& options, const tq_frame_t* frame,
                        const std::string& frameName, double* ms) {
    tq_error* error = nullptr;
    const auto start = std::chrono::steady_clock::now();
    FramePtr result(tq_filter_process(filter, frame, &error));
    const auto stop = std::chrono::steady_clock::now();
    *ms = std::chrono::duration<double, std::milli>(stop - start).count();
    if (error != nullptr) {
        const std::string message = tq_error_get_message(error);
        tq_delete_error(error);
        throw std::runtime_error(options.filter + " failed on " + frameName + ": " + message);
    }
    if (!result) {
        throw std::runtime_error(options.filter + " returned no frame for " + frameName);
    }
    try {
        return depthImageOf(result.get());
    } catch (const std::exception& e) {
        throw std::runtime_error(options.filter + " gave no usable depth for " + frameName + ": " + e.what());
    }
}

std::string timeText(double ms) {
    char line[64];
    std::snprintf(line, sizeof line, "%9.3f ms", ms);
    return line;
}

void reportMean(const Options& options, size_t frames, double totalMs, std::ostream& out) {
    char mean[64];
    std::snprintf(mean, sizeof mean, "%.3f", totalMs / static_cast<double>(frames));
    out << options.filter << ": " << frames << " frames, mean " << mean << " ms per filter call\n";
    announceOutputs(options.frames, out);
}

}  // namespace

int runFilter(const Options& options, std::ostream& out) {
    // FalsePositiveFilter takes its parameter file as a blob below; DispOutliersFilter runs its engine.
    if (!options.paramsIni.empty() && options.filter != kParamsIniFilter) {
        return runOutliersWithParams(options, out);
    }
    InputFrames inputs(options.frames, options.input);
    FilterPtr filter = createFilter(options.filter);
    applySettings(filter.get(), options.filter, options.settings);
    if (!options.paramsIni.empty()) applyParamsIni(filter.get(), options.paramsIni);

    makeOutputDirectories(options.frames);
    announceSyntheticFrames(options.frames, out);

    double totalMs = 0;
    const std::vector<FramePlan>& plans = inputs.plans();
    for (size_t i = 0; i < plans.size(); ++i) {
        const FramePlan& plan = plans[i];
        const InputFrames::Frame input = inputs.load(i, out);
        double ms = 0;
        const DepthImage output = processFrame(filter.get(), options, input.frame.get(), plan.name, &ms);
        writeResult(plan, options.frames, input.image, output, inputs.previewRange());
        totalMs += ms;
        out << plan.name << "  " << sizesText(input.image, output) << "  " << timeText(ms) << "\n";
    }
    reportMean(options, plans.size(), totalMs, out);
    return 0;
}

}  // namespace tqdepth
