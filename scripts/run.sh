#!/usr/bin/env bash
# Installs what is missing, builds setup.exe with the sample product and starts it under Wine,
# in a 64-bit Windows prefix as most users run it. Without a display it runs in a virtual one,
# leaves a screenshot of the first page and says where. The program started is the shipped
# build/win32/src/startup/setup.exe, unless this machine refuses 32-bit programs (then the
# x86_64 build of the same sources, and it says so).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  scripts/build.sh host win32
  shot="$PWD/build/run/first-page.png"
  RUN_SCREENSHOT="$shot" xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
  echo "No display: the wizard ran in a virtual one. Its first page: $shot"
  exit 0
fi
[ -n "${RUN_SCREENSHOT:-}" ] || scripts/build.sh host win32
tree=$(scripts/windows-tree.sh)
[ "$tree" = win32 ] || scripts/build.sh win64
setup=build/$tree/src/startup/setup.exe
echo "Starting $setup"

export WINEPREFIX="$PWD/build/run/wineprefix"
source scripts/wine-env.sh
# Wine's desktop belongs to the display it was started on.
"$WINESERVER" -k 2>/dev/null || true
[ -f "$WINEPREFIX/system.reg" ] || scripts/wine-prefix.sh boot "$WINEPREFIX" win64 >/dev/null

if [ -z "${RUN_SCREENSHOT:-}" ]; then
  exec scripts/wine-run.sh "$setup" "$@"
fi
scripts/wine-run.sh "$setup" "$@" &
sleep 8
import -window root "$RUN_SCREENSHOT"
"$WINESERVER" -k
