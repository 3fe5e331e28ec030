#!/bin/bash
# The real program at a device pixel ratio of 2 (QT_SCALE_FACTOR=2) under its own Xvfb and
# openbox: the window's client area is 830 x 476 device pixels, the bitmap glyphs are enlarged
# by repeating pixels (no blended colours), and one press of the move-text window's up button
# moves the word by one logical pixel, two device pixels. The focus marks of the red scroll bar
# and the Exit button show at that ratio and stand out 3 to 1.
#
#   hidpi.sh PROGRAM [SCREENSHOT-FOLDER]
#
# Exit 0 when every check passes, 1 on a failed check, 77 when a needed tool is missing.
set -u
program=$(realpath "${1:?usage: hidpi.sh PROGRAM [SCREENSHOT-FOLDER]}")
shots=${2:-}
resources=$(realpath "$(dirname "$0")/../../resources")
mark_tool=$(realpath "$(dirname "$0")/../x11/focus-mark.py")
source "$(dirname "$0")/../lib.sh"
need_tools Xvfb openbox xdotool wmctrl xwininfo xdpyinfo import convert python3

shoot() {
  import -window root "$work/$1.png" || return 1
  if [ -n "$shots" ]; then mkdir -p "$shots" && cp "$work/$1.png" "$shots/$1.png"; fi
}

# Client position and size of a window: "x y width height".
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}

# Checks a rectangle of a screenshot for a glyph drawn with pixel repetition at factor 2: the
# caller compares the count of the glyph's own colours with four times the drawing's. From
# the first row and column where the glyph's own colours appear, the picture is cut into 2 x 2
# blocks; every block that holds one of those colours must be of one colour throughout, which
# blending at the glyph's edges or any smoothing breaks. Prints the number of glyph pixels and
# the number of mixed blocks.
crisp_glyph() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 colours=$6
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- | python3 -c '
import re, sys
colours = {tuple(int(v) for v in c.split(",")) for c in sys.argv[1].split(";")}
pixels = {}
for line in sys.stdin:
    m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
    if m:
        x, y, r, g, b = map(int, m.groups())
        pixels[x, y] = (r, g, b)
glyph = [point for point, colour in pixels.items() if colour in colours]
if not glyph:
    print(0, 0)
    sys.exit()
left = min(x for x, _ in glyph)
top = min(y for _, y in glyph)
right = max(x for x, _ in glyph)
bottom = max(y for _, y in glyph)
mixed = 0
for by in range(top, bottom + 1, 2):
    for bx in range(left, right + 1, 2):
        block = [pixels.get((bx + dx, by + dy)) for dy in (0, 1) for dx in (0, 1)]
        if any(colour in colours for colour in block) and len(set(block)) > 1:
            mixed += 1
print(len(glyph), mixed)
' "$colours"
}

# The top row of the word: the first row of the panel's inside with a pixel darker than 64.
word_top() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- |
    awk -F'[,:() ]+' 'NR > 1 && $4 < 64 && $5 < 64 && $6 < 64 { if (top == "" || $2 < top) top = $2 }
      END { print top }'
}

private_home
start_xvfb
start_openbox
xdotool mousemove 1270 1010

mkdir -p "$work/pictures"
cd "$work/pictures" || exit 1
QT_SCALE_FACTOR=2 "$program" >"$work/program.log" 2>&1 &
app_pid=$!
started_pids+=("$app_pid")
window=$(find_window "Velmaris")
[ -n "$window" ] || { cat "$work/program.log"; echo "FAIL: the main window did not map"; exit 1; }
pass "window mapped at QT_SCALE_FACTOR=2"
sleep 0.7
read -r cx cy cw ch <<<"$(client_geometry "$window")"
[ "$cw" = 830 ] && [ "$ch" = 476 ]
judge $? "client area 830 x 476 device pixels" "client area is $cw x $ch, not 830 x 476"

shoot main || { echo "FAIL: no screenshot"; exit 1; }
# The Exit glyph on BitBtn1 (339, 8, 71 x 58): aqua, teal and yellow are its own colours.
exit_colours="0,255,255;0,128,128;255,255,0"
read -r drawn _ <<<"$(crisp_glyph "$resources/exit.bmp" 0 0 32 32 "$exit_colours")"
read -r count mixed <<<"$(crisp_glyph "$work/main.png" $((cx + 678)) $((cy + 16)) 142 116 \
  "$exit_colours")"
((drawn > 0 && count == 4 * drawn && mixed == 0))
judge $? "the Exit glyph enlarged by pixel repetition ($count glyph pixels)" \
  "the Exit glyph is not crisp: $count glyph pixels (4 x $drawn expected), $mixed mixed blocks"
