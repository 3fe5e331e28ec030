#!/bin/bash
# The real program on a real X server: starts its own Xvfb and openbox, runs hexcolor, checks
# the window's client size and a few pixels of a screenshot, loads a JPEG through the file
# dialog, sees a bad file's error box, closes the window through the window manager and
# checks the exit code. On the way it tabs onto the red scroll bar and the Exit button and
# measures their focus marks in screenshots. Everything it starts is ended on the way out. Screenshots are kept in
# SCREENSHOT-FOLDER when one is given.
#
#   real-program.sh PROGRAM [SCREENSHOT-FOLDER]
#
# Exit 0 when every check passes, 1 on a failed check, 77 when a needed tool is missing.
set -u

program=${1:?usage: real-program.sh PROGRAM [SCREENSHOT-FOLDER]}
shots=${2:-}
program=$(realpath "$program")
mark_tool=$(realpath "$(dirname "$0")/focus-mark.py")
[ -x "$program" ] || { echo "FAIL: $program is not a program"; exit 1; }

source "$(dirname "$0")/../lib.sh"
need_tools Xvfb openbox xdotool wmctrl xwininfo xprop xdpyinfo import convert python3
app_pid=""

die() {
  echo "FAIL: $*"
  save_shot final
  [ -s "$work/program.log" ] && cat "$work/program.log"
  exit 1
}

# A screenshot of the whole screen, kept in the screenshot folder when one is given.
shoot() {
  import -window root "$work/$1.png" || die "no screenshot"
  [ -n "$shots" ] && mkdir -p "$shots" && cp "$work/$1.png" "$shots/$1.png"
  return 0
}
save_shot() {
  [ -n "${DISPLAY:-}" ] && import -window root "$work/$1.png" 2>/dev/null &&
    [ -n "$shots" ] && mkdir -p "$shots" && cp "$work/$1.png" "$shots/$1.png"
}

# Checks that the pixel at client x y is within `tolerance` of r g b.
expect_pixel() {
  local shot=$1 x=$2 y=$3 r=$4 g=$5 b=$6 tolerance=$7 what=$8
  local got
  got=$(pixel "$shot" $((client_x + x)) $((client_y + y)))
  read -r gr gg gb <<<"$got"
  if (( (gr - r) * (gr - r) <= tolerance * tolerance &&
        (gg - g) * (gg - g) <= tolerance * tolerance &&
        (gb - b) * (gb - b) <= tolerance * tolerance )); then
    pass "$what: ($got) at $x,$y"
  else
    fail "$what: expected ($r $g $b) at client $x,$y, found ($got)"
  fi
}

# Counts the pixels of a client rectangle darker than 64 in every channel.
dark_pixels() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5
  convert "$shot" -crop "${w}x${h}+$((client_x + x))+$((client_y + y))" +repage \
    -colorspace RGB -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 && $3 < 64 && $4 < 64 && $5 < 64 { n++ } END { print n + 0 }'
}

# --- the X server and the window manager --------------------------------------------------------
start_xvfb
echo "display $DISPLAY"
# The program and the window manager see an empty home: nothing of the user's is read or written.
private_home
# No session bus: without one, libdbus (dbus-x11) would start one for Qt's accessibility bridge
# and leave its address under HOME. A desktop has a bus already; here it points at nothing.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
start_openbox

# The pointer away from the window, so no tooltip covers what the screenshots look at.
xdotool mousemove 1000 750

# --- start-up ------------------------------------------------------------------------------------
mkdir -p "$work/pictures"
cd "$work/pictures" || exit 1
"$program" >"$work/program.log" 2>&1 &
app_pid=$!
started_pids+=("$app_pid")

window=$(find_window "Velmaris")
[ -n "$window" ] || die "the main window did not map"
pass "window $window mapped"
sleep 0.5  # let the window manager finish placing and the window paint

geometry=$(xwininfo -id "$window")
width=$(awk '/^ *Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/^ *Height:/ { print $2 }' <<<"$geometry")
client_x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$geometry")
client_y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$geometry")
if [ "$width" = 415 ] && [ "$height" = 238 ]; then
  pass "client area 415 x 238"
