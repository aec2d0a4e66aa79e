/*
 * Disparity-to-depth transform. Configuration texts feed updateDepthConfig, and the table is built
 * by the stereo or mono rule from the held profile's parameters. Every frame is converted pixel by
 * pixel through convertDirect, with the Z16-with-confidence path chosen by the frame's format.
 */
#include "refine/filters/disparity_transform.h"

#include "common/config_args.h"
#include "common/errors.h"
#include "tequra/stream_profile.h"

namespace refine {

namespace {

// Three rows: max_depth, min_depth and the unit (named depth_uint). update_filter_config passes
// them to updateDepthConfig in this order.
constexpr const char* kSchema =
    "max_depth, uint32_t, 1, 65535, 1, 10000, value max depth\n"
    "min_depth, uint32_t, 1, 65535, 1, 100, value min depth\n"
    "depth_uint, float, 0.001, 10.0, 0.001, 1.0, value depth uint";
constexpr const char* kClassName = "DisparityTransform";
constexpr const char* kPackModeError = "Unsupported disparity data pack type error";
constexpr const char* kStereoTableStep = "stereo_camera_init_lookup_table";
constexpr const char* kMonoTableStep = "mono_camera_init_lookup_table";
// update_filter_config refuses any other argument count.
constexpr size_t kParamCount = 3;
// Until configured, every depth a 16-bit value holds is kept.
constexpr uint32_t kInitialMaxDepth = 65535;
// Below kMinDepthLimit, so configuration can never set this initial 0 again.
constexpr uint32_t kInitialMinDepth = 0;

}  // namespace

DisparityTransform::DisparityTransform() : DisparityConversion(kInitialMaxDepth, kInitialMinDepth) {}

DisparityTransform::~DisparityTransform() = default;

const char* DisparityTransform::get_filter_config_schema(tq_error**) {
    return kSchema;
}

// The count is checked before any text is read; argAt then reads positions 0 to 2.
void DisparityTransform::update_filter_config(size_t argc, const char** argv, tq_error** error) {
    using namespace tqplugin;
    if (!paramCountMatches(argc, kParamCount, error)) {
        return;
    }
    updateDepthConfig(argAt(argv, 0), argAt(argv, 1), argAt(argv, 2));
}

bool DisparityTransform::calculate_d2d_lookup_table(tq_error** error) {
    // isDualCamera selects the rule; both fill d2dTable from tableInput.
    return params.isDualCamera ? stereo_camera_init_lookup_table(error) : mono_camera_init_lookup_table(error);
}

bool DisparityTransform::stereo_camera_init_lookup_table(tq_error** error) {
    using namespace tqplugin;
    tq_error* formatError = nullptr;
    // A separate error object, so an unreadable format never reaches the caller's error and only
    // turns the twelve-bit path off.
    const TQFormat format = tq_stream_profile_get_format(profile.get(), &formatError);
    // A profile whose format cannot be read is not taken for Z16 with confidence.
    const bool z16Confidence = formatError == nullptr && format == TQ_FORMAT_Z16_CONFIDENCE;
    tq_delete_error(formatError);
    DisparityTableInput in = tableInput();
    in.twelveBitDepth = z16Confidence;
    // A false return is reported as an unsupported pack mode, with this function as the step.
    if (!fillStereoDisparityTable(d2dTable.get(), in)) {
        reportError(error, kPackModeError, kStereoTableStep, kStereoTableStep, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    return true;
}

bool DisparityTransform::mono_camera_init_lookup_table(tq_error** error) {
    using namespace tqplugin;
    if (!fillMonoDisparityTable(d2dTable.get(), tableInput())) {
        reportError(error, kPackModeError, kMonoTableStep, kMonoTableStep, TQ_EXCEPTION_TYPE_INVALID_VALUE);
        return false;
    }
    return true;
}

tq_frame_t* DisparityTransform::convertFrame(const tq_frame_t* frame, const tqplugin::DepthInput& in, TQFormat format,
                                             tq_error** error) {
    // Only the format chooses the twelve-bit path, matching the choice made when the stereo table
    // was built.
    return convertDirect(frame, in, format == TQ_FORMAT_Z16_CONFIDENCE, kClassName, error);
}

}  // namespace refine
