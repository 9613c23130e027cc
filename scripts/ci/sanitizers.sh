#!/usr/bin/env bash
# Builds every native test under AddressSanitizer and UndefinedBehaviorSanitizer (preset asan:
# -fsanitize=address,undefined -fno-sanitize-recover=all, so the first report ends the program)
# and runs them all; any report or failure fails the step. The preset leaves Qt out: its GUI
# tests need a display, which this step has not, so building them here was work for nothing.
set -uo pipefail
cd "$(dirname "$0")/../.."
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
log=build/asan/sanitizer-tests.log
cmake --preset asan >/dev/null || { echo "sanitizers: FAILED (configure)"; exit 1; }
if ! cmake --build --preset asan -j 2 >/dev/null; then
  echo "sanitizers: FAILED (build)"; exit 1
fi
status=0
ctest --preset asan -j 2 >"$log" 2>&1 || status=1
# A report that a test swallowed still counts.
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log" build/asan/Testing/Temporary/LastTest.log 2>/dev/null; then
  status=1
fi
tail -n 4 "$log"
if [ $status != 0 ]; then
  grep -E -m 20 'ERROR: (Address|Leak)Sanitizer|runtime error:|Failed|\*\*\*' "$log" \
    build/asan/Testing/Temporary/LastTest.log 2>/dev/null
fi
echo "sanitizers: $([ $status = 0 ] && echo 'passed (every native test under ASan+UBSan)' || echo FAILED)"
exit $status
