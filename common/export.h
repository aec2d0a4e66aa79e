// The one way a symbol leaves a library: undecorated and visible. Everything else is hidden.
#pragma once

#define TQ_EXPORT extern "C" __attribute__((visibility("default")))
