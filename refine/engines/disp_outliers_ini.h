// Disparity-outlier parameter records as INI files. The loader reads two layouts: its own (sections
// "speckleFilterParams", "dubiousJudgeParams", "isolateJudgeParams", "nearDubiousJudgeParams",
// "nearIsolateJudgeParams"; indexed keys from 1) and the writer's (sections named after the record's
// groups; indexed keys from 0), so a written file loads back into an equal record.
#pragma once

#include "common/export.h"
#include "refine/engines/disp_outliers_params.h"

// Reads the file at path into record: 0 on success, -1 on failure (a missing file, section or key is
// reported on standard error; a malformed number ends the load silently). Fields are written as they
// are read and list entries are appended, so a failed load may leave part of the file in the record.
// Malformed list entries (a ROI corner that is not a finite number among them) are reported and
// skipped; the list's count then says how many entries were stored.
TQ_EXPORT int load_do_filter_params(const char* path, DispOutliersFilterParams& record) noexcept;

// Writes record to path (truncating it) in the "C" locale; a path that cannot be opened is left alone,
// silently. Each list writes the entries below its count field that it holds, and as its count the
// number written. Floats take the fewest significant digits, six at least, that read back the same value.
TQ_EXPORT void writeConfigAsIni(const DispOutliersFilterParams& record, const char* path) noexcept;
