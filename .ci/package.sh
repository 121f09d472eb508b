#!/usr/bin/env bash
# The packages: lints the manual pages; builds the Debian package in
# build-pkg/ (Release), unpacks it into a scratch root and runs the installed
# kelvo2bin on the example logs; checks that `cmake --install` honours the
# prefix and DESTDIR; and, where .ci/windows.sh has left its builds in
# build-win64/ and build-win32/, makes the Windows .zip of each; where
# .ci/cross.sh has installed the ARM cross compilers, builds the arm64 and
# armhf packages and runs each, unpacked, under qemu.
#
#   .ci/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
command -v groff >/dev/null || need+=(groff-base)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v file >/dev/null || need+=(file)
command -v lintian >/dev/null || need+=(lintian)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${need[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "package: $*" >&2
  exit 1
}

echo "== Manual pages: lint"
for page in man/*.1; do
  # groff warns on standard error; -z formats without output.
  groff -man -ww -z "$page" 2>"$scratch/lint"
  if command -v mandoc >/dev/null; then
    mandoc -T lint -W warning "$page" >>"$scratch/lint" 2>&1 || true
  fi
  if [ -s "$scratch/lint" ]; then
    cat "$scratch/lint"
    fail "$page: warnings"
  fi
  echo "$page: no warnings"
done

echo "== Debian package, Release build in build-pkg/"
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DKELVO_WERROR=ON -DKELVO_TESTS=OFF \
  -DKELVO_DEBIAN_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr/local >/dev/null
cmake --build build-pkg -j "$jobs" >/dev/null
rm -f build-pkg/*.deb
(cd build-pkg && cpack -G DEB)
debs=(build-pkg/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "expected one .deb in build-pkg/"; fi
deb=${debs[0]}
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
[ -n "$(dpkg-deb --field "$deb" Depends)" ] || fail "$deb: no dependencies computed"
version=$(dpkg-deb --field "$deb" Version)
version=${version%-*}

echo "== The .deb unpacked into a scratch root"
root=$scratch/root
dpkg -x "$deb" "$root"
for f in usr/bin/kelvo2bin usr/share/man/man1/kelvo2bin.1.gz \
  usr/share/doc/kelvo2bin/README.md usr/share/doc/kelvo2bin/copyright; do
  [ -f "$root/$f" ] || fail "$deb lacks /$f"
done
gzip -t "$root/usr/share/man/man1/kelvo2bin.1.gz" || fail "kelvo2bin.1.gz is no gzip file"
dpkg-deb --field "$deb" Description | grep -q report || fail "$deb: the description does not tell of report"
# Debian's checks of the manual pages and the copyright file.
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 || true
cat "$scratch/lintian"
if grep -E '(manpage|copyright)' "$scratch/lintian"; then fail "$deb: lintian on the manual pages or the copyright"; fi
file "$root"/usr/bin/*

# The pattern quoted: the converter walks the directory itself.
if ! "$root/usr/bin/kelvo2bin" 'examples/logs/*.log' "$scratch/examples.bin" >"$scratch/examples.out"; then
  tr -d '\r' <"$scratch/examples.out"
  fail "the installed kelvo2bin failed on examples/logs"
fi
# The progress lines: each log's name, rewritten after a carriage return.
tr '\r' '\n' <"$scratch/examples.out" | grep -- ' - Ok. '
size=$(wc -c <"$scratch/examples.bin")
if [ "$size" -eq 0 ] || [ $((size % 28)) -ne 0 ]; then fail "examples.bin holds $size bytes"; fi
echo "examples.bin: $((size / 28)) records"

if [ -x "$root/usr/bin/kelvostat" ]; then
  [ -f "$root/usr/share/man/man1/kelvostat.1.gz" ] || fail "$deb lacks kelvostat.1.gz"
  "$root/usr/bin/kelvostat" nodes "$scratch/examples.bin"
  if shown=$("$root/usr/bin/kelvostat" --version 2>/dev/null); then
    echo "$shown"
    case "$shown" in
      *"$version"*) ;;
      *) fail "kelvostat --version does not show $version" ;;
    esac
  else
    echo "kelvostat has no --version yet"
  fi
fi

echo "== cmake --install with DESTDIR"
DESTDIR=$scratch/destdir cmake --install build-pkg >/dev/null
(cd "$scratch/destdir" && find . -type f | sort)
for f in usr/local/bin/kelvo2bin usr/local/share/man/man1/kelvo2bin.1.gz \
  usr/local/share/doc/kelvo2bin/README.md usr/local/share/doc/kelvo2bin/copyright; do
  [ -f "$scratch/destdir/$f" ] || fail "cmake --install did not write /$f under DESTDIR"
done

# The ARM packages, where .ci/cross.sh has installed the cross compilers and
# the target's libraries: each built in build-pkg-ARCH/, unpacked into a
# scratch root and run there under qemu, whose binary log must be the native
# package's.
for target in arm64:aarch64-linux-gnu:qemu-aarch64 armhf:arm-linux-gnueabihf:qemu-arm; do
  IFS=: read -r arch triplet qemu <<<"$target"
  command -v "$triplet-g++" >/dev/null && command -v "$qemu" >/dev/null || continue
  echo "== Debian package for $arch, cross-built in build-pkg-$arch/"
  dir=build-pkg-$arch
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triplet.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DKELVO_WERROR=ON -DKELVO_TESTS=OFF -DKELVO_DEBIAN_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr/local >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  rm -f "$dir"/*.deb
  (cd "$dir" && cpack -G DEB)
  cross_deb=$dir/kelvo2bin_${version}-1_$arch.deb
  [ -f "$cross_deb" ] || fail "no $cross_deb"
  dpkg-deb --info "$cross_deb"
  [ "$(dpkg-deb --field "$cross_deb" Architecture)" = "$arch" ] || fail "$cross_deb: not of $arch"
  depends=$(dpkg-deb --field "$cross_deb" Depends)
  for lib in libc6 libstdc++6 zlib1g; do
    grep -q "$lib (" <<<"$depends" || fail "$cross_deb: no dependency on $lib: $depends"
  done
  cross_root=$scratch/root-$arch
  dpkg -x "$cross_deb" "$cross_root"
  file "$cross_root/usr/bin/kelvo2bin"
  # The installed programs with the cross compiler's loader and run time
  # (the toolchain file's emulator).
  run=("$qemu" -L "/usr/$triplet" -E "LD_LIBRARY_PATH=/usr/$triplet/lib")
  if ! "${run[@]}" "$cross_root/usr/bin/kelvo2bin" 'examples/logs/*.log' "$scratch/examples-$arch.bin" \
    >"$scratch/examples-$arch.out"; then
    tr -d '\r' <"$scratch/examples-$arch.out"
    fail "the $arch package's kelvo2bin failed on examples/logs"
  fi
  cmp "$scratch/examples.bin" "$scratch/examples-$arch.bin" ||
    fail "the $arch package's binary log differs from the native one's"
  "${run[@]}" "$cross_root/usr/bin/kelvostat" nodes "$scratch/examples-$arch.bin" >"$scratch/nodes-$arch"
  "$root/usr/bin/kelvostat" nodes "$scratch/examples.bin" | cmp - "$scratch/nodes-$arch" ||
    fail "the $arch package's kelvostat shows other nodes"
  echo "$cross_deb: installed and run under $qemu, the same binary log and nodes as the native package"
done

for dir in build-win64 build-win32; do
  [ -f "$dir/converter/kelvo2bin.exe" ] || continue
  echo "== Windows .zip from $dir/"
  # Configured again, so that a build made before the packaging rules has
  # them, and built, so that the pages are rendered as text.
  cmake -S . -B "$dir" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  rm -f "$dir"/*.zip
  (cd "$dir" && cpack -G ZIP)
  zips=("$dir"/*.zip)
  [ -f "${zips[0]}" ] || fail "no .zip in $dir/"
  cmake -E tar tvf "${zips[0]}"
  listing=$(cmake -E tar tf "${zips[0]}")
  # At the zip's top, as the README runs them from C:\KELVO.
  for f in kelvo2bin.exe README.txt LICENSE.txt; do
    grep -qx "$f" <<<"$listing" || fail "${zips[0]} lacks $f at its top"
  done
  grep -qxE 'kelvo2bin\.(txt|1)' <<<"$listing" || fail "${zips[0]} lacks the manual page"
  file "$dir"/converter/kelvo2bin.exe
done

echo "package: all checks passed"
