// FalsePositiveFilter's configuration texts: the schema rows, reading and storing an argument vector,
// the values reset_filter restores, and the printed key parameters.
#pragma once

#include <cstddef>

#include "refine/engines/fp_filter_params.h"

namespace refine {

extern const char* const kFpSchema;
constexpr size_t kFpRowCount = 24;

// The values of the 24 rows, in schema order.
struct FpRowValues {
    double value[kFpRowCount];
};

// Reads and checks the rows in order (numbers as the "C" locale writes them). Returns null when all
// pass, else the schema name of the first refused row. A text that is no number at all throws
// std::invalid_argument ("stoi" or "stof"), one beyond the int range std::out_of_range, as the standard
// conversions do; nothing is stored either way.
const char* readFpRows(const char** argv, FpRowValues& values);

// Stores checked row values into the anchor record (the score row into all 20 score entries).
void storeFpRows(const FpRowValues& values, FalsePositiveFilterParams& anchor);

// The rule switches, windows and limits reset_filter restores; other fields keep their values.
void resetFpAnchor(FalsePositiveFilterParams& anchor);

// The eight labelled key parameters of a record, one line each.
void printFpKeyParams(const FalsePositiveFilterParams& record);

}  // namespace refine
