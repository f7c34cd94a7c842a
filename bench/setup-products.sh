#!/usr/bin/env bash
# Products of 5 MB, 300 MB and 1 GiB that do not compress (random bytes, with the sample's
# licence and sound scheme), each written into a setup by payload-builder and installed three
# times under Wine: one table of the time to the wizard, the committed private memory at the
# welcome page and at its peak during the extraction, and the installation's time and speed
# beside xcopy of the same tree in the same prefix. SIZES (MiB) chooses other products.
set -euo pipefail
source "$(dirname "$0")/windows-bench.sh"
work=$PWD/build/$tree/bench/products
builder=build/host/tools/payload-builder/payload-builder
sample=build/$tree/payload/sample
rm -rf "$work"
args=()
for mib in ${SIZES:-5 300 1024}; do
  product=$work/product-$mib
  mkdir -p "$product"
  cp "$sample/License.txt" "$sample/Basic.asn" "$product/"
  head -c "${mib}M" /dev/urandom >"$product/Hyphenation.dat"
  printf 'License.txt\nHyphenation.dat\nBasic.asn\n' >"$work/manifest-$mib.txt"
  "$builder" setup "$work/manifest-$mib.txt" "$product" "$work/setup-$mib.exe" >/dev/null
  args+=("Z:$work/setup-$mib.exe" "Z:$product")
done
WINEPREFIX=$prefix scripts/wine-run.sh "build/$tree/bench/win/setup_install.exe" "${RUNS:-3}" \
  "${args[@]}" 2> >(grep -v 'FS volume label and serial are not available' >&2)
scripts/wine-prefix.sh stop "$prefix"
rm -rf "$work"
