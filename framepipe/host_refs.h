// Owners of the host references an in-library processor takes while it works on a frame (frames taken
// from a frameset, stream profiles), so every early return releases them. Release errors are the host's
// bookkeeping, not the frame's, and are discarded.
#pragma once

#include <memory>

#include "tequra/error.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace framepipe {

struct FrameRelease {
    void operator()(const tq_frame_t* frame) const {
        tq_error* ignored = nullptr;
        tq_delete_frame(frame, &ignored);
        tq_delete_error(ignored);
    }
};
using FrameRef = std::unique_ptr<tq_frame_t, FrameRelease>;

struct ProfileRelease {
    void operator()(const tq_stream_profile_t* profile) const {
        tq_error* ignored = nullptr;
        tq_delete_stream_profile(profile, &ignored);
        tq_delete_error(ignored);
    }
};
using ProfileRef = std::unique_ptr<tq_stream_profile_t, ProfileRelease>;

}  // namespace framepipe
