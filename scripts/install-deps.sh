#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any named as arguments (the fuzz build adds clang and
# its runtimes), when any is missing; does nothing when all are there.
set -euo pipefail

"$(dirname "$0")/apt-install-missing.sh" g++ cmake ninja-build make binutils libgtest-dev libgmock-dev \
  libbenchmark-dev libpng-dev libhwy-dev "$@"