else
  fail "client area is $width x $height, not 415 x 238"
fi

# Openbox honours the position the program asks for: the outer frame at 131, 134.
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
IFS=, read -r frame_left _ frame_top _ <<<"$extents"
[ "$((client_x - frame_left)),$((client_y - frame_top))" = "131,134" ]
judge $? "outer frame at 131, 134" \
  "outer frame at $((client_x - frame_left)), $((client_y - frame_top)) (extents $extents)"

caption=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$caption" = "Velmaris ( Corvash )" ]
judge $? "caption \"$caption\"" "caption is \"$caption\""
title=$(basename "$program" | cut -d. -f1)
title="${title:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${title:1}")"
wm_class=$(xprop -id "$window" WM_CLASS)
grep -q "\"$title\"\$" <<<"$wm_class"
judge $? "WM_CLASS class $title" "WM_CLASS is $wm_class, class $title expected"

xprop -id "$window" _NET_WM_ICON | grep -q "Icon (32 x 32)"
judge $? "the 32 x 32 application icon on the window" "no 32 x 32 icon on the window"

shoot start
# Label6's purple box, left of its first letter (its caption starts with a blank).
expect_pixel "$work/start.png" 12 221 128 0 128 0 "Label6's purple box"
# Panel1: background colour inside, the sunken edge darker at its top-left.
face=$(pixel "$work/start.png" $((client_x + 100)) $((client_y + 20)))
read -r face_r face_g face_b <<<"$face"
expect_pixel "$work/start.png" 100 20 "$face_r" "$face_g" "$face_b" 0 "Panel1's inside"
expect_pixel "$work/start.png" 170 165 "$face_r" "$face_g" "$face_b" 0 "the window beside Panel1"
edge=$(pixel "$work/start.png" "$((client_x + 1))" "$((client_y + 60))")
read -r edge_r _ _ <<<"$edge"
((edge_r < face_r))
judge $? "Panel1's sunken edge ($edge)" "no sunken edge at 1,60 ($edge)"
(($(dark_pixels "$work/start.png" 47 52 72 32) > 50))
judge $? "the word TEXT drawn" "no dark letters of TEXT in the panel"

# --- the keyboard focus marks ---------------------------------------------------------------------
# focus-mark.py's line for a client rectangle of a screenshot against the start: the mark's
# pixels, their box, ink, surround and contrast. $1 the shot, $2-$5 the rectangle, $6 OUTLINE.
mark_in() {
  "$mark_tool" "$work/$1.png" "$work/start.png" $((client_x + $2)) $((client_y + $3)) "$4" "$5" \
    ${6:-}
}
xdotool windowactivate --sync "$window" key Tab  # from "TEXT" to the red scroll bar
shoot_until_thumb_blinks
seen="${mark_on:+shown}"
seen="mark ${seen:-never shown}, ${mark_off:-never hidden}"
read -r count mark_x mark_y mark_w mark_h ink around contrast <<<"${mark_on:-0 0 0 0 0 0 0 0}"
[ -n "$mark_on" ] && [ -n "$mark_off" ]
judge $? "the red bar's thumb blinks with the focus ($shot screenshots)" \
  "the red bar's thumb: $seen ($shot screenshots)"
((contrast >= 300))
judge $? "its mark: $count pixels at $((mark_x - client_x)),$((mark_y - client_y)) ${mark_w}x$mark_h, #$ink on #$around, $(ratio "$contrast")" \
  "its mark stands out $(ratio "$contrast") (#$ink on #$around)"
xdotool key Tab Tab Tab  # sbg, sbb, then BitBtn1 (339, 8, 71 x 58)
sleep 0.5
shoot exit-focus
read -r count mark_x mark_y mark_w mark_h ink around contrast <<<"$(mark_in exit-focus 339 8 71 58 1)"
[ "$((mark_x - client_x)),$((mark_y - client_y)) ${mark_w}x$mark_h" = "343,12 63x50" ] &&
  ((contrast >= 300))
