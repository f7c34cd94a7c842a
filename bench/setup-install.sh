#!/usr/bin/env bash
# Installs the sample product with setup.exe under Wine (the shipped i686 program, or the x86_64
# build where this machine refuses 32-bit programs) and prints the time from Next on the ready
# page to the association page beside the time xcopy takes for the sample product's tree in the
# same prefix, and the peak private memory of setup.exe during the extraction beside the
# inflated payload's size.
set -euo pipefail
source "$(dirname "$0")/windows-bench.sh"
# The listing's last line: "N entries, D bytes of data, I bytes inflated, C bytes compressed".
inflated=$(tail -n 1 "build/$tree/payload/files.lst" | sed -E 's/.* ([0-9]+) bytes inflated.*/\1/')
# The benchmark removes what the installations and the copies leave (it ends setup.exe on the
# association page, before settings are saved or shortcuts made).
WINEPREFIX=$prefix scripts/wine-run.sh "build/$tree/bench/win/setup_install.exe" \
  "Z:$PWD/build/$tree/src/startup/setup.exe" "Z:$PWD/build/$tree/payload/sample" "$inflated"
scripts/wine-prefix.sh stop "$prefix"
