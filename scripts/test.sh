#!/usr/bin/env bash
# Builds everything in build/ (Release) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
kelvo_need_packages
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
