// DecompressionFilter, as a caller of libcodecfilter's exported class uses it, on host frames holding
// packets from outside: any frame type, format, size and data, alone or inside a frameset.
#include "codec/decompression_filter.h"
#include "fuzz/host_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tqfuzz::FuzzInput in(data, size);
    tqfuzz::FramePtr frame = tqfuzz::frameFromInput(in, {TQ_FRAME_DEPTH, TQ_FRAME_IR}, {TQ_FORMAT_RVL});
    if (!frame) {
        return 0;
    }
    codec::DecompressionFilter filter;
    tqfuzz::ErrorSlot error;
    tqfuzz::FramePtr output(filter.filter_process(frame.get(), error.out()));
    return 0;
}
