#!/usr/bin/env bash
# Prints the committed private and the peak memory of setup.exe at its welcome page under Wine
# (the shipped i686 program, or the x86_64 build where this machine refuses 32-bit programs)
# beside the payload's compressed and inflated sizes.
set -euo pipefail
source "$(dirname "$0")/windows-bench.sh"
# The listing's last line: "N entries, D bytes of data, I bytes inflated, C bytes compressed".
read -r inflated compressed < <(tail -n 1 "build/$tree/payload/files.lst" |
  sed -E 's/.* ([0-9]+) bytes inflated, ([0-9]+) bytes compressed/\1 \2/')
WINEPREFIX=$prefix scripts/wine-run.sh "build/$tree/bench/win/setup_memory.exe" \
  "Z:$PWD/build/$tree/src/startup/setup.exe" "$compressed" "$inflated"
scripts/wine-prefix.sh stop "$prefix"
