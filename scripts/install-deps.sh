#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any named as arguments (the fuzz build adds clang and
# its runtimes), when any is missing; does nothing when all are there.
set -euo pipefail

packages=(g++ cmake ninja-build make binutils libgtest-dev libgmock-dev libbenchmark-dev libpng-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
