// Configuration value texts: trimming, case folding, typed reading, and number conversion that always
// uses '.' as the decimal mark whatever the process locale. C++ only.
#ifndef FRAMEPIPE_CONFIG_VALUE_TEXT_H
#define FRAMEPIPE_CONFIG_VALUE_TEXT_H

#ifdef __cplusplus

#include <string>

#include "framepipe/frame_processor_exports.h"

// Without leading and trailing ' ' characters (other blanks stay).
FRAMEPIPE_API std::string clearHeadAndTailSpace(const std::string& text);
// 'A'..'Z' folded to 'a'..'z'; every other byte unchanged.
FRAMEPIPE_API std::string toLower(const std::string& text);

// Each returns whether the text is a value of its type; see the definitions for what is accepted.
FRAMEPIPE_API bool cvt2Boolean(const std::string& text, bool& out);
FRAMEPIPE_API bool cvt2Int(const std::string& text, int& out);
FRAMEPIPE_API bool cvt2Float(const std::string& text, float& out);
FRAMEPIPE_API bool cvt2Double(const std::string& text, double& out);

// strtod / strtof in the "C" locale.
FRAMEPIPE_API double strtod_clocale(const char* text, char** end);
FRAMEPIPE_API float strtof_clocale(const char* text, char** end);
// "%g", with '.' as the decimal mark.
FRAMEPIPE_API std::string float_to_string_clocale(float value);
FRAMEPIPE_API std::string double_to_string_clocale(double value);

#endif  // __cplusplus

#endif
