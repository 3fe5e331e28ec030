# Helpers shared by the shell tests of the real program: check reporting, waiting, and an X
# server with a window manager of the test's own on a display number of its own. Everything
# started here is ended by `cleanup`, which the sourcing script runs on exit. Sourced, not run.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
# Reports a check by the status of the command before it: judge $? "passed text" "failed text".
judge() {
  if [ "$1" = 0 ]; then pass "$2"; else fail "$3"; fi
}
finish() {
  ((failures == 0)) && echo "PASS" || echo "$failures check(s) failed"
  ((failures == 0))
}

# Exits with 77 (skipped) when one of the named tools is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (see packages/test.txt)"
      exit 77
    fi
  done
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tries=$1
  shift
  while ((tries-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

work=$(mktemp -d)
started_pids=()
cleanup() {
  local i
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    kill "${started_pids[i]}" 2>/dev/null && wait "${started_pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

# An empty home and runtime folder: nothing of the user's is read or written.
private_home() {
  export HOME="$work/home"
  mkdir -p "$HOME"
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME QT_QPA_PLATFORM
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
}

# Starts Xvfb and exports DISPLAY; $1 is the screen's depth in bits (24 unless given). The
# server picks a free display number itself and tells it through -displayfd, so tests started
# at the same time never share one.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "1280x1024x${1:-24}" -nolisten tcp -dpi 96 \
    3>"$work/display-number" >"$work/xvfb.log" 2>&1 &
  started_pids+=("$!")
  if ! wait_for 100 grep -q '[0-9]' "$work/display-number"; then
    echo "FAIL: no Xvfb could start"
    cat "$work/xvfb.log"
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display-number")"
  wait_for 100 xdpyinfo || {
    echo "FAIL: Xvfb on $DISPLAY does not answer"
    exit 1
  }
}

# Starts openbox. Now and then its first connection to a server that has just answered
# xdpyinfo is refused and it ends at once; it is then started again.
start_openbox() {
  local attempt pid
  for attempt in 1 2 3; do
    openbox >"$work/openbox.log" 2>&1 &
    pid=$!
    if wait_for 300 sh -c "kill -0 $pid && wmctrl -m"; then
      started_pids+=("$pid")
      return 0
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  cat "$work/openbox.log" "$work/xvfb.log"
  echo "FAIL: openbox did not start on $DISPLAY"
  exit 1
}

# Waits up to $2 seconds (60) for a visible window whose name matches $1 and prints its id, or
# nothing. One search after another rather than xdotool's --sync: a search ends at the first X
# error, and a window that closes while the search walks the tree (the file dialog, as the
# error box comes up) raises one.
find_window() {
  local deadline=$((SECONDS + ${2:-60})) found
  while :; do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    if [ -n "$found" ] || ((SECONDS >= deadline)); then break; fi
    sleep 0.1
  done
  echo "$found"
}

# Closes window $1 through the window manager and checks that program $2 then ends with exit
# code 0; $3 names the program in the report.
close_and_expect_exit() {
  local window=$1 pid=$2 what=$3 status
  wmctrl -i -c "$window"
  if wait_for 100 sh -c "! kill -0 $pid"; then
    wait "$pid"
    status=$?
    [ "$status" = 0 ]
    judge $? "$what ended with exit code 0" "$what ended with exit code $status"
  else
    fail "$what did not end after the window manager's close"
  fi
}

# "r g b" of the pixel at x y of a screenshot.
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)] %[fx:int(255*p{'"$2,$3"'}.g)] %[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

# Opens the file dialog of main window $1 through its "BackGround Picture" item (the third item
# of rgp1, at 173, 2, 162 x 102) and prints the dialog's window id; prints nothing when no
# dialog shows.
open_picture_dialog() {
  local dialog
  xdotool mousemove --window "$1" 200 87 click 1
  dialog=$(find_window "^Open\$" 10)
  [ -n "$dialog" ] && sleep 0.5
  echo "$dialog"
}

# Types name $2 into the name box of file dialog $1 (the box has the focus) and presses Enter;
# fails when the dialog does not close.
enter_file_name() {
  local dialog=$1 closed
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$2"
  sleep 0.3
  xdotool key Return
  # A completion list may take the first Enter.
  closed="! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable"
  wait_for 30 sh -c "$closed" && return 0
  xdotool key Return
  wait_for 50 sh -c "$closed"
}

# A contrast in hundredths as "11.17:1".
ratio() { printf '%d.%02d:1' $(($1 / 100)) $(($1 % 100)); }

# The red scroll bar's thumb blinks while the bar holds the focus: takes screenshots, through the
# sourcing script's `shoot` and `mark_in` (the mark's line for a client rectangle of a shot), until
# one shows the thumb marked and one shows it plain, at most 40. Sets mark_on (mark_in's line of a
# marked shot, empty when none), mark_off ("hidden" once a plain shot was seen) and shot (the count).
shoot_until_thumb_blinks() {
  local count rest
  mark_on="" mark_off=""
  for ((shot = 0; shot < 40 && (${#mark_on} == 0 || ${#mark_off} == 0); shot++)); do
    shoot "red-bar-$shot"
    read -r count rest <<<"$(mark_in "red-bar-$shot" 234 132 174 14)"
    if ((count > 0)); then mark_on="$count $rest"; else mark_off=hidden; fi
  done
}
