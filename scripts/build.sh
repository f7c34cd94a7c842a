#!/usr/bin/env bash
# Installs what is missing and builds the given trees, by default host (tools, unit tests) and
# win32 (the product, setup.exe, with its Windows and end-to-end tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(host win32)
for p in "${presets[@]}"; do
  [ -f "build/$p/CMakeCache.txt" ] || cmake --preset "$p" >/dev/null
  cmake --build --preset "$p"
done
