#!/usr/bin/env bash
# Takes the screenshots of the Qt window's two pages on a virtual X display, over a hosts file of
# a few sample lines in a temporary folder: docs/screenshots/qt-page1.png and qt-page2.png.
# LINDAVAR_SHOTS names another folder for the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target qt_probe >/dev/null
out=${LINDAVAR_SHOTS:-docs/screenshots}
mkdir -p "$out"
folder=$(mktemp -d /tmp/lindavar-qt-shots.XXXXXX)
trap 'rm -rf "$folder"' EXIT
printf "127.0.0.1 localhost\r\n::1 localhost\r\n# blocked sites\r\n127.0.0.1 ads.example.com\r\n127.0.0.1 tracker.example.net\r\n127.0.0.1 popup.example.org\r\n" \
  >"$folder/hosts"
LC_ALL=${LINDAVAR_LOCALE:-zh_CN.UTF-8} QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench/qt_probe shots "$folder" "$out"
