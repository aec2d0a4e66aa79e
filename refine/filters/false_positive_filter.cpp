/*
 * Wraps the false-positive engine as a host filter for depth frames. Configuration lands in the
 * anchor record, either row by row from update_filter_config or as a whole record from
 * set_filter_config_data. filter_process notices a new frame size or configChanged, scales the
 * anchor to the frame through update_all_config_and_initial into current, rebuilds the engine, and
 * runs fp_filter_Impl on a copy of the depth. One recursive mutex guards anchor, current and the
 * engine. The lock nests when filter_process calls need_algo_reinitial and
 * update_all_config_and_initial while already holding it.
 */
#include "refine/filters/false_positive_filter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "refine/filters/false_positive_config.h"

namespace refine {

namespace {

constexpr const char* kClassName = "FalsePositiveFilter";
constexpr const char* kProcessError = "FP filter error";
constexpr const char* kSetDataFunction = "set_filter_config_data";
constexpr const char* kValidateFunction = "validate_filter_parameters";
constexpr const char* kScaleFunction = "update_all_config_and_initial";
constexpr const char* kDataArg = "data";
// One leading byte plus the raw record; set_filter_config_data accepts only this exact size.
constexpr size_t kBlobSize = 1 + sizeof(FalsePositiveFilterParams);
// Below this a scale factor is taken for a broken size rather than a real stream.
constexpr float kMinScale = 0.00001f;

// Scaled sizes saturate instead of wrapping in their 16-bit fields.
uint16_t scaled(uint16_t value, float factor) {
    // For example, a max_size of 1000 with an area factor of 0.25 gives 250. A negative or NaN
    // product gives 0, and truncation drops fractions.
    const float v = static_cast<float>(value) * factor;
    if (!(v > 0.0f)) return 0;
    if (v >= 65535.0f) return 65535;
    return static_cast<uint16_t>(v);
}

}  // namespace

// current stays zeroed until the first frame scales the anchor into it. The engine built here uses
// the anchor's own sizes. The first frame replaces it, because lastWidth and lastHeight start at
// 0.
FalsePositiveFilter::FalsePositiveFilter() : anchor(defaultFpFilterParams()) {
    std::memset(&current, 0, sizeof current);
    rebuildEngine(anchor);
}

FalsePositiveFilter::~FalsePositiveFilter() {
    releaseEngine();
}

// Clears the pointer and the flag after freeing, so a second call does nothing and
// need_algo_reinitial asks for a rebuild.
void FalsePositiveFilter::releaseEngine() {
    if (engine != nullptr) {
        fp_filter_deinit(engine);
        std::free(engine);
        engine = nullptr;
    }
    engineReady = false;
}

bool FalsePositiveFilter::rebuildEngine(const FalsePositiveFilterParams& record) {
    releaseEngine();
    // engineReady follows the new handle, so a failed init leaves no engine and keeps
    // need_algo_reinitial returning true.
    engine = fp_filter_init(&record);
    engineReady = engine != nullptr;
    return engineReady;
}

const char* FalsePositiveFilter::get_filter_config_schema(tq_error**) {
    return kFpSchema;
}

void FalsePositiveFilter::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    // A wrong argument count is reported and nothing is read.
    if (!tqplugin::paramCountMatches(argc, kFpRowCount, error)) return;
    // Every row is read and checked before anything is stored, so a refusal leaves the whole anchor
    // record as it was.
    FpRowValues values;
    // Parsing runs before the lock is taken. A non-numeric or int-overflowing text throws out of
    // this method with the anchor untouched.
    const char* refused = readFpRows(argv, values);
    if (refused != nullptr) {
        tqplugin::reportParamOutOfRange(error, refused);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Only the anchor changes here. The engine keeps running with current until filter_process
    // sees configChanged and rebuilds it.
    storeFpRows(values, anchor);
    configChanged = true;
}

bool FalsePositiveFilter::validate_filter_parameters(const FalsePositiveFilterParams& record, tq_error** error) {
    // Only the reference size is checked. A zero here would make update_all_config_and_initial
    // refuse every frame.
    if (record.width == 0 || record.height == 0) {
        tqplugin::reportError(error, "Invalid image dimensions", kValidateFunction, kDataArg,
                              TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    return true;
}

void FalsePositiveFilter::set_filter_config_data(const void* data, size_t size, tq_error** error) {
    if (data == nullptr) {
        tqplugin::reportError(error, "Filter config data pointer is null", kSetDataFunction, kDataArg,
                              TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    if (size != kBlobSize) {
        tqplugin::reportError(error, "Insufficient data size for filter configuration", kSetDataFunction, kDataArg,
                              TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return;
    }
    // The record starts at the blob's second byte, at any alignment: it is copied out byte-wise.
    FalsePositiveFilterParams record;
    std::memcpy(&record, static_cast<const uint8_t*>(data) + 1, sizeof record);
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Validation runs before the anchor is replaced, so an invalid record leaves the old one in
    // place.
    if (!validate_filter_parameters(record, error)) return;
    anchor = record;
    // The engine is built from the unscaled record for now. configChanged then forces a scaled
    // rebuild on the next frame.
    if (!rebuildEngine(anchor)) {
        tqplugin::reportError(error, "set FalsePositiveFilter config data failed", kSetDataFunction, kDataArg,
                              TQ_EXCEPTION_TYPE_INVALID_VALUE);
    }
    configChanged = true;
}

void FalsePositiveFilter::reset_filter(tq_error**) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Restores the anchor's listed fields under the lock. The engine and current are left as they
    // are.
    resetFpAnchor(anchor);
}

bool FalsePositiveFilter::need_algo_reinitial(uint32_t width, uint32_t height) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // True before the first frame, after a failed init, and on any size change.
    return !(engineReady && width == lastWidth && height == lastHeight);
}

FalsePositiveFilterParams FalsePositiveFilter::update_all_config_and_initial(uint32_t width, uint32_t height,
                                                                            tq_error** error) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    FalsePositiveFilterParams record = anchor;
    // A refused size returns the anchor copy unchanged, with the error set. The engine and the
    // last size are left as they were.
    if (width == 0 || height == 0 || width > kFpMaxSide || height > kFpMaxSide || anchor.width == 0 ||
        anchor.height == 0) {
        tqplugin::reportError(error, "invalid params", kScaleFunction, "width||height",
                              TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return record;
    }
    // Worked example: an anchor of 640x480 and a frame of 320x240 give sx = sy = 0.5 and an area
    // factor s = 0.25. A speckle limit of 1000 becomes 250, and a bleed length of 40, a run along
    // x, becomes 20.
    const float sx = static_cast<float>(width) / static_cast<float>(anchor.width);
    const float sy = static_cast<float>(height) / static_cast<float>(anchor.height);
    const float s = sx * sy;
    // The area factor is a product, so it can fall below the limit while each axis passes. For
    // example, sx = sy = 0.001 gives s = 0.000001.
    if (sx < kMinScale || sy < kMinScale || s < kMinScale) {
        tqplugin::reportError(error, "invalid params", kScaleFunction, "width||height",
                              TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return record;
    }
    // Always scaled from the anchor, so an engine rebuilt for an unchanged size (after an engine could
    // not be made) still gets the frame's size rather than the anchor's.
    record.width = static_cast<uint16_t>(width);
    record.height = static_cast<uint16_t>(height);
    record.max_size = scaled(anchor.max_size, s);
    record.textureSparsityFilterParams.max_size = scaled(anchor.textureSparsityFilterParams.max_size, s);
    record.patternAmbiguityFilterParams.max_size = scaled(anchor.patternAmbiguityFilterParams.max_size, s);
    record.groundBelowFilterParams.max_size = scaled(anchor.groundBelowFilterParams.max_size, s);
    record.boxSelectedFilterParams.max_size = scaled(anchor.boxSelectedFilterParams.max_size, s);
    record.edgeBleedFilterParams.bleed_num = scaled(anchor.edgeBleedFilterParams.bleed_num, sx);
    // The intrinsics scale per axis: fx and cx with the width factor, fy and cy with the height
    // factor.
    record.groundBelowFilterParams.fx = anchor.groundBelowFilterParams.fx * sx;
    record.groundBelowFilterParams.cx = anchor.groundBelowFilterParams.cx * sx;
    record.groundBelowFilterParams.fy = anchor.groundBelowFilterParams.fy * sy;
    record.groundBelowFilterParams.cy = anchor.groundBelowFilterParams.cy * sy;
    // Cleared before the rebuild, so a failed engine init is retried through engineReady in
    // need_algo_reinitial.
    configChanged = false;
    rebuildEngine(record);
    // Recorded even when the rebuild fails; engineReady being false still forces the next frame to
    // rebuild.
    lastWidth = static_cast<uint16_t>(width);
    lastHeight = static_cast<uint16_t>(height);
    return record;
}

tq_frame_t* FalsePositiveFilter::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    DepthInput in;
    if (!takeDepthFrame(frame, error, in)) return nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readDepthSize(in, error, width, height)) return nullptr;

    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The scaled record is kept in current, which fp_filter_Impl reads for every frame.
    if (need_algo_reinitial(width, height) || configChanged) {
        current = update_all_config_and_initial(width, height, error);
        // On a scaling error, current holds the unscaled anchor copy and the frame is dropped.
        if (hostFailed(error)) return nullptr;
    }
    uint16_t* pixels = nullptr;
    // pixels points into the frame created here, and the engine works on that buffer in place
    // rather than on the input.
    tq::Frame output(copyDepthForKernel(in, width, height, kClassName, error, pixels));
    if (output.handle() == nullptr) return nullptr;
    // A nonzero engine result is reported as an unknown error, and no frame is returned.
    if (fp_filter_Impl(engine, pixels, static_cast<int>(width), static_cast<int>(height), &current) != 0) {
        reportError(error, kProcessError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_UNKNOWN);
        return nullptr;
    }
    return finishDepthOutput(frame, in, const_cast<tq_frame_t*>(output.release()), error);
}

void FalsePositiveFilter::print_key_params() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Prints the anchor and then current, so the reference values can be compared with those
    // scaled to the last frame. current reads as all zeros before the first frame.
    std::printf("anchor_params: \n");
    printFpKeyParams(anchor);
    std::printf("current_filter_params: \n");
    printFpKeyParams(current);
}

}  // namespace refine
