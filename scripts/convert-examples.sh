#!/usr/bin/env bash
# Builds kelvo2bin and kelvostat when needed, converts the example logs
# shipped in examples/logs/ into build/examples.bin and shows its records and
# a summary per node.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
kelvo_need_packages
if [ ! -x build/converter/kelvo2bin ] || [ ! -x build/kelvostat/kelvostat ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target kelvo2bin kelvostat >/dev/null
fi
# The pattern is quoted: the converter walks the directory itself.
build/converter/kelvo2bin 'examples/logs/*.log' build/examples.bin
echo
build/kelvostat/kelvostat list build/examples.bin
echo
build/kelvostat/kelvostat nodes build/examples.bin
