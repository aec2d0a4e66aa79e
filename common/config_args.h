// Reading the decimal texts of an argument vector. Numbers are read as the "C" locale writes them, so a
// host that switches its locale cannot turn "0.5" into 0.
#pragma once

#include <locale.h>

#include <cstddef>

#include "common/plugin_namespace.h"

TQ_PLUGIN_BEGIN(tqplugin)

// The "C" locale, made once for the process: number texts read with it mean the same under any locale
// the host switches to.
locale_t cLocale();

// The leading decimal number of the text, 0 when there is none. A null text reads as NaN, so every range
// check refuses it.
double parseDecimal(const char* text);
// The leading integer of the text (0 when there is none), saturated to the int range. A null text reads
// as `onNull`.
int parseInteger(const char* text, int onNull);

// The text of element i, or null when the vector itself is missing.
inline const char* argAt(const char** argv, size_t i) {
    return argv != nullptr ? argv[i] : nullptr;
}

TQ_PLUGIN_END