# The word "TEXT" in the panel's inside (Panel1 at 1, 2; its edge 2 and bevel 1 wide).
panel_x=$((cx + 2 * 4)) panel_y=$((cy + 2 * 5)) panel_w=$((2 * 164)) panel_h=$((2 * 134))
top_before=$(word_top "$work/main.png" $panel_x $panel_y $panel_w $panel_h)
[ -n "$top_before" ]
judge $? "the word drawn, its top at device row $top_before of the panel" "no word in the panel"

# The focus marks, against the window as it first showed: the red bar's thumb (234, 132,
# 174 x 14) blinks, the Exit button (339, 8, 71 x 58) shows its dotted rectangle.
mark_in() {
  "$mark_tool" "$work/$1.png" "$work/main.png" $((cx + 2 * $2)) $((cy + 2 * $3)) $((2 * $4)) \
    $((2 * $5)) ${6:-}
}
xdotool windowactivate --sync "$window" key Tab
shoot_until_thumb_blinks
seen="${mark_on:+shown}"
seen="mark ${seen:-never shown}, ${mark_off:-never hidden}"
read -r count mark_x mark_y mark_w mark_h ink around contrast <<<"${mark_on:-0 0 0 0 0 0 0 0}"
[ -n "$mark_on" ] && [ -n "$mark_off" ] && ((contrast >= 300))
judge $? "the red bar's thumb blinks: $count pixels at $((mark_x - cx)),$((mark_y - cy)) ${mark_w}x$mark_h, #$ink on #$around, $(ratio "$contrast")" \
  "the red bar's thumb: $seen, $(ratio "$contrast") ($shot screenshots)"
xdotool key Tab Tab Tab
sleep 0.5
shoot exit-focus
read -r count mark_x mark_y mark_w mark_h ink around contrast <<<"$(mark_in exit-focus 339 8 71 58 2)"
[ "$((mark_x - cx)),$((mark_y - cy)) ${mark_w}x$mark_h" = "686,24 126x100" ] && ((contrast >= 300))
judge $? "the Exit button's focus rectangle: $count pixels at 686,24 126x100, #$ink on #$around, $(ratio "$contrast")" \
  "the Exit button's focus mark: $count pixels at $((mark_x - cx)),$((mark_y - cy)) ${mark_w}x$mark_h, #$ink on #$around, $(ratio "$contrast")"

# "Move Text" (338, 72, 73 x 25) opens the move-text window.
xdotool mousemove $((cx + 2 * 374)) $((cy + 2 * 84)) click 1
dialog=$(find_window "^Move Text\$" 15)
if [ -n "$dialog" ]; then
  pass "the move-text window mapped"
  sleep 0.7
  read -r dx dy dw dh <<<"$(client_geometry "$dialog")"
  [ "$dw" = 270 ] && [ "$dh" = 298 ]
  judge $? "the move-text window's client area 270 x 298 device pixels" \
    "the move-text window's client area is $dw x $dh"
  shoot dialog
  # The down arrow on BitBtn4 (44, 101, 45 x 45): yellow, amber and orange. (The up button
  # has the focus, and its focus rectangle crosses its glyph.)
  arrow_colours="255,255,0;255,213,0;255,170,0"
  read -r drawn _ <<<"$(crisp_glyph "$resources/arrow-down.bmp" 0 0 30 40 "$arrow_colours")"
  read -r count mixed <<<"$(crisp_glyph "$work/dialog.png" $((dx + 88)) $((dy + 202)) 90 90 \
    "$arrow_colours")"
  ((drawn > 0 && count == 4 * drawn && mixed == 0))
  judge $? "the down arrow enlarged by pixel repetition ($count glyph pixels)" \
    "the down arrow is not crisp: $count glyph pixels (4 x $drawn expected), $mixed mixed blocks"
  xdotool mousemove $((dx + 2 * 66)) $((dy + 2 * 27)) click 1
  sleep 0.7
  xdotool mousemove 1270 1010
  sleep 0.3
  shoot moved
  top_after=$(word_top "$work/moved.png" $panel_x $panel_y $panel_w $panel_h)
  [ -n "$top_after" ] && [ $((top_before - top_after)) = 2 ]
  judge $? "one press moves the word one logical pixel (2 device pixels)" \
    "the word's top went from $top_before to ${top_after:-nothing}"
  wmctrl -F -c "Move Text"
  wait_for 50 sh -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable"
  judge $? "the move-text window closes" "the move-text window stayed open"
else
  fail "the move-text window did not map"
fi

close_and_expect_exit "$window" "$app_pid" "the program"
[ -s "$work/program.log" ] && { echo "--- program output"; cat "$work/program.log"; }
finish
