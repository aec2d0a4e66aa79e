// LarchDepthCorrection as a caller of libcodecfilter uses it: the exported class, made directly. The
// dither against its own noise table, the zero-scale identity, the moving and wrapping noise position,
// frames it passes on, and the refusals of its frame checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "codec/larch_depth_correction.h"
#include "support/host_helpers.h"
#include "tequra/tequra.h"

namespace {

using codec::LarchDepthCorrection;
using namespace tqtest;

// The full frame the dither accepts. The size refusal reports 2048000 bytes, and the wrap comes at
// 1024000, so kW * kH is 1024000 pixels (1280 x 800) at 2 bytes each.
constexpr uint32_t kW = LarchDepthCorrection::kWidth;
constexpr uint32_t kH = LarchDepthCorrection::kHeight;

// Every seventh pixel (i = 0, 7, 14, ...) is 0, so the dither's skip of zero depth is exercised.
// The others are 300 + (i * 37) % 60000, which lies in 300..60299; for example i = 1 gives 337.
std::vector<uint16_t> someDepth(uint32_t count) {
    std::vector<uint16_t> depth(count);
    for (uint32_t i = 0; i < count; ++i) depth[i] = i % 7 == 0 ? 0 : static_cast<uint16_t>(300 + (i * 37) % 60000);
    return depth;
}

// The frame is made through a Y16 video profile, so the data is 2 bytes per pixel. The value scale
// set here is what the filter turns into k. All calls share one error slot, which is checked once
// at the end; the result is null only when the profile or frame cannot be made.
FramePtr makeDepth(uint32_t width, uint32_t height, const std::vector<uint16_t>& pixels, float scale,
                   TQFrameType type = TQ_FRAME_DEPTH) {
    ErrorSlot error;
    ProfilePtr profile(tq_create_video_stream_profile(type, TQ_FORMAT_Y16, width, height, 30, error.out()));
    FramePtr frame(profile ? tq_create_frame_from_stream_profile(profile.get(), error.out()) : nullptr);
    if (!frame) return nullptr;
    tq_depth_frame_set_value_scale(frame.get(), scale, error.out());
    tq_frame_update_data(frame.get(), reinterpret_cast<const uint8_t*>(pixels.data()),
                         static_cast<uint32_t>(pixels.size() * 2), error.out());
    EXPECT_FALSE(error) << error.message();
    return frame;
}

// The dither rule written out: ((k * d * noise) >> 18) + d for non-zero depth.
std::vector<uint16_t> dithered(const std::vector<uint16_t>& in, const int8_t* noise, int k) {
    // Zero-filled so that zero input pixels, skipped below, stay 0 in the expected output.
    std::vector<uint16_t> out(in.size(), 0);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == 0) continue;
        // Worked through with k = 10 and d = 1000: noise 51 gives 510000 >> 18 = 1, so 1001. Noise
        // -51 gives -510000 >> 18 = -2, since the shift rounds down, so 998.
        const int32_t v = ((k * static_cast<int32_t>(in[i]) * noise[i]) >> 18) + in[i];
        out[i] = static_cast<uint16_t>(v);
    }
    return out;
}

// One instance for the whole program: drawing the table is the slow part.
LarchDepthCorrection& correction() {
    // Built on the first call and shared by every later test, so the noise position carries over
    // from test to test. Tests that check the position set it first.
    static LarchDepthCorrection instance(20261213u);
    return instance;
}

TEST(LarchDepthCorrection, NoiseTableIsAScaledStandardNormal) {
    const int8_t* noise = correction().noiseTable();
    ASSERT_NE(noise, nullptr);
    double sum = 0, squares = 0;
    // The mean should be near 0 and the RMS near 128 / 2.5 = 51.2, so 2.5 standard deviations span
    // the int8 range.
    for (uint32_t i = 0; i < LarchDepthCorrection::kNoiseSize; ++i) {
        sum += noise[i];
        squares += static_cast<double>(noise[i]) * noise[i];
    }
    const double n = LarchDepthCorrection::kNoiseSize;
    EXPECT_NEAR(sum / n, 0.0, 0.5);
    EXPECT_NEAR(std::sqrt(squares / n), 128.0 / 2.5, 1.0);
    // A seed gives its pattern again.
    LarchDepthCorrection again(20261213u);
    // The table is made from the seed alone: a second instance with the same seed matches it byte
    // for byte.
    EXPECT_EQ(std::memcmp(again.noiseTable(), noise, LarchDepthCorrection::kNoiseSize), 0);
}

TEST(LarchDepthCorrection, DithersDepthByItsScaleAndMovesThePattern) {
    LarchDepthCorrection& filter = correction();
    const std::vector<uint16_t> depth = someDepth(kW * kH);
    struct Case {
        float scale;
        int k;
    };
    // k is the whole part of the scale times 10: a scale below 1 leaves the depth as it is.
    for (const Case& c : {Case{0.5f, 0}, Case{1.0f, 10}, Case{2.7f, 20}}) {
        SCOPED_TRACE(c.scale);
        // Reset in each case, so every case reads the table from offset 12345 and the position
        // after one frame is 12346. Each processed frame advances the position by exactly one.
        filter.setNoisePosition(12345);
        FramePtr input = makeDepth(kW, kH, depth, c.scale);
        ErrorSlot error;
        FramePtr out(filter.filter_process(input.get(), error.out()));
        ASSERT_TRUE(out) << error.message();
        // The expected pixels use the table from the current position onward, one noise entry per
        // pixel.
        const std::vector<uint16_t> expected = dithered(depth, filter.noiseTable() + 12345, c.k);
        EXPECT_EQ(pixelsOf(out.get()), expected);
        if (c.k == 0) {
            EXPECT_EQ(pixelsOf(out.get()), depth);
        }
        // The input frame is left untouched; the dithered pixels are in a new frame.
        EXPECT_EQ(pixelsOf(input.get()), depth);
        EXPECT_EQ(tq_video_frame_get_width(out.get(), error.out()), kW);
        EXPECT_EQ(tq_video_frame_get_height(out.get(), error.out()), kH);
        EXPECT_EQ(filter.noisePosition(), 12346u);
    }
}

