#!/usr/bin/env bash
# Prints the build tree whose Windows programs this machine runs: win32 (the shipped i686
# programs under 32-bit Wine) when a 32-bit Windows program really runs here, else win64 (the
# x86_64 build of the same sources under 64-bit Wine), after saying so loudly on stderr.
# Needs the win32 tree built.
set -uo pipefail
cd "$(dirname "$0")/.."
if scripts/wine-probe.sh build/win32/tests/unit/unit_tests.exe --gtest_list_tests; then
  echo win32
  exit 0
fi
cat >&2 <<'MSG'
************************************************************************************
* This machine does not run 32-bit Windows programs under Wine (see                *
* build/wine-probe/probe.log). Falling back to the x86_64 build of the same        *
* sources under 64-bit Wine: the shipped i686 setup.exe itself is NOT run here.    *
************************************************************************************
MSG
echo win64
