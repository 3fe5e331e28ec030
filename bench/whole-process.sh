#!/bin/bash
# The whole-process figures, each beside its floor in the same rounds, under a private Xvfb:
#   startup  the real program until its window is mapped and painted / a bare Qt window
#            (and, for reference, the bare window with one QLabel and the content floor: stock
#            widgets with the main window's texts and fonts)
#   ir       instructions to the first paint under callgrind, one round, where valgrind is
#            installed: the real program, the same program linked with lazy binding, the
#            content floor and the bare window (a count that does not depend on the machine's
#            load)
#   rss      peak memory after loading and drawing the 24 MP JPEG / the bare window
#   cpu      CPU time of SECONDS of a 50 fps GIF in the preview box / QMovie in a QLabel, the
#            box drawing at 32 and at 8 bits per pixel
# One "name value" line per measurement is appended to OUT-FILE.
#
#   whole-process.sh BUILD-DIR ROUNDS SECONDS OUT-FILE [ANIMATION-ROUNDS]
#
# 3 x ROUNDS rounds of start-up, ROUNDS of memory, ANIMATION-ROUNDS (default ROUNDS) of the
# animation. A round where any of its programs fails is left out whole, so each figure stays
# paired with the floor of its own round.
set -u

build=$(realpath "${1:?usage: whole-process.sh BUILD-DIR ROUNDS SECONDS OUT-FILE}")
rounds=${2:?}
seconds=${3:?}
out=${4:?}
animation_rounds=${5:-$rounds}
bench="$build/bench"
program="$build/app/hexcolor"

for tool in Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "whole-process: $tool is missing (packages/bench.txt)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for number in $(seq 150 199); do
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -dpi 96 >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$number"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break 2; sleep 0.1; done
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "whole-process: no Xvfb could start"; cat "$work/xvfb.log"; exit 1; }

# Nothing of the user's settings is read: an empty home and runtime folder.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fixtures=$("$bench/bench-fixtures") || exit 1
jpeg=$(awk '$1 == "jpeg" { print $2 }' <<<"$fixtures")
animation=$(awk '$1 == "animation" { print $2 }' <<<"$fixtures")

# Notes "PREFIX_KEY VALUE" for each "KEY VALUE" line the command prints, for the current round.
record() {
  local prefix=$1
  shift
  local lines
  if ! lines=$("$@" 2>"$work/err"); then
    echo "whole-process: $* failed: $(cat "$work/err")" >&2
    round_failed=1
    return 1
  fi
  awk -v p="$prefix" 'NF == 2 { print p "_" $1, $2 }' <<<"$lines" >>"$work/round"
}
begin_round() {
  : >"$work/round"
  round_failed=0
}
end_round() {
  [ "$round_failed" = 0 ] && cat "$work/round" >>"$out"
  return 0
}

# One unmeasured start of each, so the font and shader caches are warm for every round.
"$bench/bench-startup-watch" "$program" >/dev/null 2>&1
"$bench/bench-startup-watch" "$bench/bench-bare-window" >/dev/null 2>&1
"$bench/bench-startup-watch" "$bench/bench-bare-window" --content >/dev/null 2>&1

# Start-up is short and the noisiest figure, so it gets three times the rounds.
for round in $(seq $((3 * rounds))); do
  echo "  round $round of $((3 * rounds)): start-up" >&2
  begin_round
  record startup_program "$bench/bench-startup-watch" "$program"
  record startup_bare "$bench/bench-startup-watch" "$bench/bench-bare-window"
  record startup_label "$bench/bench-startup-watch" "$bench/bench-bare-window" --label
  record startup_content "$bench/bench-startup-watch" "$bench/bench-bare-window" --content
  end_round
done

# Instructions of a program to its first paint: the watcher ends it (SIGTERM) once the paint
# arrives and callgrind writes its count. A process the program forks without exec writes a
# file of its own, holding the count up to the fork; the program's own file has the most.
instructions() {
  local name=$1
  shift
  mkdir -p "$work/callgrind"
  "$bench/bench-startup-watch" --timeout 300 valgrind --tool=callgrind \
    --callgrind-out-file="$work/callgrind/$name.%p" "$@" >/dev/null 2>"$work/err" || return 1
  local count
  count=$(cat "$work/callgrind/$name".* | awk '$1 == "totals:" && $2 > max { max = $2 } END { print max }')
  rm -f "$work/callgrind/$name".*
  [ -n "$count" ] && echo "ir_$name $count" >>"$work/round"
}
if command -v valgrind >/dev/null 2>&1; then
  echo "  instructions to the first paint (callgrind, one round)" >&2
  begin_round
  instructions program "$program" || round_failed=1
  instructions lazy "$bench/lazy-binding/hexcolor" || round_failed=1
  instructions content "$bench/bench-bare-window" --content || round_failed=1
  instructions bare "$bench/bench-bare-window" || round_failed=1
  end_round
fi
for round in $(seq "$rounds"); do
  echo "  round $round of $rounds: memory" >&2
  begin_round
  record rss_picture "$bench/bench-picture-window" "$jpeg" --exit-after-paint
  record rss_bare "$bench/bench-bare-window" --exit-after-paint
  end_round
done
for round in $(seq "$animation_rounds"); do
  echo "  round $round of $animation_rounds: animation, ${seconds} s each" >&2
  begin_round
  record cpu_form "$bench/bench-animation" form "$animation" "$seconds"
  record cpu_form8 "$bench/bench-animation" form "$animation" "$seconds" --depth 8
  record cpu_movie "$bench/bench-animation" movie "$animation" "$seconds"
  end_round
done
exit 0
