#!/usr/bin/env bash
# The style and static checks: clang-format --dry-run --Werror over src/ and tests/ (.clang-format),
# then clang-tidy 14 (.clang-tidy) over every file of src/ the linux preset compiles, with its
# compile_commands.json (configured here if missing). Each tidy run's output is kept in
# build/lint/; any finding fails the step. LINT_JOBS sets the tidy runs at once (default: nproc).
set -uo pipefail
cd "$(dirname "$0")/../.."
jobs=${LINT_JOBS:-$(nproc)}
started=$(date +%s)
status=0

echo "=== lint: clang-format --dry-run --Werror (src/, tests/)"
mapfile -t formatted < <(find src tests -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.inl' \) | sort)
if ! out=$(clang-format-14 --dry-run --Werror "${formatted[@]}" 2>&1); then
  status=1
  printf '%s\n' "$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort | uniq -c |
    sed 's/^ *\([0-9]*\) \(.*\)/FAIL \2: \1 place(s) not formatted (clang-format -i \2)/'
fi
echo "format: $([ $status = 0 ] && echo "passed (${#formatted[@]} files)" || echo FAILED)"

echo "=== lint: clang-tidy-14 (src/, build/linux/compile_commands.json)"
if [ ! -f build/linux/compile_commands.json ]; then
  cmake --preset linux >/dev/null || { echo "tidy: FAILED (configure)"; exit 1; }
fi
logs=build/lint
rm -rf "$logs" && mkdir -p "$logs"
# A source compiled into two targets is one file to check.
mapfile -t tidied < <(python3 -c '
import json, os
root = os.getcwd() + "/src/"
files = {os.path.realpath(os.path.join(e["directory"], e["file"]))
         for e in json.load(open("build/linux/compile_commands.json"))}
print("\n".join(sorted(f for f in files if f.startswith(root))))')
export logs
printf '%s\0' "${tidied[@]}" | xargs -0 -P "$jobs" -n 1 sh -c '
  log="$logs/$(echo "${1#"$PWD"/}" | tr / _).log"
  clang-tidy-14 -p build/linux --quiet "$1" >"$log" 2>&1 || echo "$1" >"$log.failed"' sh
# A header's finding is reported by every file that includes it: each is listed once.
findings=$(cat "$logs"/*.log | sed 's/\x1b\[[0-9;]*m//g' |
  grep -E '^/.*:[0-9]+:[0-9]+: (warning|error):' | sed "s|^$PWD/||" | sort -u)
failed_runs=$(cat "$logs"/*.failed 2>/dev/null | wc -l)
if [ -n "$findings" ]; then
  printf '%s\n' "$findings" | sed 's/^/FAIL /'
  echo "tidy: FAILED ($(grep -c . <<<"$findings") findings, logs in $logs/)"
  status=1
elif [ "$failed_runs" != 0 ]; then
  # No diagnostic, yet a run failed: clang-tidy itself did.
  for failed in "$logs"/*.failed; do echo "FAIL $(cat "$failed")"; tail -5 "${failed%.failed}"; done
  echo "tidy: FAILED ($failed_runs runs failed, logs in $logs/)"
  status=1
else
  echo "tidy: passed (${#tidied[@]} files)"
fi
echo "lint: $([ $status = 0 ] && echo passed || echo FAILED) in $(($(date +%s) - started)) s"
exit $status
