# Cross build for ARM64 Linux with Debian's cross compiler (crossbuild-essential-arm64), against the
# arm64 libraries installed through multiarch (scripts/install-arm64-deps.sh). Programs built here run
# on this machine under qemu-user: CMake hands the emulator to test discovery and ctest, and the tests
# that start the tool program themselves prefix it (TQ_TOOL_LAUNCHER).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TQ_CROSS_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${TQ_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TQ_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TQ_CROSS_TRIPLET})

# Libraries and headers come from the cross sysroot and the multiarch directories; programs (nm, the
# emulator) from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TQ_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The emulated programs load the arm64 C library and loader installed through multiarch, like the arm64
# libraries they link (gtest, libpng, Highway). Pointing the emulator at the cross sysroot instead (-L)
# mixes two copies of the C library in one process, and threads then hang.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
