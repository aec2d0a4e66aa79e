#!/usr/bin/env bash
# Installs Debian's OpenCV development package when it is missing, so the benchmarks can time the median
# and box filters beside a general image library. The benchmarks still build without it.
set -euo pipefail

dpkg-query -W -f='${Status}' libopencv-dev 2>/dev/null | grep -q "install ok installed" && exit 0

echo "installing libopencv-dev for the benchmark comparison"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends libopencv-dev
