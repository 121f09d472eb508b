#!/usr/bin/env bash
# The Linux cross builds: builds the executables and the unit tests for
# 64-bit ARM (build-arm64/), 32-bit ARM (build-armhf/) and big-endian IBM Z
# (build-s390x/) with Debian's cross compilers, warnings as errors; runs,
# under qemu-user, every unit-test program, the end-to-end tests of both
# programs, the nightly job and the fault table's cases of both systems; and
# checks that each target's converter writes the same binary log and the
# same console text as the native one from the same logs, that its kelvostat
# shows the same views of the native binary log, and that a binary log
# written on the big-endian target reads as the native one in either
# kelvostat.
#
#   .ci/cross.sh
#
# The targets' suites run side by side. Under qemu a program runs many times
# slower than natively, and unevenly so: nothing here is timed.
#
# KELVO_CROSS_TARGETS picks targets (default "arm64 armhf s390x");
# KELVO_CROSS_SEEDS sets the last seed of the generated log sets compared
# (default 100: seeds 0 to 100); KELVO_CROSS_JOBS the build's jobs (default
# all cores); KELVO_NATIVE_BUILD a native Release build to compare against
# (default build-ci-release/ where it holds both programs, else one is built
# in build-cross-native/).
set -euo pipefail
cd "$(dirname "$0")/.."

read -r -a targets <<<"${KELVO_CROSS_TARGETS:-arm64 armhf s390x}"
triplet_of() {
  case $1 in
    arm64) echo aarch64-linux-gnu ;;
    armhf) echo arm-linux-gnueabihf ;;
    s390x) echo s390x-linux-gnu ;;
    *) echo "cross: no such target: $1" >&2 && exit 2 ;;
  esac
}
qemu_of() {
  case $1 in
    arm64) echo qemu-aarch64 ;;
    armhf) echo qemu-arm ;;
    s390x) echo qemu-s390x ;;
  esac
}
declare -A target_libs=()
# As the toolchain file's CMAKE_CROSSCOMPILING_EMULATOR: the loader and the C
# and C++ libraries of the cross compiler's own folder.
runner_of() {
  local triplet locales
  triplet=$(triplet_of "$1")
  locales=${target_libs[$1]:-}/usr/lib/locale
  echo "$(qemu_of "$1") -L /usr/$triplet -E LD_LIBRARY_PATH=/usr/$triplet/lib" \
    "$([ -d "$locales" ] && echo "-E LOCPATH=$locales")"
}

export DEBIAN_FRONTEND=noninteractive
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
command -v file >/dev/null || need+=(file)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
# The native build, compared against, finds GoogleTest as a package.
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
arch_added=
for arch in "${targets[@]}"; do
  triplet=$(triplet_of "$arch")
  command -v "$triplet-g++" >/dev/null || need+=("g++-$triplet")
  command -v "$(qemu_of "$arch")" >/dev/null || need+=(qemu-user)
  # The target's libraries come from Debian's architecture of that name.
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    dpkg --add-architecture "$arch"
    arch_added=yes
  fi
