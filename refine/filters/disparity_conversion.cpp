/*
 * Converts disparity frames to depth through a code-to-depth table that is rebuilt only when the
 * inputs it was built from change. filter_process passes frames that are not disparity through,
 * holds the frame's stream profile, and reads the profile's disparity parameters and the frame's
 * search offset. It then takes the recursive mutex and decides whether to rebuild before handing
 * the frame to the subclass's convertFrame. updateDepthConfig and reset_filter share that mutex.
 * configChanged forces the next rebuild, while tableValid and tableFrameOffset record what the
 * current table was built for. The Z16-with-confidence table is derived from d2dTable on demand
 * and marked stale on every rebuild.
 */
#include "refine/filters/disparity_conversion.h"

#include <cstdio>

#include "common/config_args.h"
#include "common/errors.h"
#include "refine/filters/disparity_stream.h"
#include "refine/kernels/disparity_map.h"
#include "tequra/frame.h"
#include "tequra/stream_profile.h"

namespace refine {

namespace {

// Accepted configured depths, the same 1 to 65535 the schema rows give.
constexpr int kMinDepthLimit = 1;
constexpr int kMaxDepthLimit = 65535;
// Accepted depth unit, 0.001 to 10, as in the schema's depth_uint row.
constexpr double kMinDepthUnit = 0.001;
constexpr double kMaxDepthUnit = 10.0;
// With a unit of 1, inverseUnit also starts at 1, so depth codes equal depth units until a unit is
// configured.
constexpr float kDefaultDepthUnit = 1.0f;
constexpr uint8_t kNarrowestOutputBits = 8;
constexpr uint8_t kWidestOutputBits = 16;

// The fewest bits (8 to 16) that hold every depth up to maxDepth units.
uint8_t bitsForDepth(float maxDepth) {
    // Example: maxDepth 10000 fails n = 8 to 13 (8192 is not above it) and returns 14 at n = 14
    // (16384). 200 returns 8. 65535 passes n = 15 (32768) and falls out of the loop to 16. A NaN
    // never compares below, so it also yields 16.
    for (uint8_t n = kNarrowestOutputBits; n < kWidestOutputBits; ++n) {
        if (maxDepth < static_cast<float>(1u << n)) {
            return n;
        }
    }
    return kWidestOutputBits;
}

// Any field differing here, including zpps, dispIntPlace and isDualCamera, counts as a parameter
// change and rebuilds the table.
bool sameParams(const TQDisparityParam& a, const TQDisparityParam& b) {
    return a.zpd == b.zpd && a.zpps == b.zpps && a.baseline == b.baseline && a.fx == b.fx && a.bitSize == b.bitSize &&
           a.unit == b.unit && a.minDisparity == b.minDisparity && a.packMode == b.packMode &&
           a.dispOffset == b.dispOffset && a.invalidDisp == b.invalidDisp && a.dispIntPlace == b.dispIntPlace &&
           a.isDualCamera == b.isDualCamera;
}

}  // namespace

// outputBitSize reads inverseUnit, which the header declares earlier and is therefore already 1
// here. With the initial 65535 this gives 16 bits.
DisparityConversion::DisparityConversion(uint32_t maxDepth, uint32_t minDepth)
    : params{},
      max_depth(maxDepth),
      min_depth(minDepth),
      configChanged(false),
      depthUnit(kDefaultDepthUnit),
      inverseUnit(1.0f / kDefaultDepthUnit),
      frameDisparityOffset(0.0f),
      outputBitSize(bitsForDepth(static_cast<float>(maxDepth) * inverseUnit)),
      d2dTableSize(0),
      profileBitSize(0),
      tableFrameOffset(0.0f),
      tableValid(false),
      z16ConfidenceTableCurrent(false) {}

DisparityConversion::~DisparityConversion() = default;

void DisparityConversion::updateDepthConfig(const char* maxText, const char* minText, const char* unitText) {
    // The fallback 0 lies below kMinDepthLimit, so text that yields it is refused by the check
    // below.
    const int maxDepth = tqplugin::parseInteger(maxText, 0);
    const int minDepth = tqplugin::parseInteger(minText, 0);
    const float unit = static_cast<float>(tqplugin::parseDecimal(unitText));
    // Written so that a unit that is not a number is refused as well.
    const bool unitValid = static_cast<double>(unit) >= kMinDepthUnit && static_cast<double>(unit) <= kMaxDepthUnit;
    if (maxDepth < kMinDepthLimit || maxDepth > kMaxDepthLimit || minDepth < kMinDepthLimit ||
        minDepth > kMaxDepthLimit || !unitValid) {
        return;
    }
    // Locked only after validation, so refused texts never wait on a running conversion.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // When this passes, min_depth is taken along with the new max and unit.
    if (static_cast<uint32_t>(maxDepth) == max_depth && unit == depthUnit) {
        return;
    }
    max_depth = static_cast<uint32_t>(maxDepth);
    min_depth = static_cast<uint32_t>(minDepth);
    depthUnit = unit;
    // inverseUnit and outputBitSize are not recomputed here; check_d2d_params_changed does that on
    // the next disparity frame, so outputs keep the old unit until then.
    configChanged = true;
}

bool DisparityConversion::holdStreamProfile(const tq_frame_t* depth, TQFormat format, tq_error** error) {
    using tqplugin::hostFailed;
    // Read first, so that a change in the frame's available bits alone also replaces the held
    // profile.
    const uint8_t bitSize = tq_video_frame_get_pixel_available_bit_size(depth, error);
    if (hostFailed(error)) {
        return false;
    }
    bool describes = false;
    if (!profileDescribesFrame(profile.get(), depth, format, error, describes)) {
        return false;
    }
    // Kept only when size, format and bit size all still match; a null profile never matches, so
    // the first frame always fetches one.
    if (describes && bitSize == profileBitSize) {
        return true;
    }
    tq::StreamProfileOwner fresh(tq_frame_get_stream_profile(depth, error));
    if (hostFailed(error)) {
        return false;
    }
    // Replaced only after the new profile was obtained without error; on a failure above, the
    // previously held profile stays.
    profile = std::move(fresh);
    profileBitSize = bitSize;
    return true;
}

// Also true when only the configuration changed. Example: max_depth 10000 with unit 10 gives
// inverseUnit 0.1, a maximum of 1000 and 10 output bits. With unit 0.1 it gives 100000 and 16
// bits.
bool DisparityConversion::check_d2d_params_changed(const TQDisparityParam& p) {
    if (sameParams(p, params) && !configChanged) {
        return false;
    }
    inverseUnit = 1.0f / depthUnit;
    outputBitSize = bitsForDepth(static_cast<float>(max_depth) * inverseUnit);
    // Stored before the rebuild, which reads params through tableInput.
    params = p;
    configChanged = false;
    return true;
}

// twelveBitDepth is not set here; the stereo builder sets it after the copy.
DisparityTableInput DisparityConversion::tableInput() const {
    DisparityTableInput in;
    in.zpd = params.zpd;
    in.baseline = params.baseline;
    in.fx = params.fx;
    in.bitSize = params.bitSize;
    in.unit = params.unit;
    in.minDisparity = params.minDisparity;
    in.packMode = params.packMode;
    in.dispOffset = params.dispOffset;
    in.invalidDisp = params.invalidDisp;
    in.frameDisparityOffset = frameDisparityOffset;
    in.inverseUnit = inverseUnit;
    in.maxDepth = max_depth;
    in.minDepth = min_depth;
    return in;
}

bool DisparityConversion::rebuildTable(tq_error** error) {
    constexpr uint32_t kMaxTableBits = 16;
    // The table covers every code the parameters' bit size can hold. For example, 12 bits give
    // 4096 entries, and 16 or more give kDisparityTableEntries.
    d2dTableSize = params.bitSize >= kMaxTableBits ? kDisparityTableEntries : (uint32_t{1} << params.bitSize);
    if (!d2dTable) {
        // Allocated once at full size and reused, so a later larger bit size still fits without
        // reallocating.
        d2dTable = std::make_unique<uint16_t[]>(kDisparityTableEntries);
    }
    // Recorded before building, so filter_process compares later offsets with the one this table
    // was made for, even when the build fails.
    tableFrameOffset = frameDisparityOffset;
    // Any rebuild makes the derived Z16-with-confidence table stale.
    z16ConfidenceTableCurrent = false;
    tableValid = calculate_d2d_lookup_table(error);
    if (!tableValid) {
        tqplugin::hostFailed(error);
    }
    return tableValid;
}

tq_frame_t* DisparityConversion::filter_process(const tq_frame_t* frame, tq_error** error) {
    using tqplugin::hostFailed;
    tqplugin::DepthInput in;
    // takeDepthFrame sets in.depth, the depth frame taken from the input (a frameset or single
    // frame), used by every step below.
    if (!tqplugin::takeDepthFrame(frame, error, in)) {
        return nullptr;
    }
    const TQFormat format = tq_frame_get_format(in.depth, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    const TQPixelType pixelType = tq_video_frame_get_pixel_type(in.depth, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    if (pixelType != TQ_PIXEL_TYPE_DISPARITY) {
        // Depth already: handed on as received, a whole frameset when one came in.
        return tqplugin::passOnCopy(frame, error);
    }
    if (!holdStreamProfile(in.depth, format, error)) {
        return nullptr;
    }
    // The parameters come from the held profile, not from the frame.
    const TQDisparityParam p = tq_disparity_based_stream_profile_get_disparity_param(profile.get(), error);
    if (hostFailed(error)) {
        return nullptr;
    }
    bool hasOffset = false;
    int64_t offset = 0;
    if (!readDisparitySearchOffset(in.depth, error, hasOffset, offset)) {
        return nullptr;
    }

    // Host reads above run unlocked; from here to the end of conversion, configuration updates and
    // resets wait.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // A frame without the metadata converts as offset 0. A change from 0 to 8, for example,
    // rebuilds the table below.
    frameDisparityOffset = hasOffset ? static_cast<float>(offset) : 0.0f;
    const bool changed = check_d2d_params_changed(p);
    // A null table follows reset_filter, and an invalid one a failed build; both are retried on
    // every frame until a build succeeds.
    if (changed || !d2dTable || !tableValid || frameDisparityOffset != tableFrameOffset) {
        if (!rebuildTable(error)) {
            return nullptr;
        }
    }
    return convertFrame(frame, in, format, error);
}

// Overrides params.bitSize with the frame's own bit size, so the table covers the codes the frame
// actually holds.
bool DisparityConversion::followFrameBitSize(const tq_frame_t* depth, tq_error** error) {
    const uint8_t bitSize = tq_video_frame_get_pixel_available_bit_size(depth, error);
    if (tqplugin::hostFailed(error)) {
        return false;
    }
    if (bitSize == params.bitSize) {
        return true;
    }
    params.bitSize = bitSize;
    return rebuildTable(error);
}

bool DisparityConversion::setDepthFacts(tq_frame_t* output, tq_error** error) {
    using tqplugin::hostFailed;
    tq_video_frame_set_pixel_available_bit_size(output, outputBitSize, error);
    if (hostFailed(error)) {
        return false;
    }
    // The scale is the depth unit last taken over. Example: unit 0.5 gives inverseUnit 2, and 1 /
    // 2 = 0.5.
    tq_depth_frame_set_value_scale(output, 1.0f / inverseUnit, error);
    return !hostFailed(error);
}

tq_frame_t* DisparityConversion::convertDirect(const tq_frame_t* frame, const tqplugin::DepthInput& in,
                                               bool z16Confidence, const char* filterName, tq_error** error) {
    using tqplugin::hostFailed;
    uint32_t width = 0;
    uint32_t height = 0;
    // May rebuild the table before any output is made, still under the caller's lock.
    if (!tqplugin::readDepthSize(in, error, width, height) || !followFrameBitSize(in.depth, error)) {
        return nullptr;
    }
    const uint16_t* src = nullptr;
    uint16_t* dst = nullptr;
    // output owns the new frame, so every early return below drops it; ownership passes on only at
    // release.
    tq::Frame output(tqplugin::createBlankDepthOutput(in, width, height, filterName, error, src, dst));
    if (output.handle() == nullptr) {
        return nullptr;
    }
    tq_frame_t* out = const_cast<tq_frame_t*>(output.handle());
    tq_video_frame_set_pixel_type(out, TQ_PIXEL_TYPE_D2D_DEPTH, error);
    if (hostFailed(error)) {
        return nullptr;
    }
    // Multiplied in size_t so that large widths times heights do not wrap in 32 bits.
    const size_t count = static_cast<size_t>(width) * height;
    if (z16Confidence) {
        if (!z16ConfidenceTable) {
            z16ConfidenceTable = std::make_unique<uint16_t[]>(kDisparityTableEntries);
        }
        if (!z16ConfidenceTableCurrent) {
            // Derived from d2dTable at most once per rebuild, on the first Z16-with-confidence
            // frame after it.
            prepareZ16ConfidenceTable(d2dTable.get(), z16ConfidenceTable.get());
            z16ConfidenceTableCurrent = true;
        }
        mapDisparityToDepth(src, dst, count, z16ConfidenceTable.get());
    } else {
        mapDisparityToDepth(src, dst, count, d2dTable.get());
    }
    if (!setDepthFacts(out, error)) {
        return nullptr;
    }
    return tqplugin::finishDepthOutput(frame, in, const_cast<tq_frame_t*>(output.release()), error);
}

void DisparityConversion::reset_filter(tq_error**) {
    // Taken although reset is not meant to overlap processing: dropping the table under a running
    // conversion would pull it from under the pixel loop.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Only the table goes; filter_process sees it null and rebuilds on the next disparity frame.
    d2dTable.reset();
    tableValid = false;
    z16ConfidenceTableCurrent = false;
}

void DisparityConversion::print_key_params() {
    // Locked so the printed fields come from one parameter set.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    std::printf("d2dParameters: \n");
    std::printf("baseline:      %f\n", static_cast<double>(params.baseline));
    std::printf("bitSize:       %u\n", static_cast<unsigned>(params.bitSize));
    std::printf("dispIntPlace:  %d\n", static_cast<int>(params.dispIntPlace));
    std::printf("dispOffset:    %f\n", static_cast<double>(params.dispOffset));
    std::printf("fx:            %f\n", static_cast<double>(params.fx));
    std::printf("invalidDisp:   %d\n", static_cast<int>(params.invalidDisp));
    std::printf("isDualCamera:  %u\n", static_cast<unsigned>(params.isDualCamera));
    std::printf("minDisparity:  %f\n", static_cast<double>(params.minDisparity));
    std::printf("packMode:      %u\n", static_cast<unsigned>(params.packMode));
    std::printf("unit:          %f\n", static_cast<double>(params.unit));
    std::printf("zpd:           %f\n", static_cast<double>(params.zpd));
    std::printf("zpps:          %f\n", static_cast<double>(params.zpps));
}

}  // namespace refine
