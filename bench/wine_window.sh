#!/usr/bin/env bash
# Samples lindavar.exe under wine through its real window (bench/start_probe.cpp), in a private
# wine prefix inside one X server, each sample a fresh process:
#   empty <start_ms>                                     the start on an empty hosts file
#   full <start_ms> <add_ms> <peak_working_set_bytes> <first_all_ms> <all_again_ms x3> \
#        <ads_ms x3>       the start on HOSTS_FILE, then in the same process: an Add (after the
#                          idle work's time), the peak working set, the first search that finds
#                          every line, the same search again, and searches for "ads"
#
#   bench/wine_window.sh LINDAVAR_EXE PROBE_EXE HOSTS_FILE ADS_ROWS ALL_ROWS [REPEATS]
#
# ADS_ROWS and ALL_ROWS are the rows the headless searches for "ads" and "*" find in the file
# ("*" finds every line but the blank ones). The file is copied in
# before each sample, as the Add saves over it. Exits 2 when wine is missing or no sample came.
set -euo pipefail
exe=$1 probe=$2 source=$3 ads_rows=$4 all_rows=$5 repeats=${6:-5}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine_window: $wine is not installed" >&2; exit 2; }
prefix=$(mktemp -d /tmp/lindavar-bench-wine.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
# The program as it ships, without its debug sections: wine reads those into memory with the
# image (9 MB of a RelWithDebInfo build), and they would count in the working set.
x86_64-w64-mingw32-strip -o "$prefix/lindavar.exe" "$exe" 2>/dev/null ||
  i686-w64-mingw32-strip -o "$prefix/lindavar.exe" "$exe" 2>/dev/null ||
  cp "$exe" "$prefix/lindavar.exe"
cp "$probe" "$prefix/start_probe.exe"
lines=$(wc -l <"$source")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
export SOURCE=$source REPEATS=$repeats LINES=$lines ADS_ROWS=$ads_rows ALL_ROWS=$all_rows WINE=$wine
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  $WINE wineboot -i >/dev/null 2>&1
  hosts=$WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts
  program="Z:${WINEPREFIX//\//\\}\\lindavar.exe"
  probe="Z:${WINEPREFIX//\//\\}\\start_probe.exe"
  # The idle work (the index of the duplicate test) has this long after the load text, as a
  # user reading it gives it: about a second per 2,000,000 lines, and a second more.
  settle=$((1000 + LINES / 2000))
  all=$((ALL_ROWS + 1))  # the added entry too
  probe_run() { $WINE "$probe" "$program" 600000 "$@" | tr -d "\r"; }
  value() { sed -n "s/^$1=//p"; }
  # One start of each to warm wine itself and the file.
  : >"$hosts"; probe_run >/dev/null
  cp "$SOURCE" "$hosts"; sync; probe_run >/dev/null
  for _ in $(seq "$REPEATS"); do
    : >"$hosts"; echo "empty $(probe_run | value start_ms)"
    cp "$SOURCE" "$hosts"; sync  # as the headless save, no writeback of the copy pending
    out=$(probe_run wait "$settle" add "0.0.0.0 new-entry.benchmark.example" memory \
      search "*" "$all" search "*" "$all" search "*" "$all" search "*" "$all" \
      search ads "$ADS_ROWS" search ads "$ADS_ROWS" search ads "$ADS_ROWS")
    searches=$(echo "$out" | value search_ms | tr "\n" " ")
    echo "full $(echo "$out" | value start_ms) $(echo "$out" | value add_ms)" \
      "$(echo "$out" | value peak_working_set_bytes) $searches"
  done
  wineserver -k 2>/dev/null || true' 2>/dev/null
