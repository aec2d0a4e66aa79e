/*
 * Implements what the spatial and speckle filters share. It serves the schema, takes a depth input
 * the host can read, and decides from frame facts and the changed flag when working parameters
 * must be rebuilt. It also reports count, range and kernel errors with each filter's own texts,
 * and prints the current facts and the band table.
 */
#include "refine/filters/kernel_filter_base.h"

#include "common/errors.h"
#include "tequra/frame.h"

namespace refine {

KernelFilterBase::KernelFilterBase(const KernelFilterTexts& texts, const FrameInfoInner& storedFacts)
    : frame_info(storedFacts), texts_(texts) {}

KernelFilterBase::~KernelFilterBase() = default;

const char* KernelFilterBase::get_filter_config_schema(tq_error**) {
    return texts_.schema;
}

bool KernelFilterBase::takeDepthInput(const tq_frame_t* frame, tq_error** error, tqplugin::DepthInput& in) {
    if (!tqplugin::takeDepthFrame(frame, error, in)) {
        return false;
    }
    tq_frame_get_format(in.depth, error);  // only a host failure counts
    return !tqplugin::hostFailed(error);
}

// Example: new facts are stored in frame_info and return true. Same facts after a configuration
// update return true once, and the next call returns false, because the flag is cleared on both
// paths.
bool KernelFilterBase::factsChanged(bool same, const FrameInfoInner& info) {
    if (!same) {
        frame_info = info;
        changed = false;
        return true;
    }
    const bool wasChanged = changed;
    changed = false;
    return wasChanged;
}

// The expected count comes from texts_.paramCount, for instance kSpeckleCells + 3 = 19 for the lut
// filter.
bool KernelFilterBase::paramCountIs(size_t argc, tq_error** error) const {
    if (argc == texts_.paramCount) {
        return true;
    }
    tqplugin::reportError(error, tqplugin::kParamCountError, tqplugin::kUpdateConfigFunction, tqplugin::kArgcArg,
                          TQ_EXCEPTION_TYPE_INVALID_VALUE);
    return false;
}

void KernelFilterBase::refuseParam(tq_error** error, const char* name) {
    tqplugin::reportError(error, tqplugin::kParamRangeError, tqplugin::kUpdateConfigFunction, name,
                          TQ_EXCEPTION_TYPE_INVALID_VALUE);
}

void KernelFilterBase::reportKernelFailure(tq_error** error) const {
    tqplugin::reportError(error, texts_.kernelError, tqplugin::kProcessFunction, texts_.className,
                          TQ_EXCEPTION_TYPE_UNKNOWN);
}

// Prints current_frame_info, which may differ from frame_info, the record of the facts the working
// parameters came from.
void KernelFilterBase::printFacts(bool depthFacts) const {
    const FrameInfoInner& info = current_frame_info;
    std::printf("current_frame_info: \n");
    std::printf("width:      %llu\n", static_cast<unsigned long long>(info.width));
    std::printf("height:     %llu\n", static_cast<unsigned long long>(info.height));
    if (!depthFacts) {
        return;
    }
    std::printf("bxf:        %f\n", static_cast<double>(info.bxf));
    // The pixel_type field is printed under the label depth_flag.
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
