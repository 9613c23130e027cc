#!/usr/bin/env bash
# The style and static checks: clang-format --dry-run --Werror over src/ and tests/ (.clang-format),
# then clang-tidy 14 (.clang-tidy) over every file of src/ that each of the linux, win64 and win32
# presets compiles, with that preset's compile_commands.json (configured here if missing). The
# Windows builds are read as clang reads mingw-w64's target, with the cross compiler's own C++
# and C headers. Each tidy run's output is kept in build/lint/<preset>/; any finding in any build
# fails the step. LINT_JOBS sets the tidy runs at once (default: nproc).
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

# The arguments that make clang read a file as the mingw-w64 compiler `$1` does: its target, and
# its C++ and C include folders in place of the host's (clang keeps its own built-in headers).
mingw_args() {
  local compiler=$1 target folders
  target=$("$compiler" -dumpmachine) || return 1
  folders=$("$compiler" -xc++ -E -v - </dev/null 2>&1 | sed -n '/#include <...>/,/^End of/p' |
    sed -n 's/^ \(.*\)$/\1/p' | xargs -r realpath)
  printf '%s\n' "--extra-arg=--target=$target" --extra-arg=-nostdinc++ --extra-arg=-nostdinc
  # The C++ folders, then clang's own headers in place of gcc's, then the C library's.
  grep '/include/c++' <<<"$folders" | sed 's/^/--extra-arg=-isystem/'
  echo "--extra-arg=-isystem$(clang-14 -print-resource-dir)/include"
  grep -v -e '/include/c++' -e '/lib/gcc/' <<<"$folders" | sed 's/^/--extra-arg=-isystem/'
}

# Runs clang-tidy over the files of src/ in the compile database of preset `$1`; prints its
# findings and the count of files read. Fails when a finding is made or a run fails.
tidy_preset() {
  local preset=$1 db=build/$1/compile_commands.json
  echo "=== lint: clang-tidy-14 (src/, $db)"
  if [ ! -f "$db" ]; then
    cmake --preset "$preset" >/dev/null || { echo "tidy $preset: FAILED (configure)"; return 1; }
  fi
  local logs=build/lint/$preset
  rm -rf "$logs" && mkdir -p "$logs"
  # A source compiled into two targets is one file to check.
  local tidied
  mapfile -t tidied < <(python3 -c '
import json, os, sys
root = os.getcwd() + "/src/"
files = {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))}
print("\n".join(sorted(f for f in files if f.startswith(root))))' "$db")
  local extra=()
  if [ "$preset" != linux ]; then
    local compiler
    compiler=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[0]["command"].split()[0])' "$db")
    mapfile -t extra < <(mingw_args "$compiler")
    [ ${#extra[@]} -gt 4 ] || { echo "tidy $preset: FAILED (no include folders from $compiler)"; return 1; }
  fi
  export logs
  # Each run: the database's folder, the extra arguments, and last the file.
  printf '%s\0' "${tidied[@]}" | xargs -0 -P "$jobs" -n 1 bash -c '
    file=${!#}
    log="$logs/$(echo "${file#"$PWD"/}" | tr / _).log"
    clang-tidy-14 --quiet "${@:1:$#-1}" "$file" >"$log" 2>&1 || echo "$file" >"$log.failed"
  ' bash -p "build/$preset" "${extra[@]}"
  # A header's finding is reported by every file that includes it: each is listed once.
  local findings failed_runs
  findings=$(cat "$logs"/*.log | sed 's/\x1b\[[0-9;]*m//g' |
    grep -E '^/.*:[0-9]+:[0-9]+: (warning|error):' | sed "s|^$PWD/||" | sort -u)
  failed_runs=$(cat "$logs"/*.failed 2>/dev/null | wc -l)
  if [ -n "$findings" ]; then
    printf '%s\n' "$findings" | sed 's/^/FAIL /'
    echo "tidy $preset: FAILED ($(grep -c . <<<"$findings") findings in ${#tidied[@]} files, logs in $logs/)"
    return 1
  elif [ "$failed_runs" != 0 ]; then
    # No diagnostic, yet a run failed: clang-tidy itself did.
    for failed in "$logs"/*.failed; do echo "FAIL $(cat "$failed")"; tail -5 "${failed%.failed}"; done
    echo "tidy $preset: FAILED ($failed_runs runs failed, logs in $logs/)"
    return 1
  fi
  echo "tidy $preset: passed (${#tidied[@]} files)"
}

for preset in linux win64 win32; do tidy_preset "$preset" || status=1; done
echo "lint: $([ $status = 0 ] && echo passed || echo FAILED) in $(($(date +%s) - started)) s"
exit $status
