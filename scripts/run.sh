#!/usr/bin/env bash
# Builds Lindavar and starts it: on Linux the native Qt window (build/linux/lindavar), editing
# /etc/hosts (changes need the right to write it: run as root, or see the README). Without an X
# display it runs on a virtual one (Xvfb), saves a screenshot to build/screenshot.png, says so
# and ends the program. `scripts/run.sh --wine` runs the Windows build under wine instead
# (scripts/run-wine.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --wine ]; then exec bash scripts/run-wine.sh; fi
bash scripts/install-deps.sh

echo "=== build: linux (build/linux/lindavar)"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target lindavar
program=build/linux/lindavar

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "=== run: $program"
  exec "$program"
fi

echo "no display: running on a virtual one (Xvfb) and saving a screenshot to build/screenshot.png"
export LINDAVAR_PROGRAM=$program QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  "$LINDAVAR_PROGRAM" &
  pid=$!
  shown=0
  for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "Lindavar 2010 V2.0"; then shown=1; break; fi
    sleep 0.1
  done
  sleep 0.5  # the first paint
  if [ $shown = 1 ] && import -window root build/screenshot.png; then
    echo "screenshot: $PWD/build/screenshot.png"
  else
    echo "the program'"'"'s window did not open" >&2
  fi
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  [ $shown = 1 ]'
