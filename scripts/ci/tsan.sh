#!/usr/bin/env bash
# Builds the test programs that start threads under ThreadSanitizer (preset tsan) and runs them:
# platform_tests (the read-ahead at start, the program's one thread, and the tests' stand-in for
# another program letting a file go), app_tests (the form over the real file layer) and
# writer_tests (the writer program, which saves through that layer). Any report or failure fails
# the step.
set -uo pipefail
cd "$(dirname "$0")/../.."
tests=(platform_tests app_tests writer_tests)
filter="^($(IFS='|'; echo "${tests[*]}"))\$"
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
log=build/tsan/tsan-tests.log
started=$(date +%s)
cmake --preset tsan >/dev/null || { echo "tsan: FAILED (configure)"; exit 1; }
if ! cmake --build --preset tsan -j 2 --target "${tests[@]}" >/dev/null; then
  echo "tsan: FAILED (build)"; exit 1
fi
status=0
ctest --preset tsan -R "$filter" --no-tests=error -j 2 >"$log" 2>&1 || status=1
# A report printed by a program that still ended well (a child whose exit a test ignores) counts.
last=build/tsan/Testing/Temporary/LastTest.log
if grep -q 'WARNING: ThreadSanitizer' "$log" "$last" 2>/dev/null; then status=1; fi
tail -n 4 "$log"
if [ $status != 0 ]; then
  grep -E -m 20 -A 12 'WARNING: ThreadSanitizer|Failed|\*\*\*' "$log" "$last" 2>/dev/null
fi
echo "tsan: $([ $status = 0 ] && echo passed || echo FAILED) (${tests[*]})" \
  "in $(($(date +%s) - started)) s"
exit $status
