// Locale-independent number conversion.
#include "c_locale_numbers.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace tequra_host {
namespace {

// Made once and kept for the library's life: strtod_l needs it on every call.
locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Parses the start of text; returns the value and how many characters it used.
std::pair<double, size_t> parse_prefix(std::string_view text) {
    const std::string copy(text);  // strtod_l needs a terminated text
    char* end = nullptr;
    const locale_t locale = c_locale();
    const double value = locale ? strtod_l(copy.c_str(), &end, locale) : std::strtod(copy.c_str(), &end);
    const size_t used = static_cast<size_t>(end - copy.c_str());
    return {used == 0 ? 0.0 : value, used};
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

double read_leading_number(std::string_view text) {
    return parse_prefix(text).first;
}

std::optional<double> read_whole_number(std::string_view text) {
    const std::string_view trimmed = trim_blanks(text);
    if (trimmed.empty()) return std::nullopt;
    const auto [value, used] = parse_prefix(trimmed);
    if (used != trimmed.size()) return std::nullopt;
    return value;
}

std::string config_value_text(double value, TQFilterConfigValueType type) {
    if (type == TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN) return value != 0.0 ? "1" : "0";
    // Room for the longest fixed-notation double (about 310 digits).
    char buffer[400];
    // Integers are read back with atoi, which stops at an exponent: never write one.
    const auto result = type == TQ_FILTER_CONFIG_VALUE_TYPE_INT
                            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                            : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace tequra_host
