// --params-ini: a false-positive parameter file, read by librefine's own loader and sent to the filter
// as its configuration blob, so the engine can be tuned from a file.
#pragma once

#include <tequra/types.h>

#include <string>

namespace tqdepth {

// The one filter whose blob a parameter file describes.
constexpr const char* kParamsIniFilter = "FalsePositiveFilter";

// Loads the file over the filter's default record and configures the filter with it. Throws a
// runtime_error with the line the user sees when the file does not load or the filter refuses it.
void applyParamsIni(tq_filter_t* filter, const std::string& path);

}  // namespace tqdepth