done
if [ ${#need[@]} -gt 0 ] || [ -n "$arch_added" ]; then
  apt-get update -q
  apt-get install -y -q "${need[@]}"
fi

# zlib for each target: its multiarch package where it installs beside the
# host's (Debian wants the same version of both), else the target's package
# unpacked into build-cross-libs/TRIPLET, which the toolchain file is told of
# and links statically. Nothing of the host's is removed for it.
for arch in "${targets[@]}"; do
  triplet=$(triplet_of "$arch")
  # The target's own C++ run time, where it installs beside the host's: what
  # dpkg-shlibdeps reads the dependencies of a package from (.ci/package.sh).
  for lib in libstdc++6 libgcc-s1; do
    dpkg -s "$lib:$arch" >/dev/null 2>&1 ||
      apt-get install -y -q --no-remove "$lib:$arch" >/dev/null 2>&1 || true
  done
  dpkg -s "zlib1g-dev:$arch" >/dev/null 2>&1 && continue
  if apt-get install -y -q --no-remove "zlib1g-dev:$arch" >/dev/null 2>&1; then
    continue
  fi
  libs=$PWD/build-cross-libs/$triplet
  if [ ! -f "$libs/usr/include/zlib.h" ]; then
    echo "== zlib1g-dev:$arch does not install beside the host's: unpacked into $libs"
    rm -rf "$libs"
    mkdir -p "$libs"
    (cd "$libs" && apt-get download "zlib1g-dev:$arch" && dpkg -x zlib1g-dev_*.deb . && rm zlib1g-dev_*.deb)
  fi
  target_libs[$arch]=$libs
done
# The host's locales are files of its own byte order, which a big-endian C
# library under qemu cannot read: C.UTF-8 made again for it, and found
# through LOCPATH (as the toolchain file's emulator passes it).
for arch in "${targets[@]}"; do
  [ "$arch" = s390x ] || continue
  libs=$PWD/build-cross-libs/$(triplet_of "$arch")
  [ -f "$libs/usr/lib/locale/C.UTF-8/LC_CTYPE" ] ||
    { mkdir -p "$libs/usr/lib/locale" && localedef --big-endian -c -i C -f UTF-8 "$libs/usr/lib/locale/C.UTF-8"; }
  target_libs[$arch]=$libs
done

jobs=${KELVO_CROSS_JOBS:-$(nproc 2>/dev/null || echo 2)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for arch in "${targets[@]}"; do
  triplet=$(triplet_of "$arch")
  echo "== $arch: cross build in build-$arch/, warnings as errors"
  cmake -S . -B "build-$arch" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triplet.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKELVO_WERROR=ON \
    -DKELVO_TARGET_LIBS="${target_libs[$arch]:-}" >"$scratch/configure-$arch.log" ||
    { cat "$scratch/configure-$arch.log"; exit 1; }
  grep -E '^-- Compressed logs' "$scratch/configure-$arch.log" || true
  cmake --build "build-$arch" -j "$jobs" >"$scratch/build-$arch.log" 2>&1 ||
    { tail -n 100 "$scratch/build-$arch.log"; exit 1; }
  file "build-$arch/converter/kelvo2bin"
done

native=${KELVO_NATIVE_BUILD:-build-ci-release}
if [ ! -x "$native/converter/kelvo2bin" ] || [ ! -x "$native/kelvostat/kelvostat" ] ||
  [ ! -x "$native/bench/loggen" ]; then
  native=build-cross-native
  echo "== native build in $native/, compared against"
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF >/dev/null
  cmake --build "$native" -j "$jobs" --target kelvo2bin kelvostat loggen >/dev/null
fi
native_exe=$PWD/$native/converter/kelvo2bin
native_stat=$PWD/$native/kelvostat/kelvostat

# One target's suites, its output into its own log; the number of suites that
# failed is its exit code.
suites() {
  local arch=$1 dir=build-$1 runner failed=0 exe path started=$SECONDS
  runner=$(runner_of "$arch")
  check() {
    echo "-- $*"
    if "$@"; then echo "ok"; else echo "FAILED: $*"; failed=$((failed + 1)); fi
  }
  # Every path the target has: NEON and the portable one on ARM (the
  # emulated processor has NEON), the portable one on s390x.
  local paths=(portable)
  case $arch in arm64 | armhf) paths+=(neon) ;; esac
  for path in "${paths[@]}"; do
    for exe in "$dir"/tests/*/*_tests; do
      [ -x "$exe" ] || continue
      check env KELVO_SIMD="$path" sh -c \
        'cd "$(dirname "$1")" && exec $2 "./$(basename "$1")" --gtest_brief=1' sh "$exe" "$runner"
    done
  done
  check python3 tests/e2e/e2e_test.py --exe "$dir/converter/kelvo2bin" --runner "$runner"
  check python3 tests/faults/fault_test.py --exe "$dir/converter/kelvo2bin" --runner "$runner" \
    --both-systems-only
  check python3 tests/kelvostat/kelvostat_e2e_test.py --kelvostat "$dir/kelvostat/kelvostat" \
    --kelvo2bin "$dir/converter/kelvo2bin" --runner "$runner"
  check python3 tests/e2e/nightly_history_test.py --kelvostat "$dir/kelvostat/kelvostat" \
    --kelvo2bin "$dir/converter/kelvo2bin" --runner "$runner"
  # The wall time of the whole, as a fact of this run: under an emulator it
  # says nothing of the program's speed.
  echo "$arch: the suites took $((SECONDS - started)) s of wall time under qemu"
  return "$failed"
}

echo "== The suites under qemu, the targets side by side"
declare -A suite_pid=()
for arch in "${targets[@]}"; do
  suites "$arch" >"$scratch/suites-$arch.log" 2>&1 &
  suite_pid[$arch]=$!
done

# Meanwhile, the log sets compared: the example logs and one generated set
# of a few logs per seed, some of them compressed.
sets=("$scratch/sets/examples")
mkdir -p "$scratch/sets/examples"
cp examples/logs/* "$scratch/sets/examples/"
for seed in $(seq 0 "${KELVO_CROSS_SEEDS:-100}"); do
  set_dir=$scratch/sets/seed-$seed
  python3 tests/reference/loggen.py "$seed" "$set_dir"
  # Every third set has its logs compressed, every seventh one of them.
  index=0
  for log in "$set_dir"/*.log; do
    if [ $((seed % 3)) -eq 0 ] || [ $((seed % 7 + index)) -eq 7 ]; then gzip -n "$log" && mv "$log.gz" "$log"; fi
    index=$((index + 1))
  done
  sets+=("$set_dir")
done

# The console text up to the closing rule: the banner and every progress
# line; the elapsed time is left out.
console() {
  python3 -c 'import sys; d = sys.stdin.buffer.read(); sys.stdout.buffer.write(d.split(b"Wasted time: ")[0])'
}
# kelvostat's views of a binary log; the report says when it was made, here
# a fixed time.
views() {
  local stat=$1 log=$2
  for view in "nodes" "hours" "list --csv" "report"; do
    echo "## kelvostat $view"
    # shellcheck disable=SC2086
    SOURCE_DATE_EPOCH=1767225600 $stat $view "$log" 2>&1 || echo "exit $?"
  done
}
for set_dir in "${sets[@]}"; do
  (cd "$set_dir" && LC_ALL=C TZ=UTC0 "$native_exe" '*.log' native.bin | console >native.out) || true
  [ -f "$set_dir/native.bin" ] && LC_ALL=C TZ=UTC0 views "$native_stat" "$set_dir/native.bin" >"$set_dir/native.views"
done

compare() {
  local arch=$1 runner exe stat set_dir differ=0
  runner=$(runner_of "$arch")
  exe=$PWD/build-$arch/converter/kelvo2bin
  stat="$runner $PWD/build-$arch/kelvostat/kelvostat"
  for set_dir in "${sets[@]}"; do
    # shellcheck disable=SC2086
    (cd "$set_dir" && LC_ALL=C TZ=UTC0 $runner "$exe" '*.log' "$arch.bin" | console >"$arch.out") || true
    LC_ALL=C TZ=UTC0 views "$stat" "$set_dir/native.bin" >"$set_dir/$arch.views"
    if ! cmp -s "$set_dir/native.bin" "$set_dir/$arch.bin" ||
      ! cmp -s "$set_dir/native.out" "$set_dir/$arch.out" ||
      ! cmp -s "$set_dir/native.views" "$set_dir/$arch.views"; then
      echo "differ: $(basename "$set_dir")"
      for what in bin out views; do cmp "$set_dir/native.$what" "$set_dir/$arch.$what" || true; done
      differ=$((differ + 1))
    fi
  done
  echo "$arch: ${#sets[@]} log sets compared (binary log, console, kelvostat's views), $differ differ"
  [ "$differ" -eq 0 ]
}

passed=0
failed=0
count() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

echo "== The same binary logs, console text and views as the native build"
declare -A compare_pid=()
for arch in "${targets[@]}"; do
  compare "$arch" >"$scratch/compare-$arch.log" 2>&1 &
  compare_pid[$arch]=$!
done
for arch in "${targets[@]}"; do
  count wait "${compare_pid[$arch]}"
  cat "$scratch/compare-$arch.log"
done

for arch in "${targets[@]}"; do
  [ "$arch" = s390x ] || continue
  echo "== Across byte orders: the s390x binary logs in the native kelvostat, the native ones in s390x's"
  differ=0
  for set_dir in "${sets[@]}"; do
    [ -f "$set_dir/s390x.bin" ] || continue
    # Under the native log's name, which the report shows.
    mkdir -p "$set_dir/from-s390x"
    cp "$set_dir/s390x.bin" "$set_dir/from-s390x/native.bin"
    LC_ALL=C TZ=UTC0 views "$native_stat" "$set_dir/from-s390x/native.bin" >"$set_dir/native-of-s390x.views"
    # The s390x kelvostat's views of the native log were taken above.
    if ! cmp -s "$set_dir/native.views" "$set_dir/native-of-s390x.views" ||
      ! cmp -s "$set_dir/native.views" "$set_dir/s390x.views"; then
      echo "differ: $(basename "$set_dir")"
      differ=$((differ + 1))
    fi
  done
  echo "s390x: ${#sets[@]} log sets read across byte orders, $differ differ"
  count [ "$differ" -eq 0 ]
done

for arch in "${targets[@]}"; do
  if wait "${suite_pid[$arch]}"; then status=0; else status=$?; fi
  echo "== $arch: the suites under qemu"
  cat "$scratch/suites-$arch.log"
  echo "$arch: $status suite(s) failed"
  count [ "$status" -eq 0 ]
done

echo "cross: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
