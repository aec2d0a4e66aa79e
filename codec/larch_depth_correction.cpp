/*
 * Applies a depth-scaled dither to 1280x800 depth frames. The constructor fills a table with two
 * frames' worth of int8 noise drawn from a normal distribution. filter_process checks each frame,
 * makes an output frame like the input, and lets depth_dither_wvga2 write the dithered pixels
 * straight into it, reading the table from the current noise position, which then moves on by one.
 * The dither strength k comes from the frame's value scale; frames of another size or type, or any
 * frame while the filter is inactive, pass on as copies.
 */
#include "codec/larch_depth_correction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "common/errors.h"
#include "common/frame.h"
#include "common/guarded.h"
#include "tequra/frame.h"

namespace codec {

namespace {

// 1280 x 800 pixels of two bytes each: 2048000.
constexpr uint32_t kFrameBytes = LarchDepthCorrection::kPixels * sizeof(uint16_t);
// A deviate is divided by 2.5 and scaled by 128, so 2.5 standard deviations reach the int8 limit:
// a deviate of 1.0 gives 51, and 3.0 gives 154, which is clamped to 127.
constexpr double kNoiseDeviation = 2.5;
constexpr double kNoiseRange = 128.0;
constexpr double kMinNoise = -128.0;
constexpr double kMaxNoise = 127.0;
// Shifting by 18 divides by 262144, rounding down: k 10, pixel 1000 and noise 51 give 510000 >> 18
// = 1, so the pixel becomes 1001.
constexpr int kDitherShift = 18;
constexpr int kScaleSteps = 10;
// |k| up to this keeps k * 65535 * 128 inside 32 bits, where the dither runs in the narrower type.
constexpr int64_t kNarrowK = 256;
// Scales beyond this make no sense for depth; the limit only keeps k an integer.
constexpr double kMaxWholeScale = 1e8;

// The scale's whole part times 10: 1.5 gives 10, 0.5 gives 0 (no dither), and NaN or magnitudes
// above 1e8 give 0.
int ditherFactor(float scale) {
    const double whole = std::trunc(static_cast<double>(scale));
    if (!(std::fabs(whole) <= kMaxWholeScale)) {
        return 0;
    }
    return static_cast<int>(whole) * kScaleSteps;
}

template <class Wide>
void dither(const uint16_t* in, uint16_t* out, const int8_t* noise, size_t count, Wide k) {
    for (size_t i = 0; i < count; ++i) {
        const Wide d = in[i];
        const Wide v = ((k * d * noise[i]) >> kDitherShift) + d;
        out[i] = in[i] != 0 ? static_cast<uint16_t>(v) : out[i];
    }
}

}  // namespace

// Filters made in different seconds get different patterns; two filters made in the same second
// share one.
LarchDepthCorrection::LarchDepthCorrection() : LarchDepthCorrection(static_cast<uint32_t>(std::time(nullptr))) {}

LarchDepthCorrection::LarchDepthCorrection(uint32_t seed) : noise_(new int8_t[kNoiseSize]) {
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (uint32_t i = 0; i < kNoiseSize; ++i) {
        const float deviate = static_cast<float>(normal(generator));
        const double value = std::round(static_cast<double>(deviate) / kNoiseDeviation * kNoiseRange);
        noise_[i] = static_cast<int8_t>(std::clamp(value, kMinNoise, kMaxNoise));
    }
    // Only a completed table makes the filter active; filter_process copies frames through while
    // it is not.
    active_ = true;
}

LarchDepthCorrection::~LarchDepthCorrection() {
    noise_.reset();
    active_ = false;
}

const char* LarchDepthCorrection::get_filter_config_schema(tq_error**) {
    return nullptr;
}

void LarchDepthCorrection::update_filter_config(size_t, const char**, tq_error**) {}

void LarchDepthCorrection::set_filter_config_data(const void*, size_t, tq_error**) {}

// The corrected image is written straight into the output frame, so there is no work buffer to free.
void LarchDepthCorrection::reset_filter(tq_error**) {}

// Positions past kLastNoisePosition are clamped to it, so the read window stays inside the table.
void LarchDepthCorrection::setNoisePosition(uint32_t position) {
    noisePosition_ = std::min(position, kLastNoisePosition);
}

int LarchDepthCorrection::depth_dither_wvga2(const uint16_t* in, uint16_t* out, uint32_t width, uint32_t height,
                                             int k) {
    if (in == nullptr || out == nullptr || width != kWidth || height != kHeight || !noise_) {
        std::printf("[TQ_ERR]Input or Lut is err!\r");
        return -1;
    }
    // The window starts at most kPixels in, and kPixels values from there end at index 2 * kPixels
    // - 1, the table's last.
    const int8_t* noise = noise_.get() + noisePosition_;
    if (k >= -kNarrowK && k <= kNarrowK) {
        dither<int32_t>(in, out, noise, kPixels, k);
    } else {
        dither<int64_t>(in, out, noise, kPixels, k);
    }
    // Positions run from 0 to kPixels and then wrap, so the pattern repeats every kPixels + 1
    // frames.
    noisePosition_ = noisePosition_ < kLastNoisePosition ? noisePosition_ + 1 : 0;
    return 0;
}

tq_frame_t* LarchDepthCorrection::filter_process(const tq_frame_t* frame, tq_error** error) {
    using namespace tqplugin;
    return guarded(error, kProcessFunction, static_cast<tq_frame_t*>(nullptr), [&]() -> tq_frame_t* {
        if (frame == nullptr) {
            return nullptr;
        }
        tq_frame_add_ref(frame, error);
        if (hostFailed(error)) {
            return nullptr;
        }
        tq::VideoFrame input(frame);
        if (!input.is<tq::VideoFrame>()) {
            return nullptr;
        }
        const uint32_t width = input.getWidth();
        const uint32_t height = input.getHeight();
        if (width != kWidth || height != kHeight || input.getType() != TQ_FRAME_DEPTH || !active_) {
            // Frames the correction is not made for pass on unchanged.
            tq_frame_t* copy = tq_create_frame_from_other_frame(frame, true, error);
            return hostFailed(error) ? nullptr : copy;
        }
        // A value scale of 1.0 dithers with k 10, and any scale between -1 and 1 turns the dither
        // off.
        const int k = ditherFactor(input.as<tq::DepthFrame>()->getValueScale());
        const uint32_t dataSize = input.getDataSize();
        // A frame of the right size and type but a different data length is refused rather than
        // copied.
        if (dataSize != kFrameBytes) {
            std::printf("DataSize is not 2048000! OrginDataSize: %d \n", static_cast<int>(dataSize));
            return nullptr;
        }
        // The output is made like the input (information, profile and size) and the dither is written
        // straight into it, so the frame is neither copied through a work buffer nor left without its
        // resolution.
        tq_frame_t* made = tq_create_frame_from_other_frame(frame, false, error);
        if (hostFailed(error)) {
            return nullptr;
        }
        if (made == nullptr) {
            std::printf("Create new frame failed!");
            return nullptr;
        }
        tq::Frame output(made);
        if (output.getDataSize() != kFrameBytes) {
            std::printf("Create new frame failed!");
            return nullptr;
        }
        const auto* src = reinterpret_cast<const uint16_t*>(input.getData());
        auto* dst = reinterpret_cast<uint16_t*>(output.getData());
        if (depth_dither_wvga2(src, dst, width, height, k) != 0) {
            std::printf("[TQ_ERR]input is err!");
            return nullptr;
        }
        return const_cast<tq_frame_t*>(output.release());
    });
}

}  // namespace codec