judge $? "the Exit button's focus rectangle: $count pixels at 343,12 63x50, #$ink on #$around, $(ratio "$contrast")" \
  "the Exit button's focus mark: $count pixels at $((mark_x - client_x)),$((mark_y - client_y)) ${mark_w}x$mark_h, #$ink on #$around, $(ratio "$contrast")"

# --- a JPEG through the file dialog ---------------------------------------------------------------
# 400 x 300: orange, with a blue 20 x 20 mark at the top-left corner and green beyond the
# 164 x 134 a box shows at natural size.
convert -size 400x300 xc:'rgb(255,160,0)' \
  -fill 'rgb(0,160,0)' -draw 'rectangle 164,0 399,299' -draw 'rectangle 0,134 399,299' \
  -fill 'rgb(0,0,255)' -draw 'rectangle 0,0 19,19' -quality 95 "$work/pictures/photo.jpg" ||
  die "convert could not make the JPEG"
echo "not a picture" >"$work/pictures/bad.jpg"
: >"$work/pictures/empty.jpg"

choose_picture() {
  dialog=$(open_picture_dialog "$window")
  [ -n "$dialog" ] || die "no file dialog after choosing BackGround Picture"
}
type_name() {
  enter_file_name "$dialog" "$1" || die "the file dialog did not close"
}

choose_picture
shoot dialog
type_name "photo.jpg"
sleep 0.7
shoot photo
expect_pixel "$work/photo.png" 9 10 0 0 255 24 "the JPEG's top-left mark"
expect_pixel "$work/photo.png" 40 30 255 160 0 24 "the JPEG at the box's left"
expect_pixel "$work/photo.png" 164 20 255 160 0 24 "the JPEG at the box's right (its column 160)"
expect_pixel "$work/photo.png" 20 136 255 160 0 24 "the JPEG at the box's bottom (its row 131)"
(($(dark_pixels "$work/photo.png" 47 52 72 32) > 50))
judge $? "the word TEXT over the picture" "no dark letters of TEXT over the picture"

# "Picture stretched" (176, 109) scales the whole picture into the box: its green part shows at
# the bottom-right; switched off, the cut view comes back.
xdotool mousemove --window "$window" 182 115 click 1 mousemove 1000 750
sleep 0.7
shoot stretched
expect_pixel "$work/stretched.png" 160 130 0 160 0 24 "the stretched JPEG's bottom-right"
expect_pixel "$work/stretched.png" 5 6 0 0 255 24 "the stretched JPEG's top-left mark"
xdotool mousemove --window "$window" 182 115 click 1 mousemove 1000 750
sleep 0.7
shoot unstretched
expect_pixel "$work/unstretched.png" 160 130 255 160 0 24 "the cut view again"

# --- a bad file: the default error report -------------------------------------------------------
# Waits for the error box, captioned with the title, and dismisses it. $1 names the case.
dismiss_report() {
  report=$(find_window "^$title\$" 10)
  if [ -z "$report" ]; then
    fail "no error box for $1"
    return 1
  fi
  pass "error box \"$title\" for $1"
  sleep 0.5
  shoot "error-$1"
  xdotool windowactivate --sync "$report" key Return 2>/dev/null || xdotool key Return
  wait_for 50 sh -c "! xwininfo -id $report 2>/dev/null | grep -q IsViewable" ||
    fail "the error box for $1 did not close"
}

choose_picture
type_name "$work/pictures/bad.jpg"
dismiss_report bad.jpg
kill -0 "$app_pid" 2>/dev/null || die "the program ended after the error"
pass "the program goes on after the error"

# An empty JPEG loads; its first drawing fails, and that is reported once, not at every repaint.
xdotool mousemove --window "$window" 200 33 click 1  # "TEXT" again, so the picture item clicks
sleep 0.3
choose_picture
type_name "$work/pictures/empty.jpg"
dismiss_report empty.jpg
xdotool mousemove --window "$window" 182 115 click 1 mousemove 1000 750  # repaints the box
sleep 1
again=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
[ -z "$again" ]
judge $? "the first-draw error shown once" "the first-draw error shown again"
[ -n "$again" ] && xdotool windowactivate --sync "$again" key Return 2>/dev/null
shoot empty
expect_pixel "$work/empty.png" 100 20 "$face_r" "$face_g" "$face_b" 0 "only the background after it"

