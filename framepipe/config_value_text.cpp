// Value texts of configuration updates and schema lines. Numbers are read and written in the "C" locale
// so a host running under a locale with a decimal comma still exchanges "0.5", never "0,5".
#include "framepipe/config_value_text.h"

#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr size_t kNumberTextSize = 64;

// The "C" locale, made on first use and kept while the library is loaded.
class CLocale {
public:
    CLocale() : locale_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {}
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;
    ~CLocale() {
        if (locale_ != static_cast<locale_t>(0)) {
            freelocale(locale_);
        }
    }
    // Null when the system could not make it.
    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

locale_t cLocale() {
    static const CLocale locale;
    return locale.get();
}

// "%g" of value with every ',' turned into '.', for locales whose decimal mark is a comma.
std::string formatG(double value) {
    char buffer[kNumberTextSize];
    const int written = std::snprintf(buffer, sizeof buffer, "%g", value);
    if (written < 0) {
        return std::string();
    }
    std::string text(buffer);
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// atoi's result for the leading digits of text, without atoi's undefined overflow: values beyond int
// saturate.
int leadingInt(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Shared by the float and double readers: whether a number was read and nothing but spaces follows it.
template <class T, class Parse>
bool readReal(const std::string& text, T& out, Parse parse) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = parse(text.c_str(), &end);
    // A text without any number is not a value, even when nothing but spaces is left of it.
    if (end == text.c_str()) {
        return false;
    }
    return clearHeadAndTailSpace(std::string(end)).empty();
}

}  // namespace

std::string clearHeadAndTailSpace(const std::string& text) {
    try {
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) {
            return std::string();
        }
        const size_t last = text.find_last_not_of(' ');
        return text.substr(first, last - first + 1);
    } catch (...) {
        return std::string();
    }
}

std::string toLower(const std::string& text) {
    try {
        std::string lower(text);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return lower;
    } catch (...) {
        return std::string();
    }
}

bool cvt2Boolean(const std::string& text, bool& out) {
    try {
        if (text.empty()) {
            return false;
        }
        std::istringstream words(toLower(text));
        bool value = false;
        words >> std::boolalpha >> value;
        if (!words.fail()) {
            out = value;
            return true;
        }
        const std::string trimmed = clearHeadAndTailSpace(text);
        if (trimmed == "0" || trimmed == "1") {
            out = leadingInt(trimmed) != 0;
            return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool cvt2Int(const std::string& text, int& out) {
    try {
        const std::string trimmed = clearHeadAndTailSpace(text);
        if (trimmed.empty()) {
            return false;
        }
        if (trimmed.size() == 1 && (trimmed[0] < '0' || trimmed[0] > '9')) {
            return false;
        }
        // Only the leading digits count: "12ab" is 12 and "abc" is 0.
        out = leadingInt(trimmed);
        return true;
    } catch (...) {
        return false;
    }
}

bool cvt2Float(const std::string& text, float& out) {
    try {
        return readReal(text, out, strtof_clocale);
    } catch (...) {
        return false;
    }
}

bool cvt2Double(const std::string& text, double& out) {
    try {
        return readReal(text, out, strtod_clocale);
    } catch (...) {
        return false;
    }
}

double strtod_clocale(const char* text, char** end) {
    const locale_t locale = cLocale();
    if (text == nullptr || locale == static_cast<locale_t>(0)) {
        if (end != nullptr) {
            *end = const_cast<char*>(text);
        }
        return 0.0;
    }
    return strtod_l(text, end, locale);
}

float strtof_clocale(const char* text, char** end) {
    const locale_t locale = cLocale();
    if (text == nullptr || locale == static_cast<locale_t>(0)) {
        if (end != nullptr) {
            *end = const_cast<char*>(text);
        }
        return 0.0f;
    }
    return strtof_l(text, end, locale);
}

std::string float_to_string_clocale(float value) {
    try {
        return formatG(static_cast<double>(value));
    } catch (...) {
        return std::string();
    }
}

std::string double_to_string_clocale(double value) {
    try {
        return formatG(value);
    } catch (...) {
        return std::string();
    }
}
