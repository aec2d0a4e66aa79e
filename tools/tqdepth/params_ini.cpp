#include "params_ini.h"

#include "filter_catalog.h"
#include "host_handles.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "refine/engines/fp_ini_loader.h"

namespace tqdepth {

namespace {

using LoadParams = int (*)(const char*, FalsePositiveFilterParams*);

// The loader of the librefine the host loaded: the same library the filter runs in, so the record it
// fills has the layout the filter reads.
LoadParams findLoader() {
    for (const std::string& path : loadedPluginPaths()) {
        const size_t slash = path.find_last_of('/');
        if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "librefine.so") != 0) {
            continue;
        }
        // Already loaded by the host: this only takes another reference, which the tool keeps.
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib != nullptr) {
            if (void* symbol = dlsym(lib, "load_fp_filter_params")) return reinterpret_cast<LoadParams>(symbol);
        }
    }
    throw std::runtime_error("--params-ini needs librefine, and the host has not loaded it");
}

}  // namespace

void applyParamsIni(tq_filter_t* filter, const std::string& path) {
    const LoadParams load = findLoader();
    // Keys the file must hold are all read; the two tables keep these defaults when a list is missing.
    FalsePositiveFilterParams record = refine::defaultFpFilterParams();
    if (load(path.c_str(), &record) != 0) {
        throw std::runtime_error("cannot load false-positive parameters from " + path +
                                 " (the reason, when there is one, is above)");
    }
    // The blob is one leading byte the filter skips, then the record.
    std::vector<uint8_t> blob(1 + sizeof record, 0);
    std::memcpy(blob.data() + 1, &record, sizeof record);
    try {
        hostCall("tq_filter_set_config_data",
                 [&](tq_error** e) { tq_filter_set_config_data(filter, blob.data(), blob.size(), e); });
    } catch (const HostError& error) {
        throw std::runtime_error(std::string(kParamsIniFilter) + " refused the parameters of " + path + ": " +
                                 error.hostMessage());
    }
}

}  // namespace tqdepth
