#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any named as arguments (the fuzz build adds clang and
# its runtimes), when any is missing; does nothing when all are there.
set -euo pipefail

"$(dirname "$0")/apt-install-missing.sh" g++ cmake ninja-build make binutils libgtest-dev libgmock-dev \
  libbenchmark-dev libpng-dev libhwy-dev "$@"

# A locale that writes decimal commas, so the tests can show that parameter files and configuration
# texts keep their decimal points whatever locale a host runs in.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  "$(dirname "$0")/apt-install-missing.sh" locales
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
