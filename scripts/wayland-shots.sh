#!/usr/bin/env bash
# Pictures of the Qt window and of a message box over it as a Wayland session shows them: under
# weston's headless backend, through Qt's Wayland platform plugin, at scale 1 and 2. Writes
# docs/screenshots/wayland-scale1.png and wayland-scale2.png (weston's own screenshooter takes
# them). The window edits a hosts file of its own in a temporary folder, never /etc/hosts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake --preset bench >/dev/null
cmake --build --preset bench --target qt_probe >/dev/null
probe=$root/build/bench/bench/qt_probe
work=$(mktemp -d /tmp/lindavar-wayland.XXXXXX)
trap 'rm -rf "$work"' EXIT
printf '127.0.0.1 localhost\n0.0.0.0 ads.example\n' >"$work/hosts"
for scale in 1 2; do
  run=$work/run-$scale
  mkdir -m 700 "$run"
  export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=lindavar-shots
  # --debug lets any client take a screenshot; pixman needs no GPU.
  weston --backend=headless-backend.so --use-pixman --debug --socket="$WAYLAND_DISPLAY" \
    --width=$((760 * scale)) --height=$((600 * scale)) --scale="$scale" >"$run/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 50); do [ -S "$run/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
  QT_QPA_PLATFORM=wayland "$probe" show "$work" box >"$run/probe.log" 2>&1 &
  probe_pid=$!
  sleep 3  # the window shown, the box opened over it and both painted
  (cd "$run" && weston-screenshooter)
  kill "$probe_pid" "$weston_pid" 2>/dev/null || true
  wait "$probe_pid" "$weston_pid" 2>/dev/null || true
  shot=$(ls "$run"/wayland-screenshot-*.png 2>/dev/null | head -1)
  if [ -z "$shot" ]; then
    echo "wayland-shots: no picture at scale $scale (see $run/weston.log)" >&2
    exit 1
  fi
  cp "$shot" "docs/screenshots/wayland-scale$scale.png"
  echo "docs/screenshots/wayland-scale$scale.png"
done