TEST(LarchDepthCorrection, NoisePositionWrapsAfterOneFramesWorth) {
    LarchDepthCorrection& filter = correction();
    const std::vector<uint16_t> depth = someDepth(kW * kH);
    std::vector<uint16_t> out(depth.size());
    struct Case {
        uint32_t from, to;
    };
    // The position counts up by one per frame. From 1024000 (kW * kH) it goes back to 0 and not on
    // to 1024001.
    for (const Case& c : {Case{0, 1}, Case{1023999, 1024000}, Case{1024000, 0}}) {
        filter.setNoisePosition(c.from);
        // The raw call returns 0 on success and -1 on refusal.
        ASSERT_EQ(filter.depth_dither_wvga2(depth.data(), out.data(), kW, kH, 10), 0);
        // At from = 1024000 the expected values still read kW * kH entries starting at that
        // offset.
        EXPECT_EQ(out, dithered(depth, filter.noiseTable() + c.from, 10)) << c.from;
        EXPECT_EQ(filter.noisePosition(), c.to);
    }
    // A position past the range is held at 1024000 and not reduced modulo it.
    filter.setNoisePosition(5000000);
    EXPECT_EQ(filter.noisePosition(), 1024000u);
}

TEST(LarchDepthCorrection, DitherRefusesOtherSizesAndNullBuffers) {
    LarchDepthCorrection& filter = correction();
    filter.setNoisePosition(7);
    std::vector<uint16_t> buffer(kW * kH, 0);
    EXPECT_EQ(filter.depth_dither_wvga2(nullptr, buffer.data(), kW, kH, 10), -1);
    EXPECT_EQ(filter.depth_dither_wvga2(buffer.data(), nullptr, kW, kH, 10), -1);
    // The buffer is large enough for 640 x 400, so this case is refused for its size alone.
    EXPECT_EQ(filter.depth_dither_wvga2(buffer.data(), buffer.data(), 640, 400, 10), -1);
    // None of the refusals moves the noise position.
    EXPECT_EQ(filter.noisePosition(), 7u);
}

// Frames of another size or type come back unchanged as new frames. Scale 3.0 would otherwise give
// k = 30 and alter the pixels.
TEST(LarchDepthCorrection, OtherFramesPassOnAsCopies) {
    LarchDepthCorrection& filter = correction();
    struct Case {
        const char* name;
        uint32_t width, height;
        TQFrameType type;
    };
    const Case cases[] = {{"640x400 depth", 640, 400, TQ_FRAME_DEPTH}, {"1280x800 infrared", kW, kH, TQ_FRAME_IR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> depth = someDepth(c.width * c.height);
        FramePtr input = makeDepth(c.width, c.height, depth, 3.0f, c.type);
        ErrorSlot error;
        FramePtr out(filter.filter_process(input.get(), error.out()));
        ASSERT_TRUE(out) << error.message();
        // The result is a separate frame, not the input handed back.
        EXPECT_NE(out.get(), input.get());
        EXPECT_EQ(pixelsOf(out.get()), depth);
    }
    ErrorSlot error;
    // A null frame gives null without setting an error.
    EXPECT_EQ(filter.filter_process(nullptr, error.out()), nullptr);
    EXPECT_FALSE(error);
    // Frames that are not video frames give nothing.
    FramePtr accel(tq_create_frame(TQ_FRAME_ACCEL, TQ_FORMAT_ACCEL, 16, error.out()));
    ASSERT_TRUE(accel);
    EXPECT_EQ(filter.filter_process(accel.get(), error.out()), nullptr);
    EXPECT_FALSE(error) << error.message();
}

// A 1280 x 800 depth frame whose data is cut to 1000 bytes. The filter prints the sizes and
// returns null instead of reading 2048000 bytes. The match is on the exact printed text, spelling
// included.
TEST(LarchDepthCorrection, FullSizeFrameWithOtherDataSizeGivesNothing) {
    LarchDepthCorrection& filter = correction();
    FramePtr input = makeDepth(kW, kH, someDepth(kW * kH), 1.0f);
    ASSERT_TRUE(cutData(input.get(), 1000));
    ErrorSlot error;
    ::testing::internal::CaptureStdout();
    FramePtr out(filter.filter_process(input.get(), error.out()));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(out);
    EXPECT_NE(printed.find("DataSize is not 2048000! OrginDataSize: 1000"), std::string::npos) << printed;
}

// No schema (null). Update and reset accept these arguments without setting an error.
TEST(LarchDepthCorrection, TakesNoConfiguration) {
    LarchDepthCorrection& filter = correction();
    ErrorSlot error;
    EXPECT_EQ(filter.get_filter_config_schema(error.out()), nullptr);
    const char* argv[] = {"1"};
    filter.update_filter_config(1, argv, error.out());
    filter.reset_filter(error.out());
    EXPECT_FALSE(error);
}

}  // namespace
