// `tqdepth run DispOutliersFilter --params-ini FILE`: the disparity-outlier engine with a parameter
// record read from an INI file instead of the filter's built-in defaults, and --save-params-ini FILE to
// write the record it ran with.
#pragma once

#include "options.h"

#include <ostream>

namespace tqdepth {

// Usage errors for the parameter file options: --params-ini belongs to DispOutliersFilter (its engine
// runs with the file's record, which --save-params-ini writes back) and to FalsePositiveFilter (the file
// becomes the filter's blob).
void checkParamsIniOptions(const Options& options);

// True when the run is DispOutliersFilter alone with a parameter file: its engine runs instead of the filter.
bool runsOutlierEngine(const Options& options);

// Runs the engine with the file's record over the inputs, as `run` runs a filter; frames must have the
// record's size. Returns the exit status.
int runOutliersWithParams(const Options& options, std::ostream& out);

}  // namespace tqdepth
