#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang, libFuzzer, address and undefined-behaviour
# sanitizers, in build-fuzz/) and runs each over its committed corpus, fuzz/corpus/<target>/,
# for a bounded time. New inputs go to build-fuzz/found/<target>/, crashes to
# build-fuzz/crashes/; the committed corpus is only read. Fails when any target crashed.
#
# Usage: fuzz/run.sh [target...]        (default: every target)
# FUZZ_SECONDS  total wall time for the fuzzing itself, whatever the core count (default 90)
# FUZZ_JOBS     targets run at once (default: cores - 1, at most the number of targets)
# FUZZ_MAX_EACH longest run of one target in seconds (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

cores=$(nproc 2>/dev/null || echo 2)
build_jobs=$cores
[ "$build_jobs" -gt 4 ] && build_jobs=4
cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target fuzz_all -j "$build_jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
count=${#targets[@]}
jobs=${FUZZ_JOBS:-$((cores > 1 ? cores - 1 : 1))}
[ "$jobs" -gt "$count" ] && jobs=$count
[ "$jobs" -lt 1 ] && jobs=1
budget=${FUZZ_SECONDS:-90}
rounds=$(((count + jobs - 1) / jobs))
each=$((budget / rounds))
max_each=${FUZZ_MAX_EACH:-30}
[ "$each" -gt "$max_each" ] && each=$max_each
[ "$each" -lt 1 ] && each=1
echo "fuzz: ${count} targets, ${jobs} at a time, ${each} s each"

out=build-fuzz
mkdir -p "$out/crashes" "$out/logs"
run_one() {
  local t=$1
  local bin="$out/fuzz_$t"
  mkdir -p "$out/found/$t"
  local dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  # -timeout: one input running this long is a hang; -rss_limit_mb: a runaway allocation.
  "$bin" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$out/crashes/$t-" "$out/found/$t" "fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1
}

failed=()
running=0
declare -A pids
for t in "${targets[@]}"; do
  if [ ! -x "$out/fuzz_$t" ]; then
    echo "fuzz: no target fuzz_$t" >&2
    exit 2
  fi
  run_one "$t" &
  pids[$t]=$!
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
for t in "${targets[@]}"; do
  if ! wait "${pids[$t]}"; then failed+=("$t"); fi
done

for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
  echo "fuzz: $t: ${runs} runs, coverage ${cov}"
done
if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "fuzz: $t FAILED, see $out/logs/$t.log and $out/crashes/" >&2
    grep -E "ERROR|SUMMARY|runtime error" "$out/logs/$t.log" | head -5 >&2 || true
  done
  exit 1
fi
echo "fuzz: no crash"
