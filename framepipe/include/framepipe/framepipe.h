/* libframepipe: device filter chains for the host. The C interface, plus (in C++) the library's own
 * filter exports and its configuration value helpers. */
#ifndef FRAMEPIPE_FRAMEPIPE_H
#define FRAMEPIPE_FRAMEPIPE_H

#include "framepipe/frame_processor_exports.h"
#include "framepipe/priv_filter_exports.h"
#include "framepipe/config_value_text.h"

#endif
