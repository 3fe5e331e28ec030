#!/usr/bin/env bash
# Runs .clusterfuzzlite/build.sh on this machine as the engine's base builder would run it (its
# compiler, flags and folders), against the system's Qt instead of the Qt the image builds, then
# runs every built target over its unzipped seed corpus and for FUZZ_SECONDS (default 5) each
# with its dictionary and options, as the engine would. Exits non-zero when the build fails, a
# target, seed corpus, dictionary or options file is missing, or a run finds anything.
# Usage: fuzz/emulate-engine-build.sh [WORKDIR]   (default: a temporary folder, removed after)
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
source fuzz/targets.sh
source fuzz/engine-env.sh
seconds=${FUZZ_SECONDS:-5}

if [[ $# -gt 0 ]]; then
  root=$1
  mkdir -p "$root"
else
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
fi
engine_environment address "$root"

echo "== build.sh (OUT=$OUT)"
bash .clusterfuzzlite/build.sh >"$root/build.log" 2>&1 ||
  { tail -40 "$root/build.log"; echo "build.sh FAILED: see $root/build.log"; exit 1; }

status=0
for target in "${fuzz_targets[@]}"; do
  name=fuzz-$target
  for file in "$name" "${name}_seed_corpus.zip" "$name.dict" "$name.options"; do
    [[ -s $OUT/$file ]] || { echo "$file missing from OUT"; status=1; }
  done
  [[ -x $OUT/$name ]] || continue
  seeds=$root/seeds/$target corpus=$root/corpus/$target
  mkdir -p "$seeds" "$corpus"
  python3 -m zipfile -e "$OUT/${name}_seed_corpus.zip" "$seeds"
  count=$(find "$seeds" -type f | wc -l)
  ((count > 0)) || { echo "$name: empty seed corpus"; status=1; }
  # The options file's [libfuzzer] lines become flags, its [asan]/[ubsan] lines the sanitizers'
  # options, as the engine reads them.
  mapfile -t flags < <(awk -F' = ' '/^\[/{s=$0} s=="[libfuzzer]" && NF==2 {print "-" $1 "=" $2}' \
    "$OUT/$name.options")
  asan=$(awk -F' = ' '/^\[/{s=$0} s=="[asan]" && NF==2 {printf "%s%s=%s", sep, $1, $2; sep=":"}' \
    "$OUT/$name.options")
  ubsan=$(awk -F' = ' '/^\[/{s=$0} s=="[ubsan]" && NF==2 {printf "%s%s=%s", sep, $1, $2; sep=":"}' \
    "$OUT/$name.options")
  log=$root/$name.log
  if ASAN_OPTIONS=$asan UBSAN_OPTIONS=$ubsan "$OUT/$name" "${flags[@]}" -dict="$OUT/$name.dict" \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$root/" \
    "$corpus" "$seeds" >"$log" 2>&1; then
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    echo "$name: $count seeds, $runs inputs in ${seconds}s, dictionary of $(grep -c '^[^#]' \
      "$OUT/$name.dict") entries"
  else
    status=1
    tail -30 "$log"
    echo "$name FAILED (see $log)"
  fi
done
exit $status
