#!/usr/bin/env bash
# Builds the reference installer of the sample product with NSIS (bench/ReferenceInstaller.nsi)
# and starts it and setup.exe in turns under Wine, in the same prefix: it prints each program's
# median time from its start to its first visible window, their ratio, and the committed private
# memory of each at its first page. RUNS timed runs each (default 21) follow an untimed one.
set -euo pipefail
source "$(dirname "$0")/windows-bench.sh"
scripts/install-deps.sh bench
reference=build/$tree/bench/reference-setup.exe
mkdir -p "$(dirname "$reference")"
makensis -V2 -DPRODUCT="$PWD/build/$tree/payload/sample" -DPROGRAM="$PWD/build/$tree/tools/cwp.exe" \
  -DOUTFILE="$PWD/$reference" bench/ReferenceInstaller.nsi
# Wine says on every start of setup.exe that drive Z: (the Unix root) has no label to read.
WINEPREFIX=$prefix scripts/wine-run.sh "build/$tree/bench/win/setup_startup.exe" \
  "Z:$PWD/$reference" "Z:$PWD/build/$tree/src/startup/setup.exe" "${RUNS:-21}" \
  2> >(grep -v 'FS volume label and serial are not available' >&2)
scripts/wine-prefix.sh stop "$prefix"
