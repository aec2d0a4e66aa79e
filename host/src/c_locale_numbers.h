// Number texts of configuration values, read and written the same way whatever locale the process
// runs in: a user whose locale writes decimal commas must not see "0.5" turn into 0.
#ifndef TEQURA_HOST_C_LOCALE_NUMBERS_H
#define TEQURA_HOST_C_LOCALE_NUMBERS_H

#include <optional>
#include <string>
#include <string_view>

#include "tequra/types.h"

namespace tequra_host {

// The leading number of the text, 0 when it starts with none: what a filter reading the text with
// atof in the "C" locale sees.
double read_leading_number(std::string_view text);

// The number when the whole text (blanks around it aside) is one, else none.
std::optional<double> read_whole_number(std::string_view text);

// The text a filter is given for a configuration value: integers in plain decimal, booleans "0" or
// "1", floats as the shortest text that reads back to the same double.
std::string config_value_text(double value, TQFilterConfigValueType type);

std::string_view trim_blanks(std::string_view text);

}  // namespace tequra_host

#endif
