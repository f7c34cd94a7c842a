# Wine settings shared by every script that runs Windows programs. Sourced.
# The shipped setup.exe is a 32-bit program: Wine's 32-bit loader runs it, in a 32-bit Windows
# prefix as in a 64-bit one. The 64-bit loader serves only the x86_64 fallback build, on a
# machine that refuses 32-bit programs (scripts/wine-probe.sh finds that out).
export WINELOADER32=/usr/lib/wine/wine
export WINELOADER64=/usr/lib/wine/wine64
# The 64-bit server serves 32-bit programs too; a machine without it has only the 32-bit one.
if [ -x /usr/lib/wine/wineserver64 ]; then
  export WINESERVER=/usr/lib/wine/wineserver64
else
  export WINESERVER=/usr/lib/wine/wineserver32
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko install prompts; shortcuts must not leak onto the host's desktop.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}

# The loader for a Windows program: the 32-bit one unless the file is a PE32+ (x86_64) image.
wine_loader_for() {
  local pe magic
  pe=$(od -An -tu4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')
  magic=$(od -An -tx2 -j $((${pe:-0} + 24)) -N 2 "$1" 2>/dev/null | tr -d ' ')
  if [ "$magic" = 020b ]; then echo "$WINELOADER64"; else echo "$WINELOADER32"; fi
}

# The loader of a prefix's own programs (wineboot, reg): 64-bit for a 64-bit prefix, unless
# the machine runs only the 32-bit one.
wine_prefix_loader() {
  if [ -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then echo "$WINELOADER64"
  else echo "$WINELOADER32"; fi
}
