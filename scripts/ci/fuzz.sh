#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang with the address and undefined-behaviour
# checks), replays each kept corpus and every crash kept as a test case in fuzz/crashes/, then
# fuzzes each target for FUZZ_SECONDS (default 60), two at a time. A new crash is copied into
# fuzz/crashes/<target>/ (to be committed as a test case) and fails the run.
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-60}
targets=(codec_fuzz matcher_fuzz casefold_fuzz normalise_fuzz)

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j 2 --target "${targets[@]}" >/dev/null || exit 1

work=$(mktemp -d /tmp/lindavar-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT

fuzz_one() {
  local target=$1 bin=build/fuzz/fuzz/$1 kept=fuzz/corpus/$1 crashes=fuzz/crashes/$1
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  # The kept cases first: every file must pass as it is.
  local replay=("$kept")
  if [ -d "$crashes" ] && [ -n "$(ls -A "$crashes" 2>/dev/null)" ]; then replay+=("$crashes"); fi
  if ! "$bin" -runs=0 "${replay[@]}" >"$work/$target/replay.log" 2>&1; then
    echo "FAIL $target: a kept case fails"; tail -20 "$work/$target/replay.log"; return 1
  fi
  cp "$kept"/* "$work/$target/corpus/"
  if "$bin" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$target/artifacts/" "$work/$target/corpus" \
      >"$work/$target/run.log" 2>&1; then
    echo "ok   $target: $(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$work/$target/run.log") executions in ${seconds} s, no finding"
  else
    mkdir -p "$crashes"
    cp "$work/$target/artifacts/"* "$crashes/" 2>/dev/null
    echo "FAIL $target: finding kept in $crashes/"; grep -A3 -m1 -E 'ERROR|check failed|deadly' "$work/$target/run.log"
    return 1
  fi
}

status=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for t in "${targets[@]:i:2}"; do
    fuzz_one "$t" >"$work/$t.summary" 2>&1 &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
  for t in "${targets[@]:i:2}"; do cat "$work/$t.summary"; done
done
echo "fuzz: $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
