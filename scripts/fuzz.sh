#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer (ASan and UBSan on) in a tree of
# their own, runs each for FUZZ_SECONDS (default 60) one after the other at the lowest CPU
# priority, and prints one table: target, seconds, executions, coverage at start and end,
# findings. Inputs that broke a target are left under <tree>/fuzz-work/<target>/findings/.
#
#   FUZZ_SECONDS=600 scripts/fuzz.sh            every target for 10 minutes
#   FUZZ_TIMEOUT=30                             seconds one input may take (default 30: at the
#                                               lowest priority on a busy machine a run can wait
#                                               that long for the CPU without being stuck)
#   FUZZ_TARGETS="hex_text port_name" scripts/fuzz.sh
#
# Exits with status 1 when any target found something.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
SECS=${FUZZ_SECONDS:-60}
TIMEOUT=${FUZZ_TIMEOUT:-30}
JOBS=${JOBS:-$(nproc)}

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for f in "$ROOT"/tests/fuzz/*_fuzz.cpp; do
    n=$(basename "$f"); targets+=("${n%_fuzz.cpp}")
  done
fi

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZING=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzz_all >/dev/null

rows=()
total_findings=0
for t in "${targets[@]}"; do
  bin="$BUILD/tests/fuzz/fuzz_$t"
  work="$BUILD/fuzz-work/$t"
  [ -x "$bin" ] || { echo "no fuzz target $t" >&2; exit 2; }
  mkdir -p "$work/corpus"
  rm -rf "$work/findings"; mkdir -p "$work/findings"
  echo "fuzzing $t for ${SECS}s ..." >&2
  start=$(date +%s)
  # The grown corpus is kept in the tree between runs; the committed starting inputs are only read.
  nice -n 19 "$bin" -max_total_time="$SECS" -timeout="$TIMEOUT" -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "$ROOT/tests/fuzz/corpus/$t" \
    >"$work/log" 2>&1 || true
  ran=$(( $(date +%s) - start ))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  cov_start=$(grep -m1 -o 'INITED cov: [0-9]*' "$work/log" | grep -o '[0-9]*$' || true)
  cov_end=$(grep -o 'cov: [0-9]*' "$work/log" | tail -n 1 | grep -o '[0-9]*$' || true)
  # A slow-unit file is a report of a slow input, not a broken one.
  findings=$(find "$work/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)
  total_findings=$(( total_findings + findings ))
  rows+=("$(printf '%-20s %7s %12s %18s %8s' "$t" "$ran" "${execs:-?}" \
    "${cov_start:-?} -> ${cov_end:-?}" "$findings")")
done

echo
printf '%-20s %7s %12s %18s %8s\n' target seconds executions "coverage (edges)" findings
printf '%s\n' "${rows[@]}"
if [ "$total_findings" -gt 0 ]; then
  echo
  echo "findings (reproduce with the target and the file; logs beside them):"
  find "$BUILD/fuzz-work" -path '*/findings/*' -type f ! -name 'slow-unit-*'
  exit 1
fi
