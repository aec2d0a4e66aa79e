/*
 * Reads the single mode argument and keeps it between frames. For each frame it resolves the depth
 * input, reads its size and pixel type, copies the depth into a writable output and runs the
 * hole-filling kernel on that copy in place. For disparity frames the mode is translated before
 * the kernel sees it. Reset returns to the top rule, and a kernel result other than 0 ends the
 * frame with an error and no output.
 */
#include "refine/filters/hole_filling_filter.h"

#include <climits>
#include <cstdio>

#include "common/config_args.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "refine/kernels/hole_filling.h"
#include "tequra/frame.h"

namespace refine {

namespace {

constexpr const char* kSchema =
    "hole_filling_mode, integer, 0, 2, 1, 0, TQ_HOLE_FILL_TOP/TQ_HOLE_FILL_NEAREST/TQ_HOLE_FILL_FAREST\n";
constexpr const char* kClassName = "HoleFillingFilter";
constexpr const char* kKernelError = "hole filling filter error";
constexpr const char* kModeError = "invalid hole filling mode params";
constexpr const char* kModeArg = "argv";
constexpr size_t kParamCount = 1;

// The filter's modes, as the schema names them.
constexpr uint32_t kModeTop = 0;
constexpr uint32_t kModeNearest = 1;
constexpr uint32_t kModeFarthest = 2;

// Disparity codes grow as distance shrinks, so on a disparity frame the nearest depth is the largest code
// and the farthest the smallest: the two rules trade places.
int kernelModeFor(uint32_t mode, TQPixelType pixelType) {
    // Only the disparity pixel type swaps the two rules; any other type, including depth the
    // device converted from disparity, keeps the rules as named.
    const bool disparity = pixelType == TQ_PIXEL_TYPE_DISPARITY;
    switch (mode) {
        case kModeNearest:
            return disparity ? kHoleFillFarthest : kHoleFillNearest;
        case kModeFarthest:
            return disparity ? kHoleFillNearest : kHoleFillFarthest;
        // Mode 0, and any other stored value, maps to the top rule.
        default:
            return kHoleFillTop;
    }
}

}  // namespace

HoleFillingFilter::HoleFillingFilter() : hole_filling_mode(kModeTop) {}

const char* HoleFillingFilter::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void HoleFillingFilter::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    // Any argument count other than 1 is reported and refused, leaving the mode as it was.
    if (!paramCountMatches(argc, kParamCount, error)) {
        return;
    }
    // A missing text reads as no mode at all, never as the top rule.
    const int mode = parseInteger(argAt(argv, 0), -1);
    // Example: "3" gives 3 and "-1" gives -1; both are refused and the stored mode stays
    // unchanged.
    if (mode < static_cast<int>(kModeTop) || mode > static_cast<int>(kModeFarthest)) {
        reportError(error, kModeError, kUpdateConfigFunction, kModeArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    hole_filling_mode = static_cast<uint32_t>(mode);
}

tq_frame_t* HoleFillingFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readDepthSize(in, error, width, height)) {
        return nullptr;
    }
    tq_frame_get_format(in.depth, error);  // only a host failure counts
    if (hostFailed(error)) {
        return nullptr;
    }
    TQPixelType pixelType = TQ_PIXEL_TYPE_UNKNOWN;
    if (!tookHostValue(tq_video_frame_get_pixel_type(in.depth, error), error, pixelType)) {
        return nullptr;
    }
    // The kernel takes int dimensions, and a size above INT_MAX would not survive the cast, so it
    // is refused as an invalid value before any copy is made.
    if (width > INT_MAX || height > INT_MAX) {
        reportError(error, kKernelError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    uint16_t* pixels = nullptr;
    // The kernel writes through `pixels` into the copy that `output` holds, and the input frame is
    // left untouched; a null handle ends the frame.
    tq::Frame output(copyDepthForKernel(in, width, height, kClassName, error, pixels));
    if (output.handle() == nullptr) {
        return nullptr;
    }
    // The kernel mode is derived on every frame, so a change of pixel type between frames takes
    // effect without reconfiguring.
    if (depth_api_hole_filling_filter(pixels, static_cast<int>(width), static_cast<int>(height),
                                      kernelModeFor(hole_filling_mode, pixelType)) != 0) {
        reportError(error, kKernelError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    return finishDepthOutput(frame, in, const_cast<tq_frame_t*>(output.release()), error);
}

void HoleFillingFilter::reset_filter(tq_error**) {
    // Restores the constructor's top rule.
    hole_filling_mode = kModeTop;
}

void HoleFillingFilter::print_key_params() {
    // Any stored value other than 1 or 2 prints as "top", matching the kernelModeFor default;
    // "farest" follows the schema's spelling.
    const char* name = hole_filling_mode == kModeNearest    ? "nearest"
                       : hole_filling_mode == kModeFarthest ? "farest"
                                                            : "top";
    std::printf("hole filling mode: %s\n", name);
}

}  // namespace refine
