/*
 * Runs the disparity-outlier engine of the host's librefine.so directly, with a parameter record
 * read from an INI file, in place of the DispOutliersFilter filter. checkParamsIniOptions rejects
 * option combinations up front, and runsOutlierEngine picks this path. runOutliersWithParams then
 * resolves the plug-in's exports, loads the record, builds the engine from it, passes every input
 * frame through it to a ResultWriter, and can write the record back. The record's image size fixes
 * the size each frame must have. The engine handle is released through the plug-in's deinit and
 * then std::free, in that order.
 */
#include "outlier_params.h"

#include "command_line.h"
#include "filter_catalog.h"
#include "frame_plan.h"
#include "input_frames.h"
#include "result_writer.h"
#include "params_ini.h"
#include "refine/engines/disp_outliers_engine.h"
#include "refine/engines/disp_outliers_ini.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <memory>
#include <stdexcept>
#include <string>

namespace tqdepth {

namespace {

constexpr const char* kOutliersFilter = "DispOutliersFilter";
constexpr const char* kRefinePlugin = "librefine.so";

// The engine's and parameter files' exports of the librefine.so the host loaded.
struct OutlierExports {
    // Each pointer has the exact type of the function declared in the engine headers, so calls
    // through it are checked against those declarations while the code itself comes from the
    // plug-in via dlsym.
    decltype(&load_do_filter_params) load = nullptr;
    decltype(&writeConfigAsIni) write = nullptr;
    decltype(&do_filter_init) init = nullptr;
    decltype(&do_filter_impl) impl = nullptr;
    decltype(&do_filter_deinit) deinit = nullptr;
};

// Fn is deduced from the field passed in, so one template fills all five exports. A missing symbol
// throws and names it, so a returned OutlierExports holds no null pointer.
template <class Fn>
void findExport(void* library, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (fn == nullptr) {
        throw std::runtime_error(std::string(kRefinePlugin) + " has no export " + name);
    }
}

// The first loaded plug-in whose last path component is exactly librefine.so decides:
// "/opt/x/librefine.so" matches, while "librefine.so.1" does not. If dlopen fails on that match,
// the search stops and the same "did not load" error is thrown as when nothing matched.
OutlierExports outlierExports() {
    for (const std::string& path : loadedPluginPaths()) {
        const size_t slash = path.find_last_of('/');
        // With no slash the whole path is compared; otherwise the comparison starts just after the
        // last slash and runs to the end.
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
    // deinit runs first, while the handle is still valid; the handle's own storage is then
    // released with std::free.
    void operator()(DoFilterHandle* handle) const {
        deinit(handle);
        std::free(handle);
    }
};

}  // namespace

// A step without --params-ini only has to lack --save-params-ini. FalsePositiveFilter takes the
// file whole, with neither --save-params-ini nor --set. Any other name except DispOutliersFilter
// is refused. DispOutliersFilter must be the only filter, must run over depth or disparity images
// rather than raw frames, and must have no --set. The first rule broken throws.
void checkParamsIniOptions(const Options& options) {
    for (const FilterStep& step : options.filters) {
        if (step.paramsIni.empty()) {
            if (!step.saveParamsIni.empty()) {
                throw UsageError("--save-params-ini writes the record read with --params-ini; give both");
            }
            continue;
        }
        if (step.name == kParamsIniFilter) {
            if (!step.saveParamsIni.empty()) {
                throw UsageError(std::string("--save-params-ini is for ") + kOutliersFilter + "; " +
                                 kParamsIniFilter + " takes its parameter file as it is");
            }
            if (!step.settings.empty()) {
                throw UsageError("--params-ini sets every parameter; put the values of --set into the file instead");
            }
            continue;
        }
        if (step.name != kOutliersFilter) {
            throw UsageError(std::string("--params-ini is for ") + kOutliersFilter + " and " + kParamsIniFilter +
                             ", not " + step.name);
        }
        // The order of the checks decides which message is shown. With two filters and --set, the
        // "on its own" error comes first.
        if (options.filters.size() != 1) {
            throw UsageError(std::string("--params-ini runs the engine of ") + kOutliersFilter +
                             " on its own; run it without other filters");
        }
        if (options.input.raw.enabled) {
            throw UsageError("--params-ini runs over depth or disparity images, not raw frames");
        }
        if (!step.settings.empty()) {
            throw UsageError("--params-ini takes every value from the file; --set has nothing to set");
        }
    }
}

// The size test comes first, so front() is never read on an empty filter list.
bool runsOutlierEngine(const Options& options) {
    return options.filters.size() == 1 && options.filters.front().name == kOutliersFilter &&
           !options.filters.front().paramsIni.empty();
}

int runOutliersWithParams(const Options& options, std::ostream& out) {
    const FilterStep& step = options.filters.front();
    const OutlierExports x = outlierExports();
    // Value-initialised, so any field the loader does not set is zero rather than indeterminate.
    DispOutliersFilterParams record{};
    if (x.load(step.paramsIni.c_str(), record) != 0) {
        throw std::runtime_error("cannot read the parameter file " + step.paramsIni);
    }
    // The record's size, not the first frame's, is what the engine is built for; every frame is
    // compared with it below.
    const int width = record.spec_params.img_width;
    const int height = record.spec_params.img_height;
    InputFrames inputs(options.frames, options.input);
    // The unique_ptr takes init's result at once. A later throw, such as a size mismatch or a
    // failed frame, still deinitialises and frees the engine.
    std::unique_ptr<DoFilterHandle, EngineDeleter> engine(x.init(record), EngineDeleter{x.deinit});
    if (!engine) {
        throw std::runtime_error("no disparity-outlier engine for " + sizeText(width, height) +
                                 " (see the message above)");
    }
    announceSyntheticFrames(options.frames, out);
    ResultWriter results(options.frames, options.input.disparity.enabled, out);
    const std::vector<FramePlan>& plans = inputs.plans();
    for (size_t i = 0; i < plans.size(); ++i) {
        const FramePlan& plan = plans[i];
        const DepthImage input = inputs.load(i).image;
        if (input.width != width || input.height != height) {
            throw std::runtime_error(plan.name + " is " + sizeText(input.width, input.height) + " but " +
                                     step.paramsIni + " is for " + sizeText(width, height));
        }
        // The engine filters in place, so it gets a copy, and input stays unfiltered for
        // results.write and sizesText.
        DepthImage output = input;
        // After the size check the buffer holds exactly width*height samples, the size the engine
        // was built for.
        if (x.impl(engine.get(), output.pixels.data(), width, height, record) != 0) {
            throw std::runtime_error(std::string(kOutliersFilter) + " failed on " + plan.name);
        }
        results.write(plan, input, output, options.input.depthUnit);
        if (!options.frames.quiet) {
            out << plan.name << "  " << sizesText(input, output) << "  " << progressText(i, plans.size()) << "\n";
        }
    }
    if (!options.frames.quiet) {
        out << kOutliersFilter << ": " << plans.size() << " frames with the parameters of " << step.paramsIni
            << "\n";
        results.announce();
    }
    if (!step.saveParamsIni.empty()) {
        // The error_code overloads keep remove and is_regular_file from throwing; a remove that
        // fails because no old file exists is ignored.
        std::error_code ignored;
        // The writer reports nothing, so a file that did not come into being is found by looking for it.
        std::filesystem::remove(step.saveParamsIni, ignored);
        x.write(record, step.saveParamsIni.c_str());
        if (!std::filesystem::is_regular_file(step.saveParamsIni, ignored)) {
            throw std::runtime_error("cannot write the parameter file " + step.saveParamsIni);
        }
        out << "parameters written to " << step.saveParamsIni << "\n";
    }
    // Every failure above throws, so this path only ever returns 0.
    return 0;
}

}  // namespace tqdepth
