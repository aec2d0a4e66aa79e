// Frames for the RVL codec tests: the shapes that exercise run boundaries, band splits and the value
// range, plus synthetic and recorded depth; and the decoding checks the coder tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/compression.h"
#include "refine/depth_samples.h"

namespace tqtest {

// Pixels as the byte buffer a codec reads.
inline std::vector<unsigned char> bytesOf(const std::vector<uint16_t>& pixels) {
    std::vector<unsigned char> bytes(pixels.size() * 2);
    if (!pixels.empty()) {
        std::memcpy(bytes.data(), pixels.data(), bytes.size());
    }
    return bytes;
}

inline std::vector<uint16_t> pixelsFrom(const unsigned char* bytes, size_t count) {
    std::vector<uint16_t> pixels(count);
    if (count != 0) {
        std::memcpy(pixels.data(), bytes, count * 2);
    }
    return pixels;
}

struct SampleFrame {
    std::string name;
    int width;
    int height;
    std::vector<uint16_t> pixels;
};

// Every value the code must carry exactly, in patterns that stress it: the extremes side by side, runs
// longer than 255, frames that start or end with either kind of run.
inline std::vector<SampleFrame> sampleFrames() {
    std::vector<SampleFrame> frames;
    auto add = [&](std::string name, int w, int h, std::vector<uint16_t> px) {
        frames.push_back({std::move(name), w, h, std::move(px)});
    };
    add("one pixel zero", 1, 1, {0});
    add("one pixel 65535", 1, 1, {65535});
    add("all zero", 37, 9, std::vector<uint16_t>(37 * 9, 0));
    add("all non-zero", 37, 9, std::vector<uint16_t>(37 * 9, 1234));
    {
        const uint16_t values[] = {0, 1, 32767, 32768, 65535};
        std::vector<uint16_t> px;
        for (int i = 0; i < 25 * 7; ++i) px.push_back(values[(i * 7 + i / 5) % 5]);
        add("values 0 1 32767 32768 65535", 25, 7, px);
    }
    {
        std::vector<uint16_t> px(64 * 10, 0);
        for (int i = 300; i < 620; ++i) px[i] = static_cast<uint16_t>(500 + i % 3);
        add("runs longer than 255", 64, 10, px);
    }
    {
        std::vector<uint16_t> px(13 * 6);
        for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 2) != 0 ? 0 : static_cast<uint16_t>(65535 - i * 911);
        add("alternating zero and extreme", 13, 6, px);
    }
    add("ends non-zero", 5, 2, {0, 0, 0, 7, 7, 9, 1, 65535, 32768, 2});
    add("ends in zeros", 5, 2, {3, 0, 0, 7, 7, 9, 0, 0, 0, 0});
    add("height 5", 33, 5, syntheticDepth(33, 5, 11));
    add("height 2", 19, 2, syntheticDepth(19, 2, 12));
    add("height 7", 64, 7, syntheticDepth(64, 7, 13));
    add("one column", 1, 31, syntheticDepth(1, 31, 14));
    add("synthetic 160x120", 160, 120, syntheticDepth(160, 120, 15));
    {
        std::mt19937 rng(16);
        std::vector<uint16_t> px(97 * 41);
        for (uint16_t& v : px) v = static_cast<uint16_t>(rng());
        add("random 16-bit", 97, 41, px);
    }
    for (const DepthImage& image : recordedDepth()) {
        add("recorded " + std::to_string(image.width) + "x" + std::to_string(image.height), image.width, image.height,
            image.pixels);
    }
    return frames;
}

// Decodes into a buffer with a guard zone after the frame, so a write past it shows as a changed guard.
template <class Codec>
int decodeGuarded(Codec& codec, const std::vector<unsigned char>& stream, size_t pixels,
                  std::vector<uint16_t>& result) {
    constexpr size_t kGuard = 64;
    std::vector<unsigned char> out(2 * pixels + kGuard, 0xA5);
    const int n = codec.decompressBuffer(stream.data(), static_cast<int>(stream.size()), out.data(),
                                         static_cast<int>(2 * pixels));
    for (size_t i = 2 * pixels; i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0xA5) << "written past the frame at " << i;
    }
    result = pixelsFrom(out.data(), pixels);
    return n;
}

// 300 damaged copies of two coders' good streams of the same frame, the coders taking turns: damage(bad,
// rng) changes a copy, every fifth copy is also cut short, and each must decode to the whole frame or be
// refused, never touching memory outside the buffers (the sanitizer build watches the reads; the guard
// zone the writes).
template <class First, class Second, class Damage>
void expectDamageDecodesOrIsRefused(First& first, const std::vector<unsigned char>& goodFirst, Second& second,
                                    const std::vector<unsigned char>& goodSecond, size_t pixels, unsigned seed,
                                    Damage&& damage) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> back;
    for (int trial = 0; trial < 300; ++trial) {
        const bool useSecond = trial % 2 != 0;
        std::vector<unsigned char> bad = useSecond ? goodSecond : goodFirst;
        damage(bad, rng);
        if (trial % 5 == 0) {
            bad.resize(rng() % bad.size());
        }
        const int n = useSecond ? decodeGuarded(second, bad, pixels, back) : decodeGuarded(first, bad, pixels, back);
        EXPECT_TRUE(n == codec::kCodecError || n == static_cast<int>(2 * pixels)) << n;
    }
}

}  // namespace tqtest
