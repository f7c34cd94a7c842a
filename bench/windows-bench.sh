# Sourced by the benchmarks of setup.exe under Wine: runs the caller in a virtual display when
# there is none, builds what it needs, and sets tree (the build tree whose Windows programs this
# machine runs: win32, or win64 where it refuses 32-bit programs) and prefix (a Wine prefix of
# that bitness kept for the benchmarks).
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
scripts/build.sh host win32 >/dev/null
tree=$(scripts/windows-tree.sh)
arch=win32
if [ "$tree" = win64 ]; then
  scripts/build.sh win64 >/dev/null
  arch=win64
fi
prefix=$PWD/build/bench-wine-$arch
[ -f "$prefix/system.reg" ] || scripts/wine-prefix.sh boot "$prefix" $arch
