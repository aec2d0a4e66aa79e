/*
 * Turns the depth of a depth frame, or the depth frame of a frameset, into a confidence mask.
 * filter_process finds the depth frame and checks for the D2D depth pixel type. It reads the size
 * and pixels, then fills a new Y8 confidence frame of the same size with markConfidentDepth. The
 * threshold comes from confidenceThreshold applied to the frame's value scale. Only a missing
 * depth frame or an undersized mask is reported here; other failures follow a host error.
 */
#include "codec/confidence_estimator.h"

#include <cmath>

#include "codec/depth_words.h"
#include "common/depth_flow.h"
#include "common/errors.h"
#include "common/frame.h"
#include "tequra/frame.h"

namespace codec {

namespace {
constexpr const char* kClassName = "ConfidenceEstimator";
constexpr const char* kNoDepthError = "Estimator confidence failed: doesn't have depth frame";
constexpr float kFullRange = 65535.0f;
// From here on a float is a multiple of 2^40 (or infinite), so its low 16 bits are zero; converting it to
// an integer would overflow.
constexpr float kNoLowBits = 9.2233720368547758e18f;  // 2^63
}  // namespace

uint16_t confidenceThreshold(float valueScale) {
    const float range = valueScale * kFullRange;
    // The test is written as a negated range check so that NaN fails it too. An infinite, NaN or
    // out-of-range product yields 0, and with threshold 0 every mask pixel is 0.
    if (!(range > -kNoLowBits && range < kNoLowBits)) {
        return 0;
    }
    // The value is truncated toward zero and then only its low 16 bits are kept. Scale 0.001 gives
    // 65.535 and threshold 65, so depths 1 to 64 are marked. Scale 2.0 gives 131070, whose low 16
    // bits are 65534.
    return static_cast<uint16_t>(static_cast<int64_t>(range));
}

const char* ConfidenceEstimator::get_filter_config_schema(tq_error**) {
    return nullptr;
}

void ConfidenceEstimator::update_filter_config(size_t, const char**, tq_error**) {}

void ConfidenceEstimator::reset_filter(tq_error**) {}

tq_frame_t* ConfidenceEstimator::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    if (frame == nullptr) {
        return nullptr;
    }
    DepthInput in;
    const TQFrameType type = tq_frame_get_type(frame, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    // Any other frame type leaves in.depth null and ends in the missing-depth error below.
    if (type == TQ_FRAME_DEPTH) {
        in.depth = frame;
    } else if (type == TQ_FRAME_SET) {
        const tq_frame_t* depth = tq_frameset_get_depth_frame(frame, error);
        if (hostFailed(error)) {
            return nullptr;
        }
        if (depth != nullptr) {
            // The frameset's depth frame is held in in.holder for the rest of the call, and
            // fromFrameset is set for the readDepth helpers.
            in.holder = std::make_unique<tq::Frame>(depth);
            in.depth = depth;
            in.fromFrameset = true;
        }
    }
    if (in.depth == nullptr) {
        reportError(error, kNoDepthError, kProcessFunction, kClassName, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return nullptr;
    }
    const TQPixelType pixelType = tq_video_frame_get_pixel_type(in.depth, error);
    if (hostFailed(error) || pixelType != TQ_PIXEL_TYPE_D2D_DEPTH) {
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readDepthSize(in, error, width, height)) {
        return nullptr;
    }
    const uint16_t* depth = nullptr;
    if (!readDepthPixels(in, width, height, kClassName, error, depth)) {
        return nullptr;
    }
    const float scale = tq_depth_frame_get_value_scale(in.depth, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    tq::Frame result(tq_create_video_frame(TQ_FRAME_CONFIDENCE, TQ_FORMAT_Y8, width, height, 0, error));
    if (hostFailed(error)) {
        return nullptr;
    }
    // The pixel count is taken in 64 bits so width times height cannot wrap. An empty frame skips
    // the mask and returns the blank result.
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels != 0) {
        uint8_t* mask = tq_frame_get_data(result.handle(), error);
        if (hostFailed(error)) {
            return nullptr;
        }
        const uint32_t maskSize = tq_frame_get_data_size(result.handle(), error);
        if (hostFailed(error)) {
            return nullptr;
        }
        // The mask must hold one byte per pixel, because markConfidentDepth writes that many
        // bytes.
        if (mask == nullptr || maskSize < pixels) {
            reportError(error, "frame data size does not match its resolution", kProcessFunction, kClassName,
                        TQ_EXCEPTION_TYPE_INVALID_VALUE);
            return nullptr;
        }
        markConfidentDepth(depth, pixels, confidenceThreshold(scale), mask);
    }
    return const_cast<tq_frame_t*>(result.release());
}

}  // namespace codec
