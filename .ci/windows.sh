#!/usr/bin/env bash
# The Windows build: cross-builds the executables and the unit tests for
# x86_64 (build-win64/) and i686 (build-win32/) with mingw-w64, warnings as
# errors; checks that the executables need no DLL beyond the system's; runs
# the unit tests, the end-to-end tests of both programs and the fault table's
# cases of both systems of each build under wine (the i686 build under Debian's 32-bit
# wine); and checks that each Windows converter and the POSIX converter write
# the same binary log and the same progress lines from the same logs.
#
#   .ci/windows.sh
#
# KELVO_WIN_SEEDS sets how many generated log sets are compared (default 100).
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(mingw-w64)
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(mingw-w64)
command -v wine >/dev/null || need+=(wine wine64)
# The 32-bit wine, for the i686 build, comes from Debian's i386 architecture.
if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  need+=(wine32:i386)
fi
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
# zlib for both targets, linked statically.
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] && [ -f /usr/i686-w64-mingw32/lib/libz.a ] ||
  need+=(libz-mingw-w64-dev)
# The POSIX build, compared against, finds GoogleTest as a package.
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${need[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
scratch=$(mktemp -d)

# A wine of its own: a fresh prefix, no debug chatter, no Mono or Gecko
# installers at its first start, and one server kept running for all the
# programs, which then start in a fraction of a second each.
export WINEPREFIX="$scratch/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

for target in x86_64:build-win64 i686:build-win32; do
  arch=${target%%:*}
  dir=${target#*:}
  echo "== Windows $arch: cross build in $dir/, warnings as errors"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKELVO_WERROR=ON
  cmake --build "$dir" -j "$jobs"

  # Linked statically: nothing but the system's own DLLs may be imported.
  for exe in "$dir"/converter/*.exe "$dir"/kelvostat/*.exe "$dir"/tests/*/*_tests.exe; do
    [ -f "$exe" ] || continue
    dlls=$("$arch-w64-mingw32-objdump" -p "$exe" | awk '/DLL Name:/ {print $3}')
    for dll in $dlls; do
      case "${dll,,}" in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ws2_32.dll) ;;
        *)
          echo "$exe imports $dll, which a bare Windows does not have" >&2
          exit 1
          ;;
      esac
    done
  done
done

mkdir -p "$WINEPREFIX"
wineserver -p
# The prefix's first start; it says little worth showing.
wineboot -i >/dev/null 2>&1

passed=0
failed=0
check() {
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
}
for dir in build-win64 build-win32; do
  echo "== Windows $dir under wine"
  for exe in "$dir"/tests/*/*_tests.exe; do
    echo "-- $exe"
    if wine "$exe" >"$scratch/unit.log" 2>&1; then
      passed=$((passed + 1))
      grep -E '^\[  PASSED  \]|^\[==========\] [0-9]+ tests' "$scratch/unit.log" || true
    else
      failed=$((failed + 1))
      cat "$scratch/unit.log"
    fi
  done
  echo "-- end-to-end"
  check python3 tests/e2e/e2e_test.py --exe "$dir/converter/kelvo2bin.exe" --runner wine
  echo "-- the fault table's cases of both systems"
  check python3 tests/faults/fault_test.py --exe "$dir/converter/kelvo2bin.exe" --runner wine
  echo "-- kelvostat end-to-end"
  check python3 tests/kelvostat/kelvostat_e2e_test.py --kelvostat "$dir/kelvostat/kelvostat.exe" \
    --kelvo2bin "$dir/converter/kelvo2bin.exe" --runner wine
  echo "-- the nightly job over 40 days of rotated logs"
  check python3 tests/e2e/nightly_history_test.py --kelvostat "$dir/kelvostat/kelvostat.exe" \
    --kelvo2bin "$dir/converter/kelvo2bin.exe" --runner wine
done

echo "== The same binary logs from the Windows and the POSIX converter"
posix_build=build-win-posix
cmake -S . -B "$posix_build" -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF >/dev/null
cmake --build "$posix_build" -j "$jobs" --target kelvo2bin >/dev/null
posix_exe=$PWD/$posix_build/converter/kelvo2bin

sets=("$scratch/sets/examples")
mkdir -p "$scratch/sets/examples"
cp examples/logs/* "$scratch/sets/examples/"
if [ -f tests/reference/loggen.py ]; then
  for seed in $(seq 1 "${KELVO_WIN_SEEDS:-100}"); do
    set_dir="$scratch/sets/seed-$seed"
    python3 tests/reference/loggen.py "$seed" "$set_dir.gen"
    # A leading index keeps the logs in the same order under both systems'
    # searches (byte order here, letter case ignored there): records equal in
    # every sort key then stand in the same order in both binary logs.
    mkdir -p "$set_dir"
    index=0
    for log in "$set_dir.gen"/*.log; do
      mv "$log" "$set_dir/$index-$(basename "$log")"
      index=$((index + 1))
    done
    rm -rf "$set_dir.gen"
    sets+=("$set_dir")
  done
fi

# wine now and then fails to start a program at all ("ShellExecuteEx
# failed"), before any of it runs; such a start is made again.
wine_run() {
  local out="$scratch/wine-run.out" start
  for start in 1 2 3; do
    wine "$@" >"$out" 2>"$out.err" || true
    grep -q "ShellExecuteEx failed" "$out" "$out.err" || break
  done
  cat "$out.err" >&2
  cat "$out"
}

# The console output up to the closing rule: the banner and every progress
# line; the elapsed time is left out.
console() {
  python3 -c 'import sys; d = sys.stdin.buffer.read(); sys.stdout.buffer.write(d.split(b"Wasted time: ")[0])'
}

for dir in build-win64 build-win32; do
  windows_exe=$PWD/$dir/converter/kelvo2bin.exe
  mismatches=0
  for set_dir in "${sets[@]}"; do
    (cd "$set_dir" && LC_ALL=C "$posix_exe" '*.log' posix.bin | console >posix.out) || true
    (cd "$set_dir" && wine_run "$windows_exe" '*.log' windows.bin | console >windows.out) || true
    if ! cmp -s "$set_dir/posix.bin" "$set_dir/windows.bin" ||
      ! cmp -s "$set_dir/posix.out" "$set_dir/windows.out"; then
      echo "differ: $(basename "$set_dir")"
      cmp "$set_dir/posix.bin" "$set_dir/windows.bin" || true
      cmp "$set_dir/posix.out" "$set_dir/windows.out" || true
      mismatches=$((mismatches + 1))
    fi
  done
  echo "$dir: ${#sets[@]} log sets compared, $mismatches differ"
  check [ "$mismatches" -eq 0 ]
done

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
