// CompressionFilter, as a caller of libcodecfilter's exported class uses it, on host frames from outside:
// any frame type, format and size, with data that often does not match the size.
#include "codec/compression_filter.h"
#include "fuzz/host_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tqfuzz::FuzzInput in(data, size);
    tqfuzz::FramePtr frame =
        tqfuzz::frameFromInput(in, {TQ_FRAME_DEPTH, TQ_FRAME_IR, TQ_FRAME_COLOR}, {TQ_FORMAT_Y16, TQ_FORMAT_Y8});
    if (!frame) {
        return 0;
    }
    codec::CompressionFilter filter;
    tqfuzz::ErrorSlot error;
    tqfuzz::FramePtr output(filter.filter_process(frame.get(), error.out()));
    return 0;
}
