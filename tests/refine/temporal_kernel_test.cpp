// depth_api_temporal_filter against the per-pixel rule written out plainly, at sizes that are and are not
// multiples of the vector width, with and without a history buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "reference/temporal_reference.h"

#ifdef TQ_KERNEL_LINKED_IN
#include "refine/kernels/temporal.h"
#else
#include "support/plugin_library.h"
#endif

namespace {

using TemporalFn = int (*)(uint16_t*, int, int, uint16_t*, float, float);

// Returns the filter either linked into the test binary or looked up by name in librefine.so; the
// library object is static, so it is loaded once and outlives every pointer handed out, and each
// test asserts the pointer is non-null before calling it.
TemporalFn kernel() {
#ifdef TQ_KERNEL_LINKED_IN
    return &depth_api_temporal_filter;
#else
    static tqtest::PluginLibrary lib("librefine.so");
    return lib.symbol<TemporalFn>("depth_api_temporal_filter");
#endif
}

// Depth with holes, near values that blend and far jumps that do not, and values of 32768 and above.
std::vector<uint16_t> syntheticDepth(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> v(count);
    for (uint16_t& x : v) {
        const uint32_t r = rng();
        // Three outcomes: one residue gives a hole (0), one gives 32768 + (0..32767) =
        // 32768..65535, which still fits in uint16_t, and the other three give near values in
        // 500..4499.
        switch (r % 5) {
            case 0:
                x = 0;
                break;
            case 1:
                x = static_cast<uint16_t>(32768 + (r >> 8) % 32768);
                break;
            default:
                x = static_cast<uint16_t>(500 + (r >> 8) % 4000);
                break;
        }
    }
    return v;
}

// The next frame: mostly small changes of the previous one, some holes and jumps.
std::vector<uint16_t> nextFrame(const std::vector<uint16_t>& prev, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> v(prev.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const uint32_t r = rng();
        // jitter spans -20..20 and is scaled by prev/200+1, so prev 1000 moves by up to ±120. A
        // value chosen by the r%19 check replaces a hole from r%17 when both hold, and the clamp
        // keeps the result within 0..65535.
        const int jitter = static_cast<int>(r % 41) - 20;
        int value = prev[i] + jitter * (prev[i] / 200 + 1);
        if (r % 17 == 0) value = 0;
        if (r % 19 == 0) value = static_cast<int>((r >> 4) % 65536);
        v[i] = static_cast<uint16_t>(value < 0 ? 0 : (value > 65535 ? 65535 : value));
    }
    return v;
}

TEST(TemporalKernel, MatchesThePerPixelRuleAtEverySize) {
    TemporalFn run = kernel();
    ASSERT_NE(run, nullptr);
    struct Case {
        const char* name;
        int width, height;
        float diffScale, weight;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, 0.1f, 0.4f},         {"below one vector", 7, 1, 0.1f, 0.4f},
        {"one vector", 8, 1, 0.2f, 0.5f},        {"vector plus tail of 3", 11, 3, 0.1f, 0.4f},
        {"one column", 1, 37, 0.5f, 0.1f},       {"odd frame", 33, 9, 1.0f, 1.0f},
        {"wide", 1283, 5, 0.15f, 0.7f},          {"small limits", 64, 4, 0.1f, 0.1f},
        {"weight above one", 19, 3, 1.0f, 3.0f}, {"negative scale", 21, 2, -0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The product is taken in size_t, so large width times height cannot overflow int.
        const size_t n = static_cast<size_t>(c.width) * c.height;
        // Both histories start at zero, so on the first frame every pixel has nothing to blend
        // with, as in the {0, 1000} worked case.
        std::vector<uint16_t> refHistory(n, 0);
        std::vector<uint16_t> history(n, 0);
        std::vector<uint16_t> frame = syntheticDepth(n, 7);
        // Four frames make the history each call leaves behind matter to the next call. Each case
        // starts from seed 7, and the next frame derives from the output just checked.
        for (int f = 0; f < 4; ++f) {
            std::vector<uint16_t> expected = frame;
            tqref::temporalFilter(expected, &refHistory, c.diffScale, c.weight);
            std::vector<uint16_t> actual = frame;  // exactly n values: any overrun is caught by the sanitizers
            ASSERT_EQ(run(actual.data(), c.width, c.height, history.data(), c.diffScale, c.weight), 0);
            ASSERT_EQ(actual, expected) << "frame " << f;
            ASSERT_EQ(history, refHistory) << "frame " << f;
            frame = nextFrame(expected, 100 + f);
        }
    }
}

TEST(TemporalKernel, WithoutHistoryBlendsEachPixelWithItself) {
    TemporalFn run = kernel();
    ASSERT_NE(run, nullptr);
    for (int width : {1, 5, 8, 13, 64, 67}) {
        SCOPED_TRACE(width);
        std::vector<uint16_t> frame = syntheticDepth(static_cast<size_t>(width) * 3, 11);
        std::vector<uint16_t> expected = frame;
        // With null history the reference and the kernel take their no-history path on the same
        // copy of the frame.
        tqref::temporalFilter(expected, nullptr, 0.1f, 0.4f);
        ASSERT_EQ(run(frame.data(), width, 3, nullptr, 0.1f, 0.4f), 0);
        EXPECT_EQ(frame, expected);
    }
}

TEST(TemporalKernel, WorkedValues) {
    TemporalFn run = kernel();
    ASSERT_NE(run, nullptr);
    // prev -> cur with diff_scale 0.1, weight 0.4.
    struct Case {
        uint16_t prev, cur, out;
    };
    const Case cases[] = {
        {1000, 1200, 1200},  // 200 is not below 100: passes unchanged
        {1000, 1050, 1020},  // trunc(1050 * 0.4 + 1000 * 0.6)
        {1000, 0, 0},        // a hole stays a hole
        {0, 1000, 1000},     // nothing to blend with
    };
    for (const Case& c : cases) {
        uint16_t data = c.cur;
        uint16_t history = c.prev;
        // A 1 x 1 frame, so data and history are single values on the stack.
        ASSERT_EQ(run(&data, 1, 1, &history, 0.1f, 0.4f), 0);
        EXPECT_EQ(data, c.out) << c.prev << " -> " << c.cur;
        // History must end up equal to the output, so the kernel writes each result back into
        // history.
        EXPECT_EQ(history, c.out);
    }
}

TEST(TemporalKernel, NothingToDoForEmptySizesAndRefusesNullData) {
    TemporalFn run = kernel();
    ASSERT_NE(run, nullptr);
    uint16_t value = 1234;
    uint16_t history = 1200;
    // {-2, -3} has a positive product of 6, so it checks that each dimension is tested on its own
    // rather than only their product; every size here must return 0 and write neither buffer.
    for (auto size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-2, -3}, std::pair{-1, 4}}) {
        EXPECT_EQ(run(&value, size.first, size.second, &history, 0.1f, 0.4f), 0);
    }
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(history, 1200);
    // Null data with a real size must return -1 even though history is null as well.
    EXPECT_EQ(run(nullptr, 4, 4, nullptr, 0.1f, 0.4f), -1);
}

}  // namespace
