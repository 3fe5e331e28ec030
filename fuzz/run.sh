#!/usr/bin/env bash
# make fuzz: builds the fuzz targets with clang (ASan, UBSan, libFuzzer), makes the seeds, replays
# the corpus, then fuzzes each target for FUZZ_SECONDS (default 60), or until it has run FUZZ_RUNS
# inputs if that comes first (a campaign: FUZZ_SECONDS=36000 FUZZ_RUNS=10000000). Corpora grow in
# build-fuzz/corpus/<target>; the public suites beside the project are read as extra seeds. The
# targets, flags, sanitizer options and dictionaries are those of fuzz/targets.sh, which the
# continuous-fuzzing build (.clusterfuzzlite/build.sh) uses too.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/targets.sh
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:--1}
build=${FUZZ_BUILD:-build-fuzz}
targets=(${FUZZ_TARGETS:-${fuzz_targets[*]}})

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHEXCOLOR_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz-}"

rm -rf "$build/seeds"
fuzz/make-seeds.sh "$build/seeds" >/dev/null
export ASAN_OPTIONS=$(fuzz_asan_options)
export UBSAN_OPTIONS=$(fuzz_ubsan_options)
mapfile -t flags < <(fuzz_flag_args)
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/crashes/$target"
  dict="$build/$target.dict"
  fuzz_write_dict fuzz "$target" "$dict"
  dirs=("$corpus" "$build/seeds/$target")
  mapfile -t -O 2 dirs < <(fuzz_suite_dirs ../shared/suites "$target")
  echo "== fuzz-$target: replay, then ${seconds}s$( ((runs > 0)) && echo " or $runs inputs")"
  "$build/fuzz/fuzz-$target" "${flags[@]}" -runs=0 -artifact_prefix="$build/crashes/$target/" \
    "${dirs[@]}" >"$build/replay-$target.log" 2>&1 ||
    { status=1; echo "fuzz-$target replay FAILED: see $build/replay-$target.log"; }
  grep -E "^Done" "$build/replay-$target.log" || true
  "$build/fuzz/fuzz-$target" "${flags[@]}" -dict="$dict" -max_total_time="$seconds" \
    -runs="$runs" -print_final_stats=1 -artifact_prefix="$build/crashes/$target/" "${dirs[@]}" \
    >"$build/fuzz-$target.log" 2>&1 ||
    { status=1; echo "fuzz-$target FAILED: see $build/fuzz-$target.log and $build/crashes/$target"; }
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" \
    "$build/fuzz-$target.log" || true
done
exit $status
