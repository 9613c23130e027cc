#!/usr/bin/env bash
# The Qt window's GUI tests on a virtual X display (Xvfb, the xcb platform: real focus, keys and
# selection), from the linux preset's build; then the accessibility tests and the million-line
# list again with Qt's accessibility on, as under a screen reader: on an AT-SPI bus of their own
# in a private D-Bus session. Fails the run when either fails.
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

start=$(date +%s)
echo "=== tests: linux Qt window with accessibility on (AT-SPI bus, Xvfb)"
QT_QPA_PLATFORM=xcb LINDAVAR_ATSPI_BUS=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    build/linux/tests/qt/qt_gui_tests --gtest_brief=1 \
      --gtest_filter="QtAccessibilityTest.*:QtGuiTest.AMillionLinesAppearAndTheLastIsDeleted"
    rc=$?
    kill $launcher 2>/dev/null
    wait $launcher 2>/dev/null
    exit $rc' 2> >(grep -v -e "Failed to set fd limit" -e "^dbus-daemon\[" >&2)
a11y_rc=$?
if [ $a11y_rc = 0 ]; then a11y_verdict=passed; else a11y_verdict=FAILED; fi
echo "qt: accessibility tests $a11y_verdict in $(( $(date +%s) - start )) s"
[ $rc = 0 ] && [ $a11y_rc = 0 ]
