/*
 * Supplies the Cedar devices' alignment processor, which adds an intrinsic correction to the base
 * hardware alignment. setPreProcessParam stores the device's scale factor and pixel offsets and
 * marks the correction pending. The next frame through modifyFrameIntrinsicParams rewrites the
 * base class's stored intrinsic in place, once per parameter. It then hands the frame to the base
 * class.
 */
#include "framepipe/cedar_hardware_d2c_processor.h"

#include <cmath>

namespace framepipe {

namespace {

constexpr const char* kName = "HardwareD2CProcessor";
// The device gives its offsets in pixels of an image this wide.
constexpr float kReferenceWidth = 640.0f;

}  // namespace

const char* CedarHardwareD2CProcessor::get_name() {
    return kName;
}

void CedarHardwareD2CProcessor::setPreProcessParam(tq_d2c_pre_process_param param, tq_error**) {
    param_ = param;
    // Clearing the flag lets exactly one later frame apply this parameter to the stored intrinsic.
    corrected_.store(false);
}

void CedarHardwareD2CProcessor::applyIntrinsicCorrection(const TQCameraIntrinsic& in, TQCameraIntrinsic& out) const {
    out = in;
    // A width of zero would make f zero, and every division below would then give a non-finite
    // value.
    if (in.width <= 0) {
        return;
    }
    // Each value is taken back to the 640-pixel reference by dividing by f, scaled by k and
    // shifted by the offset, then returned to this width. For example, width 1280 gives f = 2;
    // with cx 640, k 1 and x_offset 10, cx becomes 2 * (320 + 10) = 660.
    const float f = static_cast<float>(in.width) / kReferenceWidth;
    const float k = param_.factor;
    const float ox = static_cast<float>(param_.x_offset);
    const float oy = static_cast<float>(param_.y_offset);
    // Working on a separate copy keeps the call correct when in and out are the same object, as in
    // modifyFrameIntrinsicParams.
    TQCameraIntrinsic corrected = in;
    corrected.fx = f * (in.fx / f) * k;
    corrected.fy = f * (in.fy / f) * k;
    corrected.cx = f * ((in.cx / f) * k + ox);
    corrected.cy = f * ((in.cy / f) * k + oy);
    if (std::isfinite(corrected.fx) && std::isfinite(corrected.fy) && std::isfinite(corrected.cx) &&
        std::isfinite(corrected.cy)) {
        out = corrected;
    }
}

void CedarHardwareD2CProcessor::modifyFrameIntrinsicParams(tq_frame_t* frame, tq_error** error) {
    // exchange reads and sets the flag in one step, so two frames arriving together cannot both
    // apply the same correction.
    if (!corrected_.exchange(true)) {
        TQCameraIntrinsic& intrinsic = storedIntrinsic();
        applyIntrinsicCorrection(intrinsic, intrinsic);
    }
    HardwareD2CProcessor::modifyFrameIntrinsicParams(frame, error);
}

}  // namespace framepipe
