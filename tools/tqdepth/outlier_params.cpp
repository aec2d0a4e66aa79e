#include "outlier_params.h"

#include "command_line.h"
#include "filter_catalog.h"
#include "frame_plan.h"
#include "params_ini.h"
#include "refine/engines/disp_outliers_engine.h"
#include "refine/engines/disp_outliers_ini.h"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace tqdepth {

namespace {

constexpr const char* kOutliersFilter = "DispOutliersFilter";
constexpr const char* kRefinePlugin = "librefine.so";

// The engine's and parameter files' exports of the librefine.so the host loaded.
struct OutlierExports {
    decltype(&load_do_filter_params) load = nullptr;
    decltype(&writeConfigAsIni) write = nullptr;
    decltype(&do_filter_init) init = nullptr;
    decltype(&do_filter_impl) impl = nullptr;
    decltype(&do_filter_deinit) deinit = nullptr;
};

template <class Fn>
void findExport(void* library, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (fn == nullptr) {
        throw std::runtime_error(std::string(kRefinePlugin) + " has no export " + name);
    }
}

OutlierExports outlierExports() {
    for (const std::string& path : loadedPluginPaths()) {
        const size_t slash = path.find_last_of('/');
        if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, kRefinePlugin) != 0) {
            continue;
        }
        // The host keeps the plug-in loaded; this takes one more reference on it for the tool's lifetime.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            break;
        }
        OutlierExports x;
        findExport(library, "load_do_filter_params", x.load);
        findExport(library, "writeConfigAsIni", x.write);
        findExport(library, "do_filter_init", x.init);
        findExport(library, "do_filter_impl", x.impl);
        findExport(library, "do_filter_deinit", x.deinit);
        return x;
    }
    throw std::runtime_error(std::string("--params-ini needs ") + kRefinePlugin + ", which the host did not load");
}

// The engine for the record, released as its owner must.
struct EngineDeleter {
    decltype(&do_filter_deinit) deinit;
    void operator()(DoFilterHandle* handle) const {
        deinit(handle);
        std::free(handle);
    }
};

}  // namespace

void checkParamsIniOptions(const Options& options) {
    if (options.paramsIni.empty()) {
        if (!options.saveParamsIni.empty()) {
            throw UsageError("--save-params-ini writes the record read with --params-ini; give both");
        }
        return;
    }
    if (options.filter == kParamsIniFilter) {
        if (!options.saveParamsIni.empty()) {
            throw UsageError(std::string("--save-params-ini is for ") + kOutliersFilter + "; " + kParamsIniFilter +
                             " takes its parameter file as it is");
        }
        if (!options.settings.empty()) {
            throw UsageError("--params-ini sets every parameter; put the values of --set into the file instead");
        }
        return;
    }
    if (options.filter != kOutliersFilter) {
        throw UsageError(std::string("--params-ini is for ") + kOutliersFilter + " and " + kParamsIniFilter +
                         ", not " + options.filter);
    }
    if (options.input.raw.enabled) {
        throw UsageError("--params-ini runs over depth or disparity images, not raw frames");
    }
    if (!options.settings.empty()) {
        throw UsageError("--params-ini takes every value from the file; --set has nothing to set");
    }
}

int runOutliersWithParams(const Options& options, std::ostream& out) {
    const OutlierExports x = outlierExports();
    DispOutliersFilterParams record{};
    if (x.load(options.paramsIni.c_str(), record) != 0) {
        throw std::runtime_error("cannot read the parameter file " + options.paramsIni);
    }
    const int width = record.spec_params.img_width;
    const int height = record.spec_params.img_height;
    const SampleKind kind = options.input.disparity.enabled ? SampleKind::DisparityCodes : SampleKind::Depth;
    const std::vector<FramePlan> plans = planFrames(options.frames, kind);
    refuseOverwritingInputs(plans, options.frames);
    std::unique_ptr<DoFilterHandle, EngineDeleter> engine(x.init(record), EngineDeleter{x.deinit});
    if (!engine) {
        throw std::runtime_error("no disparity-outlier engine for " + sizeText(width, height) +
                                 " (see the message above)");
    }
    makeOutputDirectories(options.frames);
    announceSyntheticFrames(options.frames, out);
    DepthRange range;
    for (size_t i = 0; i < plans.size(); ++i) {
        const FramePlan& plan = plans[i];
        const DepthImage input = loadFrame(plan, options.frames, static_cast<int>(i), kind);
        if (input.width != width || input.height != height) {
            throw std::runtime_error(plan.name + " is " + sizeText(input.width, input.height) + " but " +
                                     options.paramsIni + " is for " + sizeText(width, height));
        }
        if (options.frames.preview && i == 0) {
            range = choosePreviewRange(input, plan.name, out);
        }
        DepthImage output = input;
        if (x.impl(engine.get(), output.pixels.data(), width, height, record) != 0) {
            throw std::runtime_error(std::string(kOutliersFilter) + " failed on " + plan.name);
        }
        writeResult(plan, options.frames, input, output, range);
        out << plan.name << "  " << sizesText(input, output) << "\n";
    }
    out << kOutliersFilter << ": " << plans.size() << " frames with the parameters of " << options.paramsIni << "\n";
    announceOutputs(options.frames, out);
    if (!options.saveParamsIni.empty()) {
        x.write(record, options.saveParamsIni.c_str());
        out << "parameters written to " << options.saveParamsIni << "\n";
    }
    return 0;
}

}  // namespace tqdepth
