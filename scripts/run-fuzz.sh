#!/usr/bin/env bash
# Builds the fuzz targets with clang (installed when missing; libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each in turn for FUZZ_SECONDS on its corpus, then prints the executions and findings of every target.
# Exits non-zero when any target found a fault (the reproducer is kept under findings/).
#
# Settings (environment):
#   FUZZ_SECONDS    seconds per target (default 180)
#   FUZZ_TARGETS    space-separated target names to run (default: all, as listed by fuzz/CMakeLists.txt)
#   FUZZ_BUILD_DIR  build directory (default build-fuzz)
#   FUZZ_JOBS       parallel build jobs (default: the number of cores)
#   FUZZ_OPTIONS    extra libFuzzer options for every target, for example "-jobs=4 -workers=4"
# New inputs the fuzzer finds are kept in FUZZ_BUILD_DIR/fuzz/corpus/<target>, so a later run goes on
# from where the last one stopped; the seeds in fuzz/corpus/ are only read.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-180}
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}

# clang, and its runtime libraries with libFuzzer and the sanitizers.
scripts/install-deps.sh clang libclang-rt-dev
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_BUILD_FUZZ=ON \
  -DTQ_SANITIZE=address,undefined -DTQ_WERROR=ON -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
results=()
passed=0
failed=0
while read -r name binary corpus dict; do
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then
    continue
  fi
  work="$build/fuzz/corpus/$name"
  findings="$build/fuzz/findings/$name"
  log="$build/fuzz/logs/$name.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  # The filters' own diagnostics for refused frames go to standard output, which is closed so that they
  # neither slow the run nor fill the log; libFuzzer and the sanitizers report on standard error.
  args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1
        -artifact_prefix="$findings/")
  if [ -n "${dict:-}" ]; then
    args+=(-dict="$dict")
  fi
  # shellcheck disable=SC2206
  args+=(${FUZZ_OPTIONS:-})
  echo "fuzzing $name for ${seconds}s"
  status=0
  "$binary" "${args[@]}" "$work" "$corpus" >"$log" 2>&1 || status=$?
  execs=$(awk '/stat::number_of_executed_units/ {sum += $2} END {print sum + 0}' "$log")
  found=$(find "$findings" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=$((failed + 1))
    results+=("$(printf '%-22s %12s executions  FOUND %d (exit %d): see %s and %s' "$name" "$execs" "$found" "$status" "$log" "$findings")")
    grep -m 5 -E "ERROR|runtime error|SUMMARY" "$log" || true
  else
    passed=$((passed + 1))
    results+=("$(printf '%-22s %12s executions  nothing found' "$name" "$execs")")
  fi
done <"$build/fuzz/targets.txt"

echo
printf '%s\n' "${results[@]}"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
