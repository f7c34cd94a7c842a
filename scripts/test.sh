#!/usr/bin/env bash
# Builds everything and runs every test: host unit tests under the sanitizers, the short fuzz
# runs, the checks of the shipped setup.exe, the Windows and end-to-end tests of the shipped
# i686 programs under 32-bit Wine (in a virtual display when there is none), and two more builds
# of setup.exe elsewhere that must give the same bytes. Only on a machine that refuses 32-bit
# programs do the Windows tests run the x86_64 build instead, and the output says so. Ends with
# the count over all of them.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh host win32 fuzz || exit 1

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

windows=$(scripts/windows-tree.sh)
if [ "$windows" = win32 ]; then
  ran="the shipped i686 setup.exe under 32-bit Wine (win32 and wow64 prefixes)"
  runs=("host" "fuzz" "win32")
else
  scripts/build.sh win64 || exit 1
  ran="the x86_64 build under 64-bit Wine, NOT the shipped i686 setup.exe (this machine refuses 32-bit programs)"
  # The i686 tree still checks the executable it ships.
  runs=("host" "fuzz" "win32 -LE wine" "win64")
fi

status=0
passed=0
failed=0
for run in "${runs[@]}"; do
  read -r preset filter <<<"$run"
  echo "== $preset tests"
  log=$(mktemp)
  # shellcheck disable=SC2086
  ctest --preset "$preset" $filter 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # "N% tests passed, F tests failed out of T"
  read -r f t < <(sed -nE 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1 \2/p' "$log")
  [ -n "${t:-}" ] || status=1
  failed=$((failed + ${f:-0}))
  passed=$((passed + ${t:-0} - ${f:-0}))
  rm -f "$log"
done

# Two builds of setup.exe from these sources, elsewhere and later, give the same bytes.
echo "== reproducible setup.exe"
if scripts/check-reproducible.sh; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  status=1
fi

shots=build/$windows/tests/e2e/screenshots
if compgen -G "$shots/*.bmp" >/dev/null; then
  for f in "$shots"/*.bmp; do convert "$f" "${f%.bmp}.png" && rm "$f"; done
  echo "Screenshots: $shots"
fi
echo "Windows tests ran: $ran"
echo "all: $passed passed, $failed failed"
exit $status
