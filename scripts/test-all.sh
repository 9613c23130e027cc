#!/usr/bin/env bash
# Builds and runs every test: the native build, then the Windows builds (i686 and x86_64) under
# wine in the Chinese locale (ANSI code page 936), all wine work inside one virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
for preset in linux win32 win64; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
echo "=== tests: linux (native)"
ctest --preset linux -j "$jobs" || status=1

# One fresh wine prefix and one X display for the whole wine run.
prefix=$(mktemp -d /tmp/lindavar-wine.XXXXXX)
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
echo "=== tests: win32 and win64 under wine (LC_ALL=$LC_ALL, prefix $prefix)"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  wineboot -i >/dev/null 2>&1
  rc=0
  echo "--- ctest win32"; ctest --preset win32 || rc=1
  echo "--- ctest win64"; ctest --preset win64 || rc=1
  wineserver -k || true
  exit $rc' || status=1
rm -rf "$prefix"
exit $status
