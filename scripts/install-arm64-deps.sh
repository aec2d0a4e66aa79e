#!/usr/bin/env bash
# Installs what the ARM64 cross build and its emulated test run need when any of it is missing: Debian's
# cross compiler, qemu-user to run aarch64 programs on this machine, and the arm64 builds of the C
# library and of the libraries the suite links (through multiarch, beside the native ones).
set -euo pipefail

"$(dirname "$0")/apt-install-missing.sh" crossbuild-essential-arm64 qemu-user libhwy-dev libc6:arm64 \
  libstdc++6:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64 libhwy-dev:arm64
