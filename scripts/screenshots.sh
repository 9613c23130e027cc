#!/usr/bin/env bash
# Takes the screenshots of lindavar.exe's two pages under wine on a virtual X display, in the
# Chinese locale, with a hosts file of a few sample lines in a wine prefix made for the purpose:
# docs/screenshots/page1.png and docs/screenshots/page2.png; then the box of a start that finishes
# a save cut short in the middle of its replacement: recovered.png.
# LINDAVAR_BUILD names another win64 build folder (default build/win64, built when missing),
# LINDAVAR_LOCALE another locale (C.UTF-8: the ANSI code page 1252), LINDAVAR_SHOTS another
# folder for the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LINDAVAR_BUILD:-build/win64}
if [ ! -f "$build/lindavar.exe" ] || [ ! -f "$build/tests/win32/lindavar_driver.exe" ]; then
  cmake --preset win64 -B "$build" >/dev/null
  cmake --build "$build" --target lindavar lindavar_driver
fi
out=${LINDAVAR_SHOTS:-docs/screenshots}
mkdir -p "$out"

prefix=$(mktemp -d /tmp/lindavar-shots.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=${LINDAVAR_LOCALE:-zh_CN.UTF-8}
export LINDAVAR_EXE="$build/lindavar.exe" LINDAVAR_DRIVER="$build/tests/win32/lindavar_driver.exe"
export LINDAVAR_OUT=$out
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -eu
  wine=/usr/lib/wine/wine64
  $wine wineboot -i >/dev/null 2>&1
  # No window manager runs on the virtual display: wine draws the window frames itself.
  $wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  printf "127.0.0.1 localhost\r\n::1 localhost\r\n# blocked sites\r\n127.0.0.1 ads.example.com\r\n127.0.0.1 tracker.example.net\r\n127.0.0.1 popup.example.org\r\n" \
    >"$WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts"
  $wine "$LINDAVAR_EXE" &
  read -r x y w h < <($wine "$LINDAVAR_DRIVER" wait | tr -d "\r")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$LINDAVAR_OUT/page1.png"
  $wine "$LINDAVAR_DRIVER" page 2
  sleep 1
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$LINDAVAR_OUT/page2.png"
  $wine "$LINDAVAR_DRIVER" close || true
  # A save cut short between the two renames of its replacement: no hosts file, the former bytes
  # under the temporary'"'"'s ".old" name, the new ones beside it. The next start finishes it.
  etc="$WINEPREFIX/drive_c/windows/system32/drivers/etc"
  rm -f "$etc/hosts" "$etc"/hosts.lindavar-backup-*
  printf "127.0.0.1 localhost\r\n# blocked sites\r\n127.0.0.1 ads.example.com\r\n" >"$etc/.hosts.lindavar-Ab12Cd"
  printf "127.0.0.1 localhost\r\n# blocked sites\r\n" >"$etc/.hosts.lindavar-Ab12Cd.old"
  $wine "$LINDAVAR_EXE" &
  read -r x y w h < <($wine "$LINDAVAR_DRIVER" start-box | tr -d "\r")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$LINDAVAR_OUT/recovered.png"
  $wine "$LINDAVAR_DRIVER" dismiss
  $wine "$LINDAVAR_DRIVER" wait >/dev/null
  $wine "$LINDAVAR_DRIVER" close || true
  wineserver -k || true'
echo "screenshots: $out/page1.png $out/page2.png $out/recovered.png"
