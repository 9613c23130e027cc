#!/usr/bin/env bash
# Runs one GoogleTest program and passes only where it exits 0 and its own summary says it passed
# ("[  PASSED  ]" and no "[  FAILED  ]"). Under wine the exit code alone can lie: the wineserver
# records 0 for a 32-bit process that a signal killed, so a crash mid-run would read as a pass.
# Usage: gtest_summary.sh <command...> (under wine: the wine to use, the program, its arguments).
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
if [ "$rc" = 0 ] && grep -q '^\[  PASSED  \]' "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
  exit 0
fi
echo "gtest_summary: failed: exit code $rc," \
  "$(grep -q '^\[  PASSED  \]' "$out" && echo a || echo no) [  PASSED  ] summary," \
  "$(grep -c '^\[  FAILED  \]' "$out") [  FAILED  ] lines"
exit 1
