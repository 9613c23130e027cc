#!/usr/bin/env bash
# Runs the i686 programs where this machine cannot run wine's 32-bit loader itself: the native
# wine64 starts them with a 32-bit loader beside it that runs under qemu-user, so only the
# 32-bit processes are emulated (the wineserver and wine's services stay native). qemu comes
# from Debian's qemu-user-static, unpacked into build/ and never installed (installing it would
# register binfmt handlers for the whole machine). Booting a prefix takes minutes this way and
# so does every 32-bit start, so one prefix is booted for the whole run and its copy serves the
# smoke test, which runs beside the app and GUI tests on an X display of its own.
# Where the native 32-bit loader works, the win32 tests have run natively and this does nothing;
# LINDAVAR_WIN32_EMULATED=1 runs it anyway. Expects build/win32 and build/win64 to be built.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

if [ "${LINDAVAR_WIN32_EMULATED:-0}" != 1 ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "=== win32 under emulated i686: not needed, the native 32-bit loader ran the win32 tests"
  exit 0
fi
echo "=== win32 under emulated i686 (qemu-user), LC_ALL=zh_CN.UTF-8"
started=$(date +%s)
for file in build/win32/lindavar.exe build/win32/tests/app/app_tests.exe \
            build/win32/tests/win32/gui_tests.exe build/win64/tests/win32/lindavar_driver.exe; do
  [ -f "$file" ] || { echo "FAIL: $file is not built"; exit 1; }
done

# The loader folder: wine64 starts a 32-bit program with the `wine` in its own folder.
tools=$root/build/wine-i386
qemu=$tools/qemu-i386-static
if [ ! -x "$qemu" ]; then
  mkdir -p "$tools"
  download=$(mktemp -d)
  chown _apt "$download" 2>/dev/null || true  # apt downloads as its own user
  (cd "$download" && apt-get download -q qemu-user-static >/dev/null)
  dpkg-deb --fsys-tarfile "$download"/qemu-user-static_*.deb |
    tar -x -O ./usr/bin/qemu-i386-static >"$qemu.part"
  chmod 755 "$qemu.part" && mv "$qemu.part" "$qemu"
  rm -rf "$download"
fi
mkdir -p "$tools/lib/wine" "$tools/lib/x86_64-linux-gnu" "$tools/share"
cp /usr/lib/wine/wine64 "$tools/lib/wine/wine64"
ln -sfn /usr/lib/wine/wineserver "$tools/lib/wine/wineserver"
ln -sfn /usr/lib/x86_64-linux-gnu/wine "$tools/lib/x86_64-linux-gnu/wine"
ln -sfn /usr/share/wine "$tools/share/wine"
printf '#!/bin/sh\nexec "%s" /usr/lib/wine/wine "$@"\n' "$qemu" >"$tools/lib/wine/wine"
chmod 755 "$tools/lib/wine/wine"
wine64=$tools/lib/wine/wine64

prefix=$(mktemp -d /tmp/lindavar-wine32.XXXXXX)
logs=$(mktemp -d /tmp/lindavar-wine32-logs.XXXXXX)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
export wine64 root logs
cleanup() { rm -rf "$prefix" "$logs"; }
trap cleanup EXIT
screen="-screen 0 1280x1024x24"

# step NAME LIMIT COMMAND...: runs one step, records its result and time in $logs/NAME.
step() {
  local name=$1 limit=$2 begin rc=0
  shift 2
  begin=$(date +%s)
  timeout "$limit" "$@" >"$logs/$name.out" 2>&1 || rc=$?
  echo "$rc $(($(date +%s) - begin))" >"$logs/$name.result"
}
# xvfb-run is a sh script, which drops exported functions: the shells under it get it this way.
step_function=$(declare -f step)
export step_function

# The prefix, booted once; the registry reaches its files when the wineserver ends.
step boot 1200 xvfb-run -a -s "$screen" bash -c '
  "$wine64" wineboot -i
  # Xvfb has no window manager: wine would wait for one at every window it maps.
  "$wine64" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f
  wineserver -w'
read -r rc seconds <"$logs/boot.result"
echo "--- boot of the prefix: $([ "$rc" = 0 ] && echo ok || echo "FAIL ($rc)") in ${seconds} s"
if [ "$rc" != 0 ]; then
  cat "$logs/boot.out"
  exit 1
fi

# The smoke test in a copy of the prefix, driven by the 64-bit driver (one emulated start, not
# two), on its own display; the app and GUI tests in the prefix itself, meanwhile.
(
  export LINDAVAR_WINE_PREFIX_TEMPLATE=$prefix
  step smoke 1200 xvfb-run -a -s "$screen" bash tests/win32/smoke_test.sh "$wine64" \
    build/win64/tests/win32/lindavar_driver.exe build/win32/lindavar.exe
) &
smoke_job=$!
sleep 5  # two xvfb-run -a starting at once can pick the same display
xvfb-run -a -s "$screen" bash -c '
  eval "$step_function"
  step app_tests 1200 "$wine64" build/win32/tests/app/app_tests.exe --gtest_brief=1
  step gui_tests 1200 "$wine64" build/win32/tests/win32/gui_tests.exe --gtest_brief=1
  wineserver -k || true' || true
wait "$smoke_job" || true

status=0
for name in app_tests smoke gui_tests; do
  rc=missing seconds=0
  [ -f "$logs/$name.result" ] && read -r rc seconds <"$logs/$name.result"
  if [ "$rc" = 0 ]; then
    echo "--- $name (i686, emulated): passed in ${seconds} s"
    grep -E '^\[  PASSED|^ok  ' "$logs/$name.out" | sed 's/^/    /' || true
  else
    echo "--- $name (i686, emulated): FAILED ($rc) after ${seconds} s"
    if [ -f "$logs/$name.out" ]; then tail -60 "$logs/$name.out" | sed 's/^/    /'; fi
    status=1
  fi
done
echo "=== win32 under emulated i686: $([ $status = 0 ] && echo passed || echo FAILED)" \
  "in $(($(date +%s) - started)) s"
exit $status