# --- a metafile whose fill reads the pixels beneath it ---------------------------------------
# A placeable WMF of 96 x 96 pixels that fills itself with a brush of (102, 153, 51) by
# exclusive or (R2_XORPEN): the box, stretched since the last case, shows the panel's colour
# and the brush mixed bit by bit, as the system's player draws it on the panel.
wmf_words() {
  local w
  for w in "$@"; do printf "$(printf '\\x%02x\\x%02x' $((w & 255)) $((w >> 8)))"; done
}
wmf_words 0xCDD7 0x9AC6 0 0 0 1000 1000 1000 0 0 0 1 9 0x0300 46 0 2 8 0 0 \
  4 0 0x0104 7 7 0 0x02FC 0 0x9966 0x0033 0 4 0 0x012D 0 8 0 0x02FA 5 0 0 0 0 \
  4 0 0x012D 1 7 0 0x041B 1000 1000 0 0 3 0 0 >"$work/pictures/xor.wmf"
xdotool mousemove --window "$window" 200 33 click 1  # "TEXT" again, so the picture item clicks
sleep 0.3
choose_picture
type_name "$work/pictures/xor.wmf"
sleep 0.7
shoot xor
expect_pixel "$work/xor.png" 100 20 $((face_r ^ 102)) $((face_g ^ 153)) $((face_b ^ 51)) 0 \
  "the metafile's exclusive-or fill over the panel's colour"
expect_pixel "$work/xor.png" 20 125 $((face_r ^ 102)) $((face_g ^ 153)) $((face_b ^ 51)) 0 \
  "the exclusive-or fill at the box's bottom-left"

# --- the move-text window ---------------------------------------------------------------------
# The top row of the word's dark letters inside the panel's client area (3, 4, 166 x 136).
word_top() {
  convert "$1" -crop "166x136+$((client_x + 3))+$((client_y + 4))" +repage \
    -colorspace RGB -depth 8 txt:- |
    awk -F'[(),: ]+' 'NR > 1 && $4 < 64 && $5 < 64 && $6 < 64 { if (min == "" || $2 < min) min = $2 }
                      END { print min }'
}
shoot before-move
before=$(word_top "$work/before-move.png")
xdotool mousemove --window "$window" 374 84 click 1  # "Move Text" (338, 72, 73 x 25)
movetext=$(find_window "^Move Text\$" 10)
[ -n "$movetext" ]
judge $? "Move Text opens its window" "no Move Text window"
if [ -n "$movetext" ]; then
  sleep 0.5
  xdotool mousemove --window "$movetext" 66 27 click 1 mousemove 1000 750  # up (44, 5, 45 x 45)
  sleep 0.5
  shoot after-move
  after=$(word_top "$work/after-move.png")
  [ -n "$before" ] && [ "$after" = $((before - 1)) ]
  judge $? "the up button moved the word one pixel up (row $before to $after)" \
    "the word's top row went from '$before' to '$after'"
  wmctrl -i -c "$movetext"
  wait_for 50 sh -c "! xdotool search --onlyvisible --name '^Move Text\$' >/dev/null"
  judge $? "closing hides the move-text window" "the move-text window stayed"
  kill -0 "$app_pid" 2>/dev/null
  judge $? "the program goes on after the move-text window closes" "the program ended"
fi

# --- closing through the window manager --------------------------------------------------------
close_and_expect_exit "$window" "$app_pid" "the program"

if [ -s "$work/program.log" ]; then
  echo "--- program output"
  cat "$work/program.log"
fi
leftovers=$(cd "$HOME" && find . -mindepth 1 -not -path './.cache/openbox*' -not -path './.cache' \
  -not -path './.config' -not -path './.config/openbox*' | head)
[ -z "$leftovers" ]
judge $? "nothing written under HOME" "files under HOME: $leftovers"

finish
