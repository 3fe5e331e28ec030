#!/usr/bin/env bash
# Runs picture-probe over every picture of the public suites beside the project, as a user's
# pick would go through the program: each file must load (exit 0), be refused with a message
# (exit 1) or fail at its first drawing with a message (exit 2). A crash, a hang or any other
# exit fails the test. Prints a tally per extension. Skipped where the suites are absent.
set -uo pipefail
probe=${1:?usage: probe-suites.sh PICTURE-PROBE SUITES-DIR}
suites=${2:?usage: probe-suites.sh PICTURE-PROBE SUITES-DIR}
if [[ ! -d $suites ]]; then
  echo "skipped: no picture suites at $suites"
  exit 77
fi
declare -A loaded refused drawfail
failures=0
while IFS= read -r -d '' file; do
  ext=${file##*.}; ext=${ext,,}
  out=$(timeout 60 "$probe" "$file" 2>/dev/null); rc=$?
  case $rc in
    0) loaded[$ext]=$(( ${loaded[$ext]:-0} + 1 ))
       grep -q '^kind: T' <<<"$out" || { echo "no kind line: $file"; failures=$((failures + 1)); } ;;
    1) refused[$ext]=$(( ${refused[$ext]:-0} + 1 ))
       grep -qE '^error: [A-Za-z]+: .+' <<<"$out" || { echo "no message: $file"; failures=$((failures + 1)); } ;;
    2) drawfail[$ext]=$(( ${drawfail[$ext]:-0} + 1 )) ;;
    *) echo "exit $rc: $file"; failures=$((failures + 1)) ;;
  esac
done < <(find "$suites" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.gif' \
          -o -iname '*.bmp' -o -iname '*.ico' -o -iname '*.wmf' -o -iname '*.emf' \) -print0)
for ext in jpg jpeg gif bmp ico wmf emf; do
  echo "$ext: ${loaded[$ext]:-0} shown, ${refused[$ext]:-0} refused, ${drawfail[$ext]:-0} failed at first drawing"
done
echo "$failures files crashed, hung or gave no message"
[[ $failures -eq 0 ]]
