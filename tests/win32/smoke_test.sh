#!/usr/bin/env bash
# Starts lindavar.exe as its own process in a wine prefix made for this test alone (so that the
# hosts file it rewrites is the prefix's, never the machine's), drives it from a second program,
# and removes the prefix. Needs an X display (the test script runs ctest under Xvfb).
# Usage: smoke_test.sh <wine> <lindavar_driver.exe> <lindavar.exe>
set -u
wine=$1 driver=$2 program=$3
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: skipped"
  exit 77
fi
prefix=$(mktemp -d /tmp/lindavar-smoke.XXXXXX)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix" "$prefix.out"
}
trap cleanup EXIT
# A prefix booted once for a whole run can stand in for the boot (which takes longer where
# the 32-bit half of wine is emulated); the test still works in a copy of its own.
if [ -n "${LINDAVAR_WINE_PREFIX_TEMPLATE:-}" ]; then
  cp -a "$LINDAVAR_WINE_PREFIX_TEMPLATE/." "$prefix/"
else
  "$wine" wineboot -i >/dev/null 2>&1
fi
windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
# Counted by the driver's lines, not by its exit code alone (the wineserver records 0 for a
# 32-bit process that a signal killed): every check printed "ok", through to the last one.
out=$prefix.out
"$wine" "$(windows_path "$driver")" smoke "$(windows_path "$program")" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
last='closing the window ends the program with exit code 0'
if [ "$rc" = 0 ] && grep -q "^ok  : $last" "$out" && ! grep -q '^FAIL' "$out"; then
  exit 0
fi
seen=missing
grep -q "^ok  : $last" "$out" && seen=seen
echo "smoke test: not passed (exit code $rc, $(grep -c '^ok  : ' "$out") checks ok," \
  "$(grep -c '^FAIL' "$out") failed, the last check $seen)"
exit 1
