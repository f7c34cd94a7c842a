#!/usr/bin/env bash
# Installs the sample product with setup.exe under Wine (the shipped i686 program, or the x86_64
# build where this machine refuses 32-bit programs) five times and prints the medians: the time
# to the wizard, the committed private memory at the welcome page and at its peak during the
# extraction, and the time from Next on the ready page to the association page beside the time
# xcopy takes for the sample product's tree in the same prefix.
set -euo pipefail
source "$(dirname "$0")/windows-bench.sh"
# The benchmark removes what the installations and the copies leave (it ends setup.exe on the
# association page, before settings are saved or shortcuts made).
WINEPREFIX=$prefix scripts/wine-run.sh "build/$tree/bench/win/setup_install.exe" 5 \
  "Z:$PWD/build/$tree/src/startup/setup.exe" "Z:$PWD/build/$tree/payload/sample" \
  2> >(grep -v 'FS volume label and serial are not available' >&2)
scripts/wine-prefix.sh stop "$prefix"
