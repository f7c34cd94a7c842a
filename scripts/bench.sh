#!/usr/bin/env bash
# Builds the optimised bench tree and runs every benchmark in it (bench/*_bench). The host and
# win32 trees come first: the builder's benchmark compares with the host tree's builder and
# packs from the stub the win32 tree puts beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh host win32 >/dev/null
[ -f build/bench/CMakeCache.txt ] || cmake --preset bench >/dev/null
cmake --build --preset bench
for bench in build/bench/bench/*_bench; do
  echo "== $(basename "$bench")"
  "$bench"
done
