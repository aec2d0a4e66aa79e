/*
 * Cuts and parses INI text pieces. The number parses read a whole text through the strto*_l calls
 * with the C locale from tqplugin::cLocale, so the process locale never changes how a decimal
 * point reads. Each one clears errno, lets the call report where it stopped, and throws
 * std::domain_error when a byte is left over, no number was read or the result is out of range.
 */
#include "refine/engines/ini_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "common/config_args.h"

namespace ini {

namespace {

// True when the parse consumed the text to its very end: an embedded NUL or trailing blank is a leftover.
bool consumedAll(const std::string& text, const char* end) {
    // An empty text passes this test, since end equals its start; the no-number checks then refuse
    // it.
    return end == text.c_str() + text.size();
}

}  // namespace

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trim(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    // Example: "  x\r\n" gives "x"; an all-blank text gives an empty string, because first meets
    // last.
    return text.substr(first, last - first);
}

std::string value(const std::string& name) {
    // Markers are tried in this order, not by position: "a;b#c" cuts at '#' and gives "a;b".
    for (const char marker : {'#', ';', '%'}) {
        const size_t at = name.find(marker);
        if (at != std::string::npos) {
            return name.substr(0, at);
        }
    }
    return name;
}

long long strToLLong(const std::string& text) {
    // Cleared first, so an ERANGE left by an earlier call cannot read as an overflow here.
    errno = 0;
    char* end = nullptr;
    // Base 0: "0x1F" reads as 31 and "017" as 15.
    const long long result = strtoll_l(text.c_str(), &end, 0, tqplugin::cLocale());
    const bool nothing = end == text.c_str() && result == 0;
    // ERANGE alone is not enough; the result must also be the clamp value strtoll gives on
    // overflow.
    const bool overflow = errno == ERANGE && (result == LLONG_MAX || result == LLONG_MIN);
    if (!consumedAll(text, end) || nothing || overflow) {
        throw std::domain_error(text + " is not a long long");
    }
    return result;
}

unsigned long long strToULLong(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long result = strtoull_l(text.c_str(), &end, 0, tqplugin::cLocale());
    const bool nothing = end == text.c_str() && result == 0;
    const bool overflow = errno == ERANGE && result == ULLONG_MAX;
    if (!consumedAll(text, end) || nothing || overflow) {
        throw std::domain_error(text + " is not a unsigned long long");
    }
    // strtoull reads "-1" as the largest value; a negative text is an error, not a huge number.
    size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    if (first < text.size() && text[first] == '-') {
        throw std::domain_error("detect negative while parse unsigned");
    }
    return result;
}

float strToFloat(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const float result = strtof_l(text.c_str(), &end, tqplugin::cLocale());
    const bool nothing = end == text.c_str() && result == 0.0f;
    // isfinite refuses "inf", "nan" and an overflow, which strtof returns as infinity.
    if (!consumedAll(text, end) || nothing || !std::isfinite(result)) {
        throw std::domain_error(text + " is not a float");
    }
    return result;
}

double strToDouble(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const double result = strtod_l(text.c_str(), &end, tqplugin::cLocale());
    const bool nothing = end == text.c_str() && result == 0.0;
    if (!consumedAll(text, end) || nothing || !std::isfinite(result)) {
        throw std::domain_error(text + " is not a double");
    }
    return result;
}

}  // namespace ini
