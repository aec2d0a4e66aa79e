// Owner of one host stream-profile reference: released with tq_delete_stream_profile on every path, any
// error of that call dropped (there is nobody left to tell).
#pragma once

#include <memory>

#include "common/plugin_namespace.h"
#include "tequra/error.h"
#include "tequra/stream_profile.h"

TQ_PLUGIN_BEGIN(tq)

struct StreamProfileRelease {
    void operator()(const tq_stream_profile_t* profile) const {
        tq_error* error = nullptr;
        tq_delete_stream_profile(profile, &error);
        tq_delete_error(error);
    }
};

using StreamProfileOwner = std::unique_ptr<tq_stream_profile_t, StreamProfileRelease>;

TQ_PLUGIN_END
