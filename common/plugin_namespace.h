// Both plug-ins are built from the same frame sources. Each build puts the frame's classes into an inline
// namespace of its own (set by the build), so the two plug-ins never define the same symbol, whichever
// way a caller loads them.
#pragma once

#ifndef TQ_PLUGIN_NAMESPACE
#error "TQ_PLUGIN_NAMESPACE must name the plug-in being built"
#endif

#define TQ_PLUGIN_BEGIN(outer) \
    namespace outer {          \
    inline namespace TQ_PLUGIN_NAMESPACE {
#define TQ_PLUGIN_END \
    }                 \
    }
