#!/usr/bin/env bash
# The second way to run Lindavar (scripts/run.sh --wine): the Windows program under wine.
# Builds Lindavar for Windows and starts it under wine: installs what the build needs, builds the win64 and
# win32 presets (build/win64/lindavar.exe and build/win32/lindavar.exe), and runs the 64-bit
# program, the one this machine's wine can run (the kernel runs no 32-bit programs).
# The program runs in a wine prefix of its own (build/wine-prefix unless WINEPREFIX says
# otherwise), so the hosts file it edits is that prefix's, never the machine's /etc/hosts.
# Without an X display it runs on a virtual one (Xvfb), saves a screenshot to
# build/screenshot.png and ends the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
for preset in win64 win32; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine-prefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then export LC_ALL=zh_CN.UTF-8; fi
mkdir -p "$WINEPREFIX"
wine=/usr/lib/wine/wine64
program=build/win64/lindavar.exe
echo "=== run: $program under $wine (prefix $WINEPREFIX; only the 64-bit build runs here)"

if [ -n "${DISPLAY:-}" ]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
  exec "$wine" "$program"
fi

echo "no X display: running on a virtual one and saving a screenshot to build/screenshot.png"
export LINDAVAR_EXE=$program LINDAVAR_DRIVER=build/win64/tests/win32/lindavar_driver.exe
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  wine=/usr/lib/wine/wine64
  $wine wineboot -i >/dev/null 2>&1
  # No window manager runs on the virtual display: wine draws the window frames itself.
  $wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  $wine "$LINDAVAR_EXE" &
  if $wine "$LINDAVAR_DRIVER" wait >/dev/null; then
    import -window root build/screenshot.png && echo "screenshot: build/screenshot.png"
  else
    echo "the program'"'"'s window did not open" >&2
  fi
  $wine "$LINDAVAR_DRIVER" close >/dev/null || true
  wineserver -k || true'
