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
  rm -rf "$prefix"
}
trap cleanup EXIT
# A prefix booted once for a whole run can stand in for the boot (which takes minutes where
# the 32-bit half of wine is emulated); the test still works in a copy of its own.
if [ -n "${LINDAVAR_WINE_PREFIX_TEMPLATE:-}" ]; then
  cp -a "$LINDAVAR_WINE_PREFIX_TEMPLATE/." "$prefix/"
else
  "$wine" wineboot -i >/dev/null 2>&1
fi
windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
"$wine" "$(windows_path "$driver")" smoke "$(windows_path "$program")"
