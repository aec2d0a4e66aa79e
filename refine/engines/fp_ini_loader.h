// Loading a false-positive parameter record from an INI file, so a user can tune the engine from a
// file: seven sections ("rotParams", "globalParams" and one per rule) whose keys are the record's field
// names. Nothing in the library calls the loader; its callers choose the file.
#pragma once

#include <cstdint>

#include "common/export.h"
#include "refine/engines/fp_filter_params.h"

// Fills the record field by field from the file at `path` (a record is not cleared first, so a failed
// load can leave it partly written: load into a copy to keep the old one). 0 on success; -1 for a null
// path or record, a file that cannot be opened, a missing or empty section, a missing key (each said on
// standard error), or a value that does not read or is out of its field's range (silently).
TQ_EXPORT int load_fp_filter_params(const char* path, FalsePositiveFilterParams* record);

// Parses a comma-separated list of decimal values 0 .. 65535 into at most `limit` entries of `out`;
// returns how many it stored. Parsing stops at the first text that is no such value (a negative one
// included); values stored before it stay.
TQ_EXPORT int ParseIntArrayToFixedArray(const char* text, uint16_t* out, int limit);
