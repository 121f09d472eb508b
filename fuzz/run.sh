#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS per target, 60 by default (what CI runs); TARGET names such as
# "log" or "str_to_int", all targets when none is given. Targets run side by
# side, as many at a time as there are cores. Every target starts from its
# seeds in fuzz/corpus/TARGET, which it only reads: what it finds goes to a
# working corpus in the build directory, kept from run to run, and an input
# that breaks a property or a sanitizer's check is saved there as
# artifacts/TARGET/crash-* and ends the script with exit code 1.
#
# The build directory is build-fuzz, or $KELVO_FUZZ_BUILD. See fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${KELVO_FUZZ_BUILD:-build-fuzz}
work="$build/fuzz-work"

# The compiler is chosen when the build directory is made: clang++, or
# $KELVO_FUZZ_CXX (say clang++-14).
if [ ! -f "$build/CMakeCache.txt" ]; then
  export CXX=${KELVO_FUZZ_CXX:-clang++}
fi
cmake -S . -B "$build" -DKELVO_FUZZ=ON -DKELVO_TESTS=OFF -DKELVO_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kelvo_fuzz -j "$(nproc 2>/dev/null || echo 2)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    [ -x "$exe" ] && targets+=("${exe##*/fuzz_}")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets were built (is the compiler clang?)" >&2
  exit 1
fi

run_one() {
  local name=$1
  local exe="$build/fuzz/fuzz_$name"
  mkdir -p "$work/corpus/$name" "$work/artifacts/$name"
  local extra=()
  # Dictionaries are written into the build from the converter's own texts.
  [ -f "$build/fuzz/$name.dict" ] && extra+=("-dict=$build/fuzz/$name.dict")
  # -timeout: an input that takes longer is a hang and counts as a crash.
  local status=0
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$name/" "${extra[@]}" \
    "$work/corpus/$name" "fuzz/corpus/$name" >"$work/$name.log" 2>&1 || status=$?
  echo "$status" >"$work/$name.status"
}

mkdir -p "$work"
slots=$(nproc 2>/dev/null || echo 2)
for name in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$name" ] || { echo "no fuzz target $name" >&2; exit 1; }
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  echo "fuzzing $name for $seconds s"
  rm -f "$work/$name.status"
  run_one "$name" &
done
wait

failed=0
printf '%-14s %12s %10s %8s  %s\n' target executions exec/s corpus result
for name in "${targets[@]}"; do
  status=$(cat "$work/$name.status" 2>/dev/null || echo missing)
  log="$work/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$work/corpus/$name" -type f | wc -l)
  if [ "$status" = 0 ]; then
    printf '%-14s %12s %10s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "$units" ok
  else
    failed=1
    printf '%-14s %12s %10s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "$units" \
      "FAILED (exit $status)"
    tail -n 60 "$log"
    ls "$work/artifacts/$name" || true
  fi
done
exit "$failed"
