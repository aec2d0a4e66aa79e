/* The stand-in host SDK libTequraSDK: everything a caller or a plug-in needs. */
#ifndef TEQURA_TEQURA_H
#define TEQURA_TEQURA_H

#include "tequra/types.h"
#include "tequra/error.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"
#include "tequra/device.h"
#include "tequra/filter.h"
#include "tequra/plugin.h"

#endif
