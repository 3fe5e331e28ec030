#!/usr/bin/python3
"""The keyboard of the real program's controls, pressed through XTEST and read over AT-SPI.

Starts Xvfb with openbox, a D-Bus session bus and the program, then presses keys with xdotool
(XTEST) as a user does and reads what they did through AT-SPI: each scroll bar's value after
the arrow, page, Home and End keys (and the colour code its change rebuilds), the edits'
editing keys, Space and Enter on the buttons, Space on the check box and the arrows on the
radio items.

  keys.py PROGRAM

Exit 0 when every check passes, 1 on a failed check, 77 when a needed tool is missing.
"""

import subprocess
import sys

import atspi
from atspi import check, find, wait_until

BARS = ["Red", "Green", "Blue"]
# A key pressed on a scroll bar at 100, and where the platform's scroll bar then stands:
# SmallChange 1, LargeChange 10, Min 0, Max 255.
FROM_100 = [("Right", 101), ("Left", 99), ("Down", 101), ("Up", 99),
            ("Next", 110), ("Prior", 90), ("Home", 0), ("End", 255)]
# Keys that cannot move a bar standing at one of its ends, each followed by a key that does,
# so that the first key is known to have been handled before the value is read.
AT_THE_ENDS = [(0, key, "Right", 1) for key in ("Left", "Up", "Prior", "Home")] + \
              [(255, key, "Left", 254) for key in ("Right", "Down", "Next", "End")]


class Keyboard:
    """xdotool on the session's display; every key goes to the window that has the focus."""

    def __init__(self, session):
        self.env = session.env

    def press(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "30", *keys], env=self.env, check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], env=self.env, check=True)

    def activate(self, name):
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                env=self.env, capture_output=True, text=True).stdout.split()
        if window:
            subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], env=self.env)


def value_of(node):
    return int(node.queryValue().currentValue)


def set_value(node, value):
    node.queryValue().currentValue = value
    return wait_until(lambda: value_of(node) == value, 5)


