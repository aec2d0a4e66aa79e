// Text helpers of the INI model: trimming, the comment cut of field names, and whole-text number parses
// in the "C" locale. Internal to the library.
#pragma once

#include <string>

namespace ini {

// The white-space bytes a line or value loses at both ends: space, tab, line feed, vertical tab, form
// feed, carriage return (so CR LF files read like LF files). Bytes of 0x80 and above are never blanks.
bool isBlank(char c);
std::string trim(const std::string& text);

// A field name up to its first "#", else its first ";", else its first "%".
std::string value(const std::string& name);

// The whole text as a number in automatic base (0x hexadecimal, leading 0 octal, else decimal); any byte
// left over, no number at all or a value beyond 64 bits throws std::domain_error.
long long strToLLong(const std::string& text);
// The same for unsigned values; a leading minus sign is refused rather than wrapped.
unsigned long long strToULLong(const std::string& text);
// The whole text as a finite float / double; overflow, infinities and NaN throw std::domain_error,
// underflow gives its (denormal or zero) result.
float strToFloat(const std::string& text);
double strToDouble(const std::string& text);

}  // namespace ini
