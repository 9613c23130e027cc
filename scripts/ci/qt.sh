#!/usr/bin/env bash
# The Qt window's GUI tests on a virtual X display (Xvfb, the xcb platform: real focus, keys and
# selection), from the linux preset's build. Fails the run when they fail.
set -uo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
echo "=== tests: linux Qt window under Xvfb (xcb)"
if [ ! -x build/linux/tests/qt/qt_gui_tests ]; then
  echo "qt: FAILED: build/linux/tests/qt/qt_gui_tests was not built (is qt6-base-dev installed?)"
  exit 1
fi
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --preset linux -R '^qt_gui_tests$' --no-tests=error
rc=$?
if [ $rc = 0 ]; then verdict=passed; else verdict=FAILED; fi
echo "qt: GUI tests $verdict in $(( $(date +%s) - start )) s"
exit $rc
