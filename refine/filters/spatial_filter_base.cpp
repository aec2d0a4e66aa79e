#include "refine/filters/spatial_filter_base.h"

#include <climits>

#include "common/depth_flow.h"
#include "tequra/frame.h"

namespace refine {

namespace {

// The stored facts before the first frame: nothing matches them, so the first frame derives. Filters that
// read the depth facts start from the fraction bits of the configured disparity step.
FrameInfoInner initialStoredFacts(bool readsDepthFacts) {
    FrameInfoInner info;
    if (readsDepthFacts) {
        info.fraction_bit_size = kAnchorFractionBitSize;
    }
    return info;
}

// Reads into `info` what the filter needs of the frame: all facts, or only the size. False after a
// host-error report.
bool readFacts(const tqplugin::DepthInput& in, bool readsDepthFacts, tq_error** error, FrameInfoInner& info) {
    if (readsDepthFacts) {
        return readFrameInfo(in.depth, error, info);
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!tqplugin::readDepthSize(in, error, width, height)) {
        return false;
    }
    info.width = width;
    info.height = height;
    return true;
}

}  // namespace

SpatialFilterBase::SpatialFilterBase(const SpatialFilterTraits& traits)
    : KernelFilterBase({traits.schema, traits.paramCount, traits.className, traits.kernelError},
                       initialStoredFacts(traits.readsDepthFacts)),
      traits_(traits) {}

SpatialFilterBase::~SpatialFilterBase() = default;

void SpatialFilterBase::set_filter_config_data(const void*, size_t, tq_error**) {}

bool SpatialFilterBase::check_frame_info_changed(const FrameInfoInner& info) {
    return factsChanged(traits_.readsDepthFacts ? info.sameAs(frame_info)
                                                : info.width == frame_info.width && info.height == frame_info.height,
                        info);
}

void SpatialFilterBase::forgetFrameFacts() {
    frame_info = initialStoredFacts(traits_.readsDepthFacts);
}

tq_frame_t* SpatialFilterBase::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthInput(frame, error, in)) {
        return nullptr;
    }
    // The facts are read under the lock as well: the frame's own facts, never those of a frame another
    // thread is reading at the same time, decide the working parameters, the kernel and the geometry.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!readFacts(in, traits_.readsDepthFacts, error, current_frame_info)) {
        return nullptr;
    }
    if (check_frame_info_changed(current_frame_info) && !updateConfig(current_frame_info, error)) {
        // Forget the facts, so the next frame like this one is refused again instead of running with
        // working parameters that were never derived for it.
        forgetFrameFacts();
        return nullptr;
    }
    const uint64_t width = current_frame_info.width;
    const uint64_t height = current_frame_info.height;
    if (width > INT_MAX || height > INT_MAX) {
        reportKernelFailure(error);  // no kernel counts pixels beyond int
        return nullptr;
    }
    uint16_t* pixels = nullptr;
    tq_frame_t* output = copyDepthForKernel(in, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                            traits_.className, error, pixels);
    if (output == nullptr) {
        return nullptr;
    }
    const uint16_t* source = nullptr;
    if (traits_.kernelReadsSource && !readDepthPixels(in, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                      traits_.className, error, source)) {
        dropFrame(output);
        return nullptr;
    }
    if (runKernel(source, pixels, static_cast<int>(width), static_cast<int>(height)) != 0) {
        reportKernelFailure(error);
        dropFrame(output);
        return nullptr;
    }
    return finishDepthOutput(frame, in, output, error);
}

void SpatialFilterBase::printFrameFacts() const {
    printFacts(traits_.readsDepthFacts);
}

}  // namespace refine
