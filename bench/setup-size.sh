#!/usr/bin/env bash
# Prints the size of the shipped setup.exe without its payload (figure to reach: 160 KB or less):
# the stub that payload-builder writes setup.exe from, by section, and by library and object
# file as the linker's map tells.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh win32 >/dev/null
setup=build/win32/src/startup/setup.exe
stub=build/win32/src/startup/setup-stub.exe
map=build/win32/src/startup/setup-stub.map
own=$(stat -c %s "$stub")
echo "setup.exe: $(stat -c %s "$setup") bytes; without its payload (setup-stub.exe) $own bytes" \
     "($(( (own + 1023) / 1024 )) KB); figure to reach: at most 160 KB (163840 bytes)"

echo
echo "by section (bytes in memory):"
i686-w64-mingw32-objdump -h "$stub" | awk -v own="$own" '
  function hex(s,   i, n) {
    n = 0
    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(tolower(s), i, 1)) - 1
    return n
  }
  $1 ~ /^[0-9]+$/ && $2 != ".bss" {
    size = hex($3)
    # Names of more than eight letters come shortened.
    printf "  %-10s %8d\n", $2 == ".eh_fram" ? ".eh_frame" : $2, size
    sum += size
  }
  END { printf "  %-10s %8d (headers and alignment)\n", "", own - sum }'

# The map: output sections start in the first column, the pieces of each input file follow,
# one line each (a long section name stands on a line of its own before its address and size).
# Everything the program itself compiled arrives as one link-time optimised object.
echo
echo "by library (.text, .rdata, .eh_frame, .data and the import tables, from the linker's map):"
awk '
  function hex(s,   i, n) {
    sub(/^0x/, "", s)
    n = 0
    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return n
  }
  function add(size, file,   library, object) {
    if (out !~ /^\.(text|rdata|eh_frame|data|idata|CRT|tls)$/ || file !~ /\.(o|obj)\)?$/) return
    if (file ~ /ltrans[0-9]*\.ltrans\.o$/) { library = "(the program, link-time optimised)"; object = library }
    else if (file ~ /\.a\(/) { object = file; sub(/.*\//, "", object); library = object; sub(/\(.*/, "", library) }
    else { object = file; sub(/.*\//, "", object); library = object }
    bylib[library] += size; byobj[object] += size
  }
  /^Linker script and memory map/ { inmap = 1; next }
  !inmap { next }
  /^[._A-Za-z]/ { out = $1; next }
  /^ [^ *]/ && NF == 1 { pending = 1; next }
  pending && $1 ~ /^0x/ && NF >= 3 { add(hex($2), $3); pending = 0; next }
  /^ [^ *]/ && $2 ~ /^0x/ && NF >= 4 { add(hex($3), $4); next }
  { pending = 0 }
  END {
    for (l in bylib) printf "  %8d  %s\n", bylib[l], l | "sort -rn"
    close("sort -rn")
    print "\nlargest object files of the libraries:"
    for (o in byobj) if (o !~ /^\(/) printf "  %8d  %s\n", byobj[o], o | "sort -rn | head -n 25"
  }' "$map"
