#include "refine/filters/spatial_filter_base.h"

#include <climits>

#include "common/depth_flow.h"
#include "common/errors.h"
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
    : frame_info(initialStoredFacts(traits.readsDepthFacts)), traits_(traits) {}

SpatialFilterBase::~SpatialFilterBase() = default;

const char* SpatialFilterBase::get_filter_config_schema(tq_error**) {
    return traits_.schema;
}

void SpatialFilterBase::set_filter_config_data(const void*, size_t, tq_error**) {}

bool SpatialFilterBase::check_frame_info_changed(const FrameInfoInner& info) {
    const bool same = traits_.readsDepthFacts ? info.sameAs(frame_info)
                                              : info.width == frame_info.width && info.height == frame_info.height;
    if (!same) {
        frame_info = info;
        changed = false;
        return true;
    }
    const bool wasChanged = changed;
    changed = false;
    return wasChanged;
}

void SpatialFilterBase::forgetFrameFacts() {
    frame_info = initialStoredFacts(traits_.readsDepthFacts);
}

bool SpatialFilterBase::paramCountIs(size_t argc, tq_error** error) const {
    if (argc == traits_.paramCount) {
        return true;
    }
    tqplugin::reportError(error, tqplugin::kParamCountError, tqplugin::kUpdateConfigFunction, tqplugin::kArgcArg,
                          TQ_EXCEPTION_TYPE_INVALID_VALUE);
    return false;
}

void SpatialFilterBase::refuseParam(tq_error** error, const char* name) {
    tqplugin::reportError(error, tqplugin::kParamRangeError, tqplugin::kUpdateConfigFunction, name,
                          TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

tq_frame_t* SpatialFilterBase::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    tq_frame_get_format(in.depth, error);  // only a host failure counts
    if (hostFailed(error)) {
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
    const auto kernelFailed = [&] {
        reportError(error, traits_.kernelError, kProcessFunction, traits_.className, TQ_EXCEPTION_TYPE_UNKNOWN);
    };
    if (width > INT_MAX || height > INT_MAX) {
        kernelFailed();  // no kernel counts pixels beyond int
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
        kernelFailed();
        dropFrame(output);
        return nullptr;
    }
    return finishDepthOutput(frame, in, output, error);
}

void SpatialFilterBase::printFrameFacts() const {
    const FrameInfoInner& info = current_frame_info;
    std::printf("current_frame_info: \n");
    std::printf("width:      %llu\n", static_cast<unsigned long long>(info.width));
    std::printf("height:     %llu\n", static_cast<unsigned long long>(info.height));
    if (!traits_.readsDepthFacts) {
        return;
    }
    std::printf("bxf:        %f\n", static_cast<double>(info.bxf));
    std::printf("depth_flag: %d\n", info.pixel_type);
    std::printf("depth_unit: %f\n", info.depth_unit);
    std::printf("fraction_bit_size: %d\n", info.fraction_bit_size);
}

void printDepthBands(const uint16_t (&lut)[kDepthBands], uint8_t shift) {
    std::printf("depth_diff_lut: \n");
    for (uint16_t entry : lut) std::printf("%d ", entry);
    std::printf("\n");
    std::printf("depth_shift: %d\n", shift);
}

}  // namespace refine
