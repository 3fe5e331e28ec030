#!/bin/bash
# Runs every benchmark of a release build and prints each figure as a ratio against its floor.
# The fixtures are written into a temporary folder first and removed at the end.
#
#   run.sh BUILD-DIR
#
# BENCH_REPETITIONS (default 5): repetitions of each in-process figure and rounds of the
# start-up and memory figures; BENCH_ANIMATION_ROUNDS (default 3) and BENCH_ANIMATION_SECONDS
# (default 10) for the animation's CPU time.
set -u

build=$(realpath "${1:?usage: run.sh BUILD-DIR}")
here=$(dirname "$(realpath "$0")")
repetitions=${BENCH_REPETITIONS:-5}
animation_rounds=${BENCH_ANIMATION_ROUNDS:-3}
animation_seconds=${BENCH_ANIMATION_SECONDS:-10}

results=$(mktemp -d)
export HEXCOLOR_BENCH_DIR="$results/fixtures"
trap 'rm -rf "$results"' EXIT
mkdir -p "$HEXCOLOR_BENCH_DIR"

echo "writing the fixtures" >&2
"$build/bench/bench-fixtures" >/dev/null || exit 1

# Repetitions of the figure and of its floor are interleaved at random, so a busy moment of the
# shared machine falls on both alike.
gbench=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true
        --benchmark_out_format=json)
echo "pictures (Google Benchmark, $repetitions repetitions)" >&2
"$build/bench/bench-graphics" "${gbench[@]}" --benchmark_out="$results/graphics.json" >&2
echo "window (Google Benchmark, offscreen, $repetitions repetitions)" >&2
QT_QPA_PLATFORM=offscreen "$build/bench/bench-window" "${gbench[@]}" \
  --benchmark_out="$results/window.json" >&2
echo "whole process (Xvfb)" >&2
"$here/whole-process.sh" "$build" "$repetitions" "$animation_seconds" "$results/whole.txt" \
  "$animation_rounds"

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) x $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "load $(cut -d' ' -f1-3 /proc/loadavg); animation $animation_seconds s a round"
python3 "$here/report.py" "$results/graphics.json" "$results/window.json" "$results/whole.txt"
