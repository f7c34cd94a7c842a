#!/usr/bin/env bash
# wine-probe.sh PROGRAM.exe: succeeds when this machine runs the 32-bit Windows program under
# Wine. Found out by running it (with its arguments) in a prefix of its own, never assumed:
# some kernels refuse 32-bit code, and then the 32-bit Wine loader cannot start at all.
set -uo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX=$PWD/build/wine-probe
source scripts/wine-env.sh
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  WINEARCH=win32 "$WINELOADER32" wineboot -i >"$WINEPREFIX/probe.log" 2>&1 || true
fi
"$WINELOADER32" "$@" >>"$WINEPREFIX/probe.log" 2>&1
status=$?
"$WINESERVER" -k 2>/dev/null || true
exit $status
