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
bash scripts/ci/qt.sh || status=1
bash scripts/ci/package.sh || status=1
echo "=== sanitizers: every native test under ASan+UBSan"; bash scripts/ci/sanitizers.sh || status=1
echo "=== threads: the tests that start threads under TSan"; bash scripts/ci/tsan.sh || status=1
echo "=== lint: clang-format and clang-tidy"; bash scripts/ci/lint.sh || status=1
echo "=== fuzz: replay the kept cases, then ${FUZZ_SECONDS:-60} s per target"; bash scripts/ci/fuzz.sh || status=1

# One fresh wine prefix and one X display for the whole wine run.
prefix=$(mktemp -d /tmp/lindavar-wine.XXXXXX)
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
# The i686 programs need wine's 32-bit loader, which needs a kernel that runs 32-bit Linux
# programs; where it cannot, they are built (above) but not run.
run_win32=0
if /usr/lib/wine/wine --version >/dev/null 2>&1; then run_win32=1; fi
export run_win32
# A small disk to fill, for the full-disk test of the Windows builds (they cannot mount one).
small_disk=$(mktemp -d /tmp/lindavar-small-disk.XXXXXX)
if mount -t tmpfs -o size=1m tmpfs "$small_disk" 2>/dev/null; then export LINDAVAR_SMALL_DISK=$small_disk; fi
echo "=== tests: win64$([ $run_win32 = 1 ] && echo ' and win32') under wine (LC_ALL=$LC_ALL, prefix $prefix)"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
  # Xvfb has no window manager: wine would wait for one at every window it maps.
  /usr/lib/wine/wine64 reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  rc=0
  echo "--- ctest win64"; ctest --preset win64 || rc=1
  if [ "$run_win32" = 1 ]; then
    echo "--- ctest win32"; ctest --preset win32 || rc=1
  else
    echo "--- win32: not run natively: this machine cannot run the 32-bit wine loader (see the emulated run below)"
  fi
  wineserver -k || true
  exit $rc' || status=1
rm -rf "$prefix"
# Where no native 32-bit loader runs, the i686 programs run here, emulated (the small disk too).
bash scripts/ci/win32-emulated.sh || status=1
umount "$small_disk" 2>/dev/null; rmdir "$small_disk"
exit $status
