#!/usr/bin/env bash
# make fuzz-coverage: what the fuzz targets' corpora reach of the program's own sources. The
# targets are built by .clusterfuzzlite/build.sh with clang's source-based coverage and no
# sanitizer, as the continuous-fuzzing engine builds them for its coverage report; each replays
# its corpus once: its seeds (fuzz/make-seeds.sh), what `make fuzz` has grown in
# build-fuzz/corpus/<target> and the public suites beside the project, as `make fuzz` reads
# them. The profiles are merged and reported over core/ and graphics/:
#   build-coverage/report.txt   llvm-cov's report, file by file (regions, functions, lines,
#                               branches)
#   build-coverage/html/        the sources with every line's and branch's count
# and the share of lines and branches of each file is printed.
# FUZZ_CORPUS: the grown corpora's folder (default build-fuzz/corpus); FUZZ_SUITES: the suites'
# folder (default ../shared/suites). Naming a folder that does not exist leaves those out.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
source fuzz/targets.sh
source fuzz/engine-env.sh
root=$project/build-coverage
corpora=${FUZZ_CORPUS:-build-fuzz/corpus}
suites=${FUZZ_SUITES:-../shared/suites}

engine_environment coverage "$root"
echo "== build.sh with coverage (OUT=$OUT)"
bash .clusterfuzzlite/build.sh >"$root/build.log" 2>&1 ||
  { tail -40 "$root/build.log"; echo "build.sh FAILED: see $root/build.log"; exit 1; }

profiles=$root/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
mapfile -t flags < <(fuzz_flag_args)
objects=()
status=0
for target in "${fuzz_targets[@]}"; do
  name=fuzz-$target
  dirs=("$WORK/seeds/$target")
  [[ -d $corpora/$target ]] && dirs+=("$corpora/$target")
  mapfile -t -O "${#dirs[@]}" dirs < <(fuzz_suite_dirs "$suites" "$target")
  # One run over every input; the profile is written when the target exits.
  if LLVM_PROFILE_FILE="$profiles/$target.profraw" "$OUT/$name" "${flags[@]}" -runs=0 \
    "${dirs[@]}" >"$root/replay-$target.log" 2>&1 && [[ -s $profiles/$target.profraw ]]; then
    inputs=$(find "${dirs[@]}" -type f | wc -l)
    echo "$name: $inputs inputs from ${dirs[*]#$project/}"
  else
    status=1
    tail -20 "$root/replay-$target.log"
    echo "$name replay FAILED: see $root/replay-$target.log"
  fi
  objects+=("$OUT/$name")
done
((status == 0)) || exit 1

llvm-profdata merge -sparse "$profiles"/*.profraw -o "$root/merged.profdata"
# The first target is the command's own argument, the others follow -object.
others=("${objects[@]:1}")
report=(-instr-profile="$root/merged.profdata" "${objects[0]}" "${others[@]/#/-object=}"
  "$project/core" "$project/graphics")
# llvm-cov warns of "mismatched data" for the inline functions that some targets never call
# (their records carry no hash); they are counted as not reached, as they are.
quiet() { "$@" 2> >(grep -v 'functions have mismatched data' >&2); }
quiet llvm-cov report "${report[@]}" >"$root/report.txt"
rm -rf "$root/html"
quiet llvm-cov show -format=html -output-dir="$root/html" -show-branches=count \
  -show-line-counts-or-regions "${report[@]}"

# The report's columns: file, then regions, functions, lines and branches, each as a count,
# the missed ones and the share reached (the functions' share named "executed").
awk 'BEGIN { printf "%-32s %8s %10s\n", "file", "lines", "branches" }
     $1 ~ /^(core|graphics)\// || $1 == "TOTAL" { printf "%-32s %8s %10s\n", $1, $10, $13 }' \
  "$root/report.txt"
echo "report: $root/report.txt, html: $root/html/index.html"
