// The engine parameter loaders on any file: the first byte picks the false-positive or the
// disparity-outlier loader, the rest is the file. A disparity-outlier record that loads is written with
// writeConfigAsIni and loaded again, and must come back equal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "refine/engines/disp_outliers_ini.h"
#include "refine/engines/fp_ini_loader.h"

namespace {

// The loaders take a path: one scratch file per process, overwritten by each run.
std::string scratchPath(const char* what) {
    return "/tmp/tq_fuzz_engine_ini_" + std::to_string(getpid()) + "_" + what + ".ini";
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = scratchPath("input");
    static const std::string written = scratchPath("written");
    if (size == 0 || !writeFile(input, data + 1, size - 1)) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        FalsePositiveFilterParams record{};
        load_fp_filter_params(input.c_str(), &record);
        return 0;
    }
    DispOutliersFilterParams record{};
    if (load_do_filter_params(input.c_str(), record) != 0) {
        return 0;
    }
    writeConfigAsIni(record, written.c_str());
    DispOutliersFilterParams reloaded{};
    if (load_do_filter_params(written.c_str(), reloaded) != 0 || reloaded != record) {
        std::abort();  // a record that loads must survive its own writer
    }
    return 0;
}
