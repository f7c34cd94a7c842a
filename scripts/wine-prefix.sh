#!/usr/bin/env bash
# wine-prefix.sh boot PREFIX [win32|win64]: a fresh Wine prefix of that Windows bitness (default
#   win32) with a server kept alive for the test run. A win64 prefix runs the 32-bit setup as
#   most users' Windows does: "Program Files (x86)" and the 32-bit registry view.
# wine-prefix.sh restart PREFIX: restarts its server, services and desktop, which read the
#   prefix's settings (drive types, the desktop) only when they start.
# wine-prefix.sh stop PREFIX: ends that server and every program still running in it.
set -euo pipefail
action=$1
export WINEPREFIX=$2
source "$(dirname "$0")/wine-env.sh"
log="$WINEPREFIX/prefix.log"

# Wine's own processes outlive this script; they must not hold its output open. The desktop
# and services start here, so that no test's program starts them with the test's output open.
restart() {
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w
  "$WINESERVER" -p </dev/null >>"$log" 2>&1
  "$(wine_prefix_loader)" wineboot </dev/null >>"$log" 2>&1
}

settings() {
  local wine
  wine=$(wine_prefix_loader)
  # Windows get their frames from a virtual desktop, as on Windows, not from the X server.
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f
  # A crashing program ends instead of waiting in the debugger's dialog.
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
}

# Wine links the user's Documents, Desktop and the like to the Unix home folder, which every
# prefix of the machine shares: what a test writes there (documents, desktop shortcuts) would
# leave the prefix and meet other test runs. They become folders of the prefix's own.
keep_user_folders_inside() {
  local folder
  for folder in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$folder" ]; then
      rm "$folder"
      mkdir "$folder"
    fi
  done
}

case "$action" in
  boot)
    arch=${3:-win32}
    [ -d "$WINEPREFIX" ] && "$WINESERVER" -k 2>/dev/null || true
    # Tests make files immutable to make them read-only for root; one stopped half-way may
    # have left such a file.
    [ -d "$WINEPREFIX/drive_c" ] && chattr -R -i "$WINEPREFIX/drive_c" 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    : >"$log"
    # The loader starts the server itself, in the bitness the new prefix is made for.
    if [ "$arch" = win32 ]; then wine=$WINELOADER32; else wine=$WINELOADER64; fi
    WINEARCH=$arch "$wine" wineboot -i </dev/null >>"$log" 2>&1
    keep_user_folders_inside
    settings </dev/null >>"$log" 2>&1
    restart
    ;;
  restart) restart ;;
  stop) "$WINESERVER" -k 2>/dev/null || true ;;
  *) echo "usage: $0 boot PREFIX [win32|win64] | restart PREFIX | stop PREFIX" >&2; exit 2 ;;
esac
