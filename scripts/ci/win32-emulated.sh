#!/usr/bin/env bash
# Runs the i686 programs where this machine cannot run wine's 32-bit loader itself: the native
# wine64 starts them with a 32-bit loader beside it that runs under qemu-user, so only the
# 32-bit processes are emulated (the wineserver and wine's services stay native). qemu-i386 is
# built from Debian's source with our patches (qemu-i386.sh) and kept in build/, never
# installed (so no binfmt handler is registered for the machine). Booting a prefix takes longer
# this way, so one prefix is booted for the whole run and its copy serves the smoke test, which
# runs beside the gtest programs on an X display of its own. Each program is
# counted by its own summary (tests/gtest_summary.sh, the smoke test's lines), not by its exit
# code alone. Where the native 32-bit loader works, the win32 tests have run natively and this
# does nothing; LINDAVAR_WIN32_EMULATED=1 runs it anyway. Expects build/win32 and build/win64.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

if [ "${LINDAVAR_WIN32_EMULATED:-0}" != 1 ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "=== win32 under emulated i686: not needed, the native 32-bit loader ran the win32 tests"
  exit 0
fi
echo "=== win32 under emulated i686 (qemu-user), LC_ALL=zh_CN.UTF-8"
started=$(date +%s)
programs=(core/core_tests platform/platform_tests vcl/vcl_tests app/app_tests win32/gui_tests)
for file in build/win32/lindavar.exe build/win64/tests/win32/lindavar_driver.exe \
            "${programs[@]/#/build/win32/tests/}"; do
  [ -f "${file%.exe}.exe" ] || { echo "FAIL: ${file%.exe}.exe is not built"; exit 1; }
done

# The loader folder: wine64 starts a 32-bit program with the `wine` in its own folder, here a
# script that runs the real 32-bit loader under our qemu.
tools=$root/build/wine-i386
qemu=$tools/qemu-i386
bash scripts/ci/qemu-i386.sh "$qemu"
# The emulated loader's own /etc/ld.so.cache (qemu looks under QEMU_LD_PREFIX first), left
# empty: the i386 ld.so then finds its libraries on its built-in path (/lib/i386-linux-gnu,
# /usr/lib/i386-linux-gnu) and maps no cache, whose size would move wine's later mappings (with
# the machine's 62 KB cache, a 32-bit start can fail: "failed to map the shared user data").
mkdir -p "$tools/loader/etc" "$tools/lib/wine" "$tools/lib/x86_64-linux-gnu" "$tools/share"
: >"$tools/loader/etc/ld.so.cache"
# Each file is replaced whole (another run may be using the one in place).
cp /usr/lib/wine/wine64 "$tools/lib/wine/wine64.part"
mv "$tools/lib/wine/wine64.part" "$tools/lib/wine/wine64"
ln -sfn /usr/lib/wine/wineserver "$tools/lib/wine/wineserver"
ln -sfn /usr/lib/x86_64-linux-gnu/wine "$tools/lib/x86_64-linux-gnu/wine"
ln -sfn /usr/share/wine "$tools/share/wine"
printf '#!/bin/sh\nexport QEMU_LD_PREFIX="%s"\nexec "%s" /usr/lib/wine/wine "$@"\n' \
  "$tools/loader" "$qemu" >"$tools/lib/wine/wine.part"
chmod 755 "$tools/lib/wine/wine.part" && mv "$tools/lib/wine/wine.part" "$tools/lib/wine/wine"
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
# two), on its own display; the gtest programs in the prefix itself, meanwhile.
(
  export LINDAVAR_WINE_PREFIX_TEMPLATE=$prefix
  step smoke 900 xvfb-run -a -s "$screen" bash tests/win32/smoke_test.sh "$wine64" \
    build/win64/tests/win32/lindavar_driver.exe build/win32/lindavar.exe
) &
smoke_job=$!
sleep 5  # two xvfb-run -a starting at once can pick the same display
programs_line="${programs[*]}"
export programs_line
xvfb-run -a -s "$screen" bash -c '
  eval "$step_function"
  for program in $programs_line; do
    step "${program#*/}" 900 bash tests/gtest_summary.sh "$wine64" \
      "build/win32/tests/$program.exe" --gtest_brief=1
  done
  wineserver -k || true' || true
wait "$smoke_job" || true

status=0
for name in "${programs[@]#*/}" smoke; do
  rc=missing seconds=0
  [ -f "$logs/$name.result" ] && read -r rc seconds <"$logs/$name.result"
  if [ "$rc" = 0 ]; then
    echo "--- $name (i686, emulated): passed in ${seconds} s:" \
      "$(grep -E '^\[  PASSED  \]' "$logs/$name.out" | tr -d '\r' ||
        echo "$(grep -c '^ok  : ' "$logs/$name.out") checks ok")"
  else
    echo "--- $name (i686, emulated): FAILED ($rc) after ${seconds} s"
    if [ -f "$logs/$name.out" ]; then tail -60 "$logs/$name.out" | sed 's/^/    /'; fi
    status=1
  fi
done
echo "=== win32 under emulated i686: $([ $status = 0 ] && echo passed || echo FAILED)" \
  "in $(($(date +%s) - started)) s"
exit $status
