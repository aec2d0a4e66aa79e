// Runs every test of the program once per instruction set the kernels were compiled for and this
// processor has (on ARM64 under emulation: NEON and SVE), so each vector path is held to the same
// results as the plain references.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (test discovery) lists each once.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    int failed = 0;
    for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::printf("[ vector path %s ]\n", hwy::TargetName(target));
        failed |= RUN_ALL_TESTS();
    }
    hwy::SetSupportedTargetsForTest(0);
    return failed;
}
