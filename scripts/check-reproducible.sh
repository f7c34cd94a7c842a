#!/usr/bin/env bash
# Builds setup.exe and its stub twice from the sources of this checkout, each time copied to a
# folder of another name and built from nothing a few seconds after the other, and compares their
# hashes: a release of the same commit and product can be checked by rebuilding it. Only what
# setup.exe needs is built (the host tools, the stub, the stand-in word processor, the sample
# product), not the tests. Prints the hashes; exits 1 when they differ.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {
  local source=$1
  mkdir -p "$source"
  git ls-files -z --cached --others --exclude-standard | tar -c --null -T - | tar -x -C "$source"
  (cd "$source" &&
    cmake --preset host >/dev/null &&
    cmake --build --preset host --target payload-builder sample-product pnginfo >/dev/null &&
    cmake --preset win32 >/dev/null &&
    cmake --build --preset win32 --target setup >/dev/null)
  (cd "$source/build/win32/src/startup" && sha256sum setup.exe setup-stub.exe)
}

first=$(build "$work/first")
sleep 2
second=$(build "$work/a-second-checkout/corvella")
echo "$first"
if [ "$first" != "$second" ]; then
  echo "$second"
  echo "reproducible: NO, the second build gave other bytes" >&2
  exit 1
fi
echo "reproducible: the second build, elsewhere and later, gave the same bytes"
