#include "refine/filters/temporal_filter.h"

#include <climits>
#include <cstdio>

#include "common/config_args.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "refine/kernels/temporal.h"

namespace refine {

namespace {

constexpr const char* kSchema =
    "diff_scale, float, 0.1, 1, 0.01, 0.1, difference scale for neighbour frame\n"
    "weight, float, 0.1, 1, 0.01, 0.4, weight for the current frame value";
constexpr const char* kClassName = "TemporalFilter";
constexpr const char* kKernelError = "temporal filter error";
constexpr size_t kParamCount = 2;
constexpr float kDefaultDiffScale = 0.1f;
constexpr float kDefaultWeight = 0.4f;
constexpr float kMinParam = 0.1f;
constexpr float kMaxParam = 1.0f;

// Reads one parameter; NaN and null texts fail the range check.
bool readParam(const char* text, float& out) {
    const float value = static_cast<float>(tqplugin::parseDecimal(text));
    if (!(value >= kMinParam && value <= kMaxParam)) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

TemporalFilter::TemporalFilter()
    : width(0), height(0), historySize(0), diff_scale(kDefaultDiffScale), weight(kDefaultWeight) {}

const char* TemporalFilter::get_filter_config_schema(tq_error**) {
    return kSchema;
}

void TemporalFilter::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    if (!paramCountMatches(argc, kParamCount, error)) {
        return;
    }
    // Each value is stored as soon as it passes, so a refusal keeps the values before it.
    if (!readParam(argAt(argv, 0), diff_scale)) {
        reportParamOutOfRange(error, "diff_scale");
        return;
    }
    if (!readParam(argAt(argv, 1), weight)) {
        reportParamOutOfRange(error, "weight");
        return;
    }
}

void TemporalFilter::prepareHistory(uint64_t frameWidth, uint64_t frameHeight) {
    if (history && frameWidth == width && frameHeight == height) {
        return;
    }
    history.reset();
    historySize = 0;
    const uint64_t pixels = frameWidth * frameHeight;
    history = std::make_unique<uint16_t[]>(pixels);  // value-initialised: the first frame passes unchanged
    width = frameWidth;
    height = frameHeight;
    historySize = pixels;
}

tq_frame_t* TemporalFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    if (!readDepthSize(in, error, frameWidth, frameHeight)) {
        return nullptr;
    }
    if (frameWidth > INT_MAX || frameHeight > INT_MAX) {
        reportError(error, kKernelError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    // The frame's data is checked before the history follows its size: a frame whose data does not bear
    // out its resolution must not size (or restart) the history. The output is owned until it is handed
    // back, so neither a failing kernel nor a failing history allocation can leak it.
    uint16_t* pixels = nullptr;
    tq::Frame output(copyDepthForKernel(in, frameWidth, frameHeight, kClassName, error, pixels));
    if (output.handle() == nullptr) {
        return nullptr;
    }
    prepareHistory(frameWidth, frameHeight);
    if (depth_api_temporal_filter(pixels, static_cast<int>(frameWidth), static_cast<int>(frameHeight), history.get(),
                                  diff_scale, weight) != 0) {
        reportError(error, kKernelError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    return finishDepthOutput(frame, in, const_cast<tq_frame_t*>(output.release()), error);
}

void TemporalFilter::reset_filter(tq_error**) {
    history.reset();
    historySize = 0;
    diff_scale = kDefaultDiffScale;
    weight = kDefaultWeight;
}

void TemporalFilter::print_key_params() {
    std::printf("diff_scale: %f\n", diff_scale);
    std::printf("weight:     %f\n", weight);
}

}  // namespace refine
