// Frameset exports.
#include "frame_object.h"
#include "guarded.h"
#include "tequra/frame.h"

using namespace tequra_host;

extern "C" {

tq_frame_t* tq_create_frameset(tq_error** error) {
    return guarded(error, "tq_create_frameset", static_cast<tq_frame_t*>(nullptr),
                   [&] { return to_handle(make_frameset().leak()); });
}

uint32_t tq_frameset_get_count(const tq_frame_t* frameset, tq_error** error) {
    // Counts the children, which hold at most one frame per type after each push.
    return guarded(error, "tq_frameset_get_count", 0u,
                   [&] { return static_cast<uint32_t>(frameset_arg(frameset).children.size()); });
}

tq_frame_t* tq_frameset_get_frame(const tq_frame_t* frameset, TQFrameType type, tq_error** error) {
    return guarded(error, "tq_frameset_get_frame", static_cast<tq_frame_t*>(nullptr), [&] {
        const Frame& source = frameset_arg(frameset);
        // The type is checked first; when no frame has it the result is empty, otherwise leak()
        // passes a reference the caller returns with tq_delete_frame.
        return to_handle(source.child_of_type(frame_type_arg(type, "type")).leak());
    });
}

tq_frame_t* tq_frameset_get_depth_frame(const tq_frame_t* frameset, tq_error** error) {
    // Same lookup as tq_frameset_get_frame, with the type fixed to depth.
    return guarded(error, "tq_frameset_get_depth_frame", static_cast<tq_frame_t*>(nullptr),
                   [&] { return to_handle(frameset_arg(frameset).child_of_type(TQ_FRAME_DEPTH).leak()); });
}

void tq_frameset_push_frame(tq_frame_t* frameset, const tq_frame_t* frame, tq_error** error) {
    guarded(error, "tq_frameset_push_frame", [&] {
        Frame& target = frameset_arg(frameset);
        Frame& pushed = frame_arg(frame);
        // Framesets do not nest: a caller looking for a depth frame looks one level deep.
        if (pushed.is_frameset()) fail_invalid("frame", "a frameset cannot hold another frameset");
        // share adds the frameset's own reference, so the caller still owns its handle; a held
        // frame of the same type is replaced.
        target.push_child(Ref<Frame>::share(&pushed));
    });
}

}  // extern "C"
