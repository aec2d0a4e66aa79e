#include "commands.h"

#include "depth_frames.h"
#include "filter_catalog.h"
#include "host_handles.h"
#include "image_io.h"
#include "preview.h"
#include "synthetic.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tqdepth {

namespace fs = std::filesystem;

namespace {

// One frame of the run: where it comes from and under which names its results are written.
struct FramePlan {
    std::string source;  // input path; empty for a synthetic frame
    std::string name;    // output file name
    std::string previewName;
    ImageFormat format = ImageFormat::Png;
};

SampleKind sampleKind(const Options& options) {
    return options.disparity.enabled ? SampleKind::DisparityCodes : SampleKind::Depth;
}

std::string previewNameFor(const std::string& name) {
    return fs::path(name).stem().string() + ".png";
}

// Every input is checked before anything is written, so a bad file at the end of a long list cannot
// leave a half-done output directory behind.
std::vector<FramePlan> planFrames(const Options& options) {
    std::vector<FramePlan> plans;
    if (options.inputs.empty()) {
        for (int i = 0; i < options.frames; ++i) {
            FramePlan plan;
            plan.name = syntheticFrameName(i);
            plan.previewName = previewNameFor(plan.name);
            plans.push_back(plan);
        }
        return plans;
    }
    std::map<std::string, std::string> byName;
    std::map<std::string, std::string> byPreviewName;
    for (const std::string& input : options.inputs) {
        FramePlan plan;
        plan.source = input;
        plan.name = fs::path(input).filename().string();
        plan.previewName = previewNameFor(plan.name);
        plan.format = probeDepthImage(input, sampleKind(options)).format;
        // Two inputs of one name would silently overwrite each other's output.
        if (!byName.emplace(plan.name, input).second) {
            throw std::runtime_error("inputs " + byName[plan.name] + " and " + input + " would both be written as " +
                                     plan.name);
        }
        if (options.preview && !byPreviewName.emplace(plan.previewName, input).second) {
            throw std::runtime_error("inputs " + byPreviewName[plan.previewName] + " and " + input +
                                     " would both be previewed as preview/" + plan.previewName);
        }
        plans.push_back(plan);
    }
    return plans;
}

using FileId = std::pair<dev_t, ino_t>;

bool fileId(const std::string& path, FileId* id) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    *id = {status.st_dev, status.st_ino};
    return true;
}

// Writing into the directory the inputs come from must never replace an input with its own result.
void refuseOverwritingInputs(const std::vector<FramePlan>& plans, const Options& options) {
    std::set<FileId> inputs;
    for (const FramePlan& plan : plans) {
        FileId id;
        if (!plan.source.empty() && fileId(plan.source, &id)) {
            inputs.insert(id);
        }
    }
    if (inputs.empty()) {
        return;
    }
    const fs::path outDir(options.outputDir);
    for (const FramePlan& plan : plans) {
        std::vector<fs::path> targets{outDir / plan.name};
        if (options.preview) {
            targets.push_back(outDir / "preview" / plan.previewName);
        }
        for (const fs::path& target : targets) {
            FileId id;
            if (fileId(target.string(), &id) && inputs.count(id) != 0) {
                throw std::runtime_error("writing " + target.string() + " would overwrite an input; choose another -o");
            }
        }
    }
}

void makeDirectory(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir)) {
        throw std::runtime_error("cannot create output directory " + dir.string() +
                                 (error ? ": " + error.message() : ": a file of that name is in the way"));
    }
}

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

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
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
        const std::string range = number(item->min) + ".." + number(item->max);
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

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Where the colour map starts and ends for the whole run, from the first frame.
DepthRange choosePreviewRange(const DepthImage& first, const std::string& name, std::ostream& out) {
    if (const std::optional<DepthRange> range = previewRange(first)) {
        out << "preview colour range: " << range->nearest << ".." << range->farthest
            << " mm (1st to 99th percentile of " << name << ")\n";
        return *range;
    }
    // Nothing to measure: a span typical of indoor depth keeps later frames readable.
    const DepthRange fallback{300, 5000};
    out << "preview colour range: " << fallback.nearest << ".." << fallback.farthest << " mm (" << name
        << " has no valid pixels)\n";
    return fallback;
}

}  // namespace

int runFilter(const Options& options, std::ostream& out) {
    const std::vector<FramePlan> plans = planFrames(options);
    refuseOverwritingInputs(plans, options);
    FilterPtr filter = createFilter(options.filter);
    applySettings(filter.get(), options.filter, options.settings);

    const fs::path outDir(options.outputDir);
    const fs::path previewDir = outDir / "preview";
    makeDirectory(outDir);
    if (options.preview) {
        makeDirectory(previewDir);
    }
    if (options.inputs.empty()) {
        out << "no inputs: generating " << options.frames << " synthetic frames of "
            << sizeText(options.width, options.height) << "\n";
    }

    DepthFrameMaker frames(options.disparity);
    DepthRange range;
    double totalMs = 0;
    for (size_t i = 0; i < plans.size(); ++i) {
        const FramePlan& plan = plans[i];
        const DepthImage input = plan.source.empty()
                                     ? syntheticFrame(options.width, options.height, static_cast<int>(i))
                                     : readDepthImage(plan.source, nullptr, sampleKind(options));
        if (options.preview && i == 0) {
            range = choosePreviewRange(input, plan.name, out);
        }
        FramePtr frame = frames.make(input, i);

        tq_error* error = nullptr;
        const auto start = std::chrono::steady_clock::now();
        FramePtr result(tq_filter_process(filter.get(), frame.get(), &error));
        const auto stop = std::chrono::steady_clock::now();
        if (error != nullptr) {
            const std::string message = tq_error_get_message(error);
            tq_delete_error(error);
            throw std::runtime_error(options.filter + " failed on " + plan.name + ": " + message);
        }
        if (!result) {
            throw std::runtime_error(options.filter + " returned no frame for " + plan.name);
        }
        DepthImage output;
        try {
            output = depthImageOf(result.get());
        } catch (const std::exception& e) {
            throw std::runtime_error(options.filter + " gave no usable depth for " + plan.name + ": " + e.what());
        }

        writeDepthImage((outDir / plan.name).string(), output, plan.format);
        if (options.preview) {
            writeRgbPng((previewDir / plan.previewName).string(),
                        sideBySide(colourise(input, range), colourise(output, range)));
        }

        const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
        totalMs += ms;
        char line[64];
        std::snprintf(line, sizeof line, "%9.3f ms", ms);
        out << plan.name << "  " << sizeText(input.width, input.height);
        if (output.width != input.width || output.height != input.height) {
            out << " -> " << sizeText(output.width, output.height);
        }
        out << "  " << line << "\n";
    }

    char mean[64];
    std::snprintf(mean, sizeof mean, "%.3f", totalMs / static_cast<double>(plans.size()));
    out << options.filter << ": " << plans.size() << " frames, mean " << mean << " ms per filter call\n";
    out << "outputs written to " << outDir.string() << "/\n";
    if (options.preview) {
        out << "previews (input | output) written to " << previewDir.string() << "/\n";
    }
    return 0;
}

}  // namespace tqdepth
