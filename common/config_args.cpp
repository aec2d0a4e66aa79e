/*
 * Parses number texts with the process-wide "C" locale through strtod_l and strtol_l, mapping a
 * null text to NaN or to the caller's default.
 */
#include "common/config_args.h"

#include <locale.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

TQ_PLUGIN_BEGIN(tqplugin)

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

double parseDecimal(const char* text) {
    if (text == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return strtod_l(text, nullptr, cLocale());
}

int parseInteger(const char* text, int onNull) {
    if (text == nullptr) {
        return onNull;
    }
    const long value = strtol_l(text, nullptr, 10, cLocale());
    // long can be wider than int, so values outside the int range are clamped rather than cut.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

TQ_PLUGIN_END