def focused(pyatspi, node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def text_of(node):
    return node.queryText().getText(0, -1)


def code_of(bars):
    return "#" + "".join(f"{value_of(bar):02X}" for bar in bars)


def check_scroll_bars(pyatspi, keys, frame):
    bars = [find(frame, "scroll bar", name) for name in BARS]
    code = find(frame, "text", "Text colour code")
    if not check(all(bars) and code, "the three scroll bars and the text code",
                 "a scroll bar or the text code is missing"):
        return
    # From "TEXT", where the window first puts the focus, Tab walks the three bars.
    for bar, name in zip(bars, BARS):
        keys.press("Tab")
        if not check(wait_until(lambda: focused(pyatspi, bar), 5), f"Tab focuses \"{name}\"",
                     f"Tab did not focus \"{name}\""):
            return
        for other in bars:
            set_value(other, 0)
        for key, expected in FROM_100:
            set_value(bar, 100)
            keys.press(key)
            moved = wait_until(lambda: value_of(bar) == expected, 5)
            check(moved, f"{name}: {key} from 100 gives {expected}",
                  f"{name}: {key} from 100 gives {value_of(bar)}, not {expected}")
            # The change ran the bar's handler: the text code shows the three channels.
            check(text_of(code) == code_of(bars),
                  f"{name}: the text code follows ({text_of(code)})",
                  f"{name}: the text code is {text_of(code)} with the bars at {code_of(bars)}")
        for start, key, probe, expected in AT_THE_ENDS:
            set_value(bar, start)
            keys.press(key, probe)
            moved = wait_until(lambda: value_of(bar) == expected, 5)
            check(moved, f"{name}: {key} at {start} stays, then {probe} gives {expected}",
                  f"{name}: {key} at {start}, then {probe}: {value_of(bar)}, not {expected}")


def selection_of(node):
    text = node.queryText()
    return text.getSelection(0) if text.getNSelections() > 0 else (text.caretOffset,) * 2


def check_edit(pyatspi, keys, frame):
    """The single-line edit's keys, on "Colour code to apply" (it holds "FF0080")."""
    edit = find(frame, "text", "Colour code to apply")
    keys.press(*["Tab"] * 6)  # from Blue: Exit, the two codes, the two buttons, then this edit
    if not check(wait_until(lambda: focused(pyatspi, edit), 5), "Tab focuses the typed code",
                 "Tab did not focus the typed code"):
        return
    # Each step: keys, then the selection (start, end) and the text they leave.
    steps = [(["Home", "shift+End"], (0, 6), "FF0080"),
             (["End", "shift+Left", "shift+Left"], (4, 6), "FF0080"),
             (["ctrl+c", "Home", "ctrl+v"], (2, 2), "80FF0080"),
             (["ctrl+z"], None, "FF0080"),
             (["ctrl+a"], (0, 6), "FF0080"),
             (["Right", "shift+Home"], (0, 6), "FF0080")]
    for pressed, selection, text in steps:
        keys.press(*pressed)
        done = wait_until(lambda: text_of(edit) == text and
                          (selection is None or tuple(selection_of(edit)) == selection), 5)
        check(done, f"{' '.join(pressed)}: \"{text}\", selection {selection}",
              f"{' '.join(pressed)}: \"{text_of(edit)}\", selection {selection_of(edit)}, "
              f"not \"{text}\", {selection}")


def check_buttons_and_box(pyatspi, keys, frame):
    """Enter and Space on the apply button, Space on the check box."""
    typed = find(frame, "text", "Colour code to apply")
    code = find(frame, "text", "Text colour code")
    keys.press("shift+Tab")  # back to "設定顏色>>"
    apply = find(frame, "push button", "Set colour")
    check(wait_until(lambda: focused(pyatspi, apply), 5), "Shift+Tab focuses the apply button",
          "Shift+Tab did not focus the apply button")
    for key, typed_code, expected in [("Return", "00ff00", "#00FF00"),
                                      ("space", "0000ff", "#0000FF")]:
        typed.queryEditableText().setTextContents(typed_code)
        keys.press(key)
        applied = wait_until(lambda: text_of(code) == expected, 5)
        check(applied and text_of(typed) == typed_code.upper(),
              f"{key} on the apply button applies {typed_code}: {text_of(code)}",
              f"{key} on the apply button: the code reads {text_of(code)}, "
              f"the typed code {text_of(typed)}")
    box = find(frame, "check box", "Picture stretched")
    keys.press("Tab", "Tab")
    check(wait_until(lambda: focused(pyatspi, box), 5), "Tab focuses the check box",
          "Tab did not focus the check box")
    for expected in (True, False):
        keys.press("space")
        toggled = wait_until(lambda: box.getState().contains(pyatspi.STATE_CHECKED) == expected, 5)
        check(toggled, f"Space on the check box: checked {expected}",
              f"Space on the check box left it checked {not expected}")


def check_radio_items(pyatspi, keys, frame):
    """Arrows on the items move the focus among them and check the item they reach."""
    keys.press("Tab", "Tab", "Tab")  # "Move Text", "Reset Text", then "TEXT"
    items = {name: find(frame, "radio button", name) for name in ("TEXT", "BackGround Color")}
    for key, name in [(None, "TEXT"), ("Down", "BackGround Color"), ("Up", "TEXT")]:
        if key:
            keys.press(key)
        item = items[name]
        reached = wait_until(lambda: focused(pyatspi, item) and
                             item.getState().contains(pyatspi.STATE_CHECKED), 5)
        check(reached, f"{key or 'Tab'}: \"{name}\" focused and checked",
              f"{key or 'Tab'}: \"{name}\" is not focused and checked")


def run(pyatspi, session, program):
    process = session.start_program(program)
    frame = wait_until(lambda: atspi.frame_named(pyatspi, process.pid, atspi.TITLE), 60, 0.3)
    if not check(frame, f"the window \"{atspi.TITLE}\" shows over AT-SPI",
                 "the main window did not appear over AT-SPI"):
        session.show_log("program-1")
        return
    keys = Keyboard(session)
    keys.activate("Velmaris")
    first = find(frame, "radio button", "TEXT")
    check(first and wait_until(lambda: focused(pyatspi, first), 10),
          "the focus starts on \"TEXT\"", "the focus is not on \"TEXT\"")
    check_scroll_bars(pyatspi, keys, frame)
    check_edit(pyatspi, keys, frame)
    check_buttons_and_box(pyatspi, keys, frame)
    check_radio_items(pyatspi, keys, frame)
    process.terminate()
    process.wait(20)
    session.show_log("program-1")


if __name__ == "__main__":
    sys.exit(atspi.main_on_x11(__doc__, run, ["xdotool"]))
