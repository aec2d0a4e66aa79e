/*
 * Frame flow shared by edge filters. Each frame's size is checked against int, and the filter's
 * mutex is held while working thresholds are rescaled when size or configuration changed. The
 * frame is then copied for the kernel, which runs in place. The static helpers parse integer
 * parameters against ranges and scale thresholds from the configured resolution to the frame's.
 */
#include "refine/filters/edge_filter_base.h"

#include <climits>

#include "common/config_args.h"
#include "common/depth_flow.h"
#include "common/errors.h"

namespace refine {

namespace {

constexpr const char* kDeriveFunction = "updateConfig";
constexpr const char* kInvalidParams = "invalid params";
constexpr const char* kSizeArg = "width||height";
// Scale factors below this leave no usable threshold.
constexpr float kMinScale = 1e-5f;
// INT_MAX rounds up to 2^31 as a float, so every product at or above it clamps below.
constexpr float kMaxScaled = static_cast<float>(INT_MAX);

}  // namespace

EdgeFilterBase::EdgeFilterBase(const KernelFilterTexts& texts)
    : KernelFilterBase(texts, FrameInfoInner{}), className_(texts.className) {}

EdgeFilterBase::~EdgeFilterBase() = default;

void EdgeFilterBase::prepareFrame(int, int) {}

bool EdgeFilterBase::check_frame_info_changed(uint64_t width, uint64_t height) {
    uint64_t workingWidth = 0;
    uint64_t workingHeight = 0;
    workingSize(workingWidth, workingHeight);
    // The frame matches when its size equals the size the working thresholds were last scaled to.
    return factsChanged(width == workingWidth && height == workingHeight, FrameInfoInner{});
}

bool EdgeFilterBase::scaleFactors(uint64_t width, uint64_t height, uint64_t configuredWidth,
                                  uint64_t configuredHeight, float& sx, float& sy, tq_error** error) {
    // A zero width or height gets the error instead of a factor of 0. The configured sizes are at
    // least 1 by their parameter ranges.
    if (width != 0 && height != 0) {
        sx = static_cast<float>(width) / static_cast<float>(configuredWidth);
        sy = static_cast<float>(height) / static_cast<float>(configuredHeight);
        // Example: 1280 x 800 against 1280 x 800 gives 1 and 1. Factors of 0.001 and 0.001 each
        // pass, but their product, 1e-6, is refused.
        if (sx >= kMinScale && sy >= kMinScale && sx * sy >= kMinScale) {
            return true;
        }
    }
    tqplugin::reportError(error, kInvalidParams, kDeriveFunction, kSizeArg, TQ_EXCEPTION_TYPE_INVALID_VALUE);
    return false;
}

const char* EdgeFilterBase::readParams(const char** argv, const ParamRange* ranges, size_t count, uint32_t* values) {
    for (size_t i = 0; i < count; ++i) {
        // The fallback -1 lies below every range's minimum (0 or 1), so unparsable text is
        // refused. Values before the refused one are already written.
        const int value = tqplugin::parseInteger(tqplugin::argAt(argv, i), -1);
        if (value < ranges[i].min || value > ranges[i].max) {
            return ranges[i].name;
        }
        values[i] = static_cast<uint32_t>(value);
    }
    return nullptr;
}

uint32_t EdgeFilterBase::scaled(uint32_t value, float s) {
    const float product = static_cast<float>(value) * s;
    // Also catches NaN. Example: 6 x 0.5 gives 3, and 7 x 0.5 truncates 3.5 to 3.
    if (!(product > 0.0f)) {
        return 0;
    }
    return product >= kMaxScaled ? static_cast<uint32_t>(INT_MAX) : static_cast<uint32_t>(product);
}

tq_frame_t* EdgeFilterBase::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthInput(frame, error, in)) {
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readDepthSize(in, error, width, height)) {
        return nullptr;
    }
    // Both are later cast to int for the kernel, so larger sizes are refused first.
    if (width > INT_MAX || height > INT_MAX) {
        reportKernelFailure(error);  // no kernel counts pixels beyond int
        return nullptr;
    }
    // Held from the size check to the end: a configuration update or a reset never lands in the middle
    // of a frame.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Thresholds are rescaled only on a size or configuration change; a failure drops this frame
    // and the next one retries.
    if (check_frame_info_changed(width, height) && !updateConfig(width, height, error)) {
        return nullptr;
    }
    // Called on every frame, after the thresholds are current.
    prepareFrame(static_cast<int>(width), static_cast<int>(height));
    uint16_t* pixels = nullptr;
    tq_frame_t* output = copyDepthForKernel(in, width, height, className_, error, pixels);
    if (output == nullptr) {
        return nullptr;
    }
    // On a nonzero status the copied output is dropped and the failure reported, so no partly
    // filtered frame leaves.
    if (runKernel(pixels, static_cast<int>(width), static_cast<int>(height)) != 0) {
        reportKernelFailure(error);
        dropFrame(output);
        return nullptr;
    }
    return finishDepthOutput(frame, in, output, error);
}

}  // namespace refine
