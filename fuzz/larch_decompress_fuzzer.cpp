// LarchDecompress, created by name through the host, on device packets from outside: any frame type,
// format, size and data, alone or inside a frameset.
#include "fuzz/host_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tqfuzz::FuzzInput in(data, size);
    tqfuzz::FramePtr frame = tqfuzz::frameFromInput(in, {TQ_FRAME_DEPTH, TQ_FRAME_IR}, {TQ_FORMAT_RVL_NEON});
    tqfuzz::ErrorSlot error;
    tqfuzz::FilterPtr filter(tq_create_filter("LarchDecompress", error.out()));
    if (!frame || !filter) {
        return 0;
    }
    tqfuzz::FramePtr output(tq_filter_process(filter.get(), frame.get(), error.out()));
    return 0;
}
