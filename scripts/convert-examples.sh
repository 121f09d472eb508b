#!/usr/bin/env bash
# Builds kelvo2bin when needed, converts the example logs shipped in
# examples/logs/ into build/examples.bin and shows the records it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/converter/kelvo2bin ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target kelvo2bin >/dev/null
fi
# The pattern is quoted: the converter walks the directory itself.
build/converter/kelvo2bin 'examples/logs/*.log' build/examples.bin
echo
python3 scripts/show-records.py build/examples.bin
