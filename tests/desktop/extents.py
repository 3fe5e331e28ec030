#!/usr/bin/python3
"""Where the real program tells a screen reader its controls lie, at scale factors 1, 1.5, 2.

Starts Xvfb with openbox and a D-Bus session bus, then runs the program at each scale factor
(QT_SCALE_FACTOR) and compares the AT-SPI extents (screen coordinates) with the screen: the
main window's, the move-text window's and a message box's with their client areas as the X
server has them (xwininfo); every object's place in its window with its place at factor 1
times the factor; the Exit glyph's pixels in a screenshot with the Exit button's extents. A
click at the middle of an object's extents (a radio item, the move-text window's up button, a
message box's OK button) must reach that object. The file dialog's list items lie in their lists,
and the first place of its sidebar where it lies at factor 1 times the factor.

  extents.py PROGRAM

Exit 0 when every check passes, 1 on a failed check, 77 when a needed tool is missing.
"""

import os
import re
import subprocess
import sys

import atspi
from atspi import check, find, press, wait_until

SCALES = ["1", "1.5", "2"]
BOX_TITLE = "hexcolor"  # the application title, from the program file's name
DIALOG_TITLE = "Open"  # Qt's own file dialog, in English as the session's language is
EXIT_GLYPH = {(0, 255, 255), (0, 128, 128), (255, 255, 0)}  # aqua, teal, yellow
EXIT_BUTTON = (339, 8, 71, 58)  # in the main window's client area at factor 1


def near(first, second, tolerance=1):
    return all(abs(a - b) <= tolerance for a, b in zip(first, second))


def inside(inner, outer):
    x, y, width, height = inner
    left, top, outer_width, outer_height = outer
    return left <= x and top <= y and x + width <= left + outer_width and \
        y + height <= top + outer_height


def extents(pyatspi, node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


class Screen:
    """What the X server says, and what xdotool does on it."""

    def __init__(self, session):
        self.env = session.env
        self.work = session.work

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True).stdout

    def client(self, name):
        """The client area (x, y, width, height) of the visible window named exactly so."""
        windows = self.run("xdotool", "search", "--onlyvisible", "--name",
                           f"^{re.escape(name)}$").split()
        if not windows:
            return None
        values = {}
        for line in self.run("xwininfo", "-id", windows[0]).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def click_middle(self, box):
        x, y, width, height = box
        self.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1",
                 "mousemove", "1270", "1010")

    def pixels_of(self, colours, area):
        """The bounding box of the pixels of the given colours in an area of the screen."""
        x, y, width, height = area
        path = os.path.join(self.work, "screen.rgb")
        self.run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                 "-depth", "8", f"rgb:{path}")
        with open(path, "rb") as raw:
            data = raw.read()
        found = [i // 3 for i in range(0, len(data) - 2, 3)
                 if (data[i], data[i + 1], data[i + 2]) in colours]
        if not found:
            return None
        xs = [x + i % width for i in found]
        ys = [y + i // width for i in found]
        return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def layout(pyatspi, frame):
    """Every object of a window with extents: its path of roles and names, and its place
    relative to the window's own extents."""
    origin = extents(pyatspi, frame)
    places = {}

    def visit(node, path):
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is None:
                continue
            key = path + ((child.getRoleName(), child.name, index),)
            x, y, width, height = extents(pyatspi, child)
            if width > 0 and height > 0:
                places[key] = (x - origin[0], y - origin[1], width, height)
            visit(child, key)

    visit(frame, ())
    return places


def scaled(place, scale):
    def edge(value):
        return int(value * scale + 0.5)
    x, y, width, height = place
    return (edge(x), edge(y), edge(x + width) - edge(x), edge(y + height) - edge(y))


def check_places(name, places, reference, scale):
    wrong = [(key[-1][:2], place, scaled(reference[key], scale))
             for key, place in places.items()
             if key in reference and not near(place, scaled(reference[key], scale))]
    missing = [key[-1][:2] for key in reference if key not in places]
    check(not wrong and not missing and places,
          f"{name}: {len(places)} objects at their places at factor 1 times {scale}",
          f"{name}: wrong places (object, extents, expected) {wrong[:6]}, missing {missing[:6]}")


def check_layout(pyatspi, frame, name, scale, reference):
    """At factor 1 notes where the window's objects lie; at any other, checks them against it."""
    places = layout(pyatspi, frame)
    if scale == "1":
        reference[name] = places
    else:
        check_places(name, places, reference[name], float(scale))


def check_window(pyatspi, screen, frame, name, title):
    box = extents(pyatspi, frame)
    client = screen.client(title)
    check(client and near(box, client), f"{name} at {box}, its client area on the screen",
          f"{name}'s extents are {box}, its client area on the screen {client}")
    return box


def check_main_window(pyatspi, screen, frame, scale, reference):
    check_window(pyatspi, screen, frame, "the main window", atspi.TITLE)
    check_layout(pyatspi, frame, "the main window", scale, reference)
    exit_button = find(frame, "push button", "Exit")
    # The glyph's own colours where the button lies on the screen (the credit label is aqua too).
    client = screen.client(atspi.TITLE)
    x, y, width, height = scaled(EXIT_BUTTON, float(scale))
    glyph = screen.pixels_of(EXIT_GLYPH, (client[0] + x, client[1] + y, width, height))
    box = extents(pyatspi, exit_button) if exit_button else None
    check(glyph and box and inside(glyph, box),
          f"the Exit glyph's pixels {glyph} lie inside the Exit button's extents {box}",
          f"the Exit glyph's pixels {glyph} are not inside the Exit button's extents {box}")
    # A click where the extents say an item is checks that item.
    for name in ("BackGround Color", "TEXT"):
        item = find(frame, "radio button", name)
        screen.click_middle(extents(pyatspi, item))
        checked = wait_until(lambda: item.getState().contains(pyatspi.STATE_CHECKED), 5)
        check(checked, f"a click amid \"{name}\"'s extents checks it",
              f"a click amid \"{name}\"'s extents {extents(pyatspi, item)} did not check it")


def check_move_text(pyatspi, screen, pid, frame, scale, reference):
    press(find(frame, "push button", "Move Text"))
    dialog = wait_until(lambda: atspi.frame_named(pyatspi, pid, "Move Text"), 15)
    if not check(dialog, "the move-text window shows", "the move-text window did not show"):
        return
    wait_until(lambda: screen.client("Move Text"), 10)
    check_window(pyatspi, screen, dialog, "the move-text window", "Move Text")
    check_layout(pyatspi, dialog, "the move-text window", scale, reference)
    word = find(frame, "label", "TEXT")
    before = extents(pyatspi, word)[1]
    screen.click_middle(extents(pyatspi, find(dialog, "push button", "Move text up")))
    moved = wait_until(lambda: before - extents(pyatspi, word)[1] >= 1, 5)
    check(moved, "a click amid \"Move text up\"'s extents moves the word up",
          f"the word stayed at {extents(pyatspi, word)[1]} after a click amid the up button")
    screen.run("wmctrl", "-F", "-c", "Move Text")
    wait_until(lambda: not atspi.frame_named(pyatspi, pid, "Move Text"), 10)


def check_message_box(pyatspi, screen, pid, frame):
    typed = find(frame, "text", "Colour code to apply")
    typed.queryEditableText().setTextContents("12")
    press(find(frame, "push button", "Set colour"))
    box = wait_until(lambda: atspi.frame_named(pyatspi, pid, BOX_TITLE), 15)
    if not check(box, "the warning box shows", "no warning box for a code of two digits"):
        return
    wait_until(lambda: screen.client(BOX_TITLE), 10)
    box_extents = check_window(pyatspi, screen, box, "the warning box", BOX_TITLE)
    ok = find(box, "push button", "OK")
    ok_extents = extents(pyatspi, ok) if ok else (0, 0, 0, 0)
    check(ok and inside(ok_extents, box_extents), f"its OK button at {ok_extents}, inside the box",
          f"its OK button at {ok_extents}, the box at {box_extents}")
    screen.click_middle(ok_extents)
    closed = wait_until(lambda: not atspi.frame_named(pyatspi, pid, BOX_TITLE), 10)
    check(closed is not None, "a click amid the OK button's extents closes the box",
          "the box stayed open after a click amid its OK button's extents")


def views_parts(pyatspi, node, view=None):
    """Every showing item or cell of the lists and tables under node, with its view."""
    found = []
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        if view is not None and atspi.has_role(child, "list item", "table cell", "tree item"):
            found.append((child, view))
        is_view = atspi.has_role(child, "list", "table", "tree", "tree table")
        found += views_parts(pyatspi, child, child if is_view else view)
    return [(part, of) for part, of in found if extents(pyatspi, part)[2] > 0]


def check_open_dialog(pyatspi, screen, pid, frame, scale, reference):
    """The file dialog's lists of places and files: their items where the screen shows them."""
    item = find(frame, "radio button", "BackGround Picture")
    screen.click_middle(extents(pyatspi, item))
    dialog = wait_until(lambda: atspi.frame_named(pyatspi, pid, DIALOG_TITLE), 15)
    if not check(dialog, "the file dialog shows", "the file dialog did not show"):
        return
    wait_until(lambda: screen.client(DIALOG_TITLE), 10)
    box = check_window(pyatspi, screen, dialog, "the file dialog", DIALOG_TITLE)
    parts = views_parts(pyatspi, dialog)
    astray = [(part.name, extents(pyatspi, part), extents(pyatspi, view))
              for part, view in parts
              if not inside(extents(pyatspi, part), extents(pyatspi, view))]
    check(parts and not astray, f"the file dialog's {len(parts)} list items lie in their lists",
          f"file dialog items outside their lists (item, extents, list's): {astray[:4]}")
    sidebar = [part for part, view in parts if view.name == "Sidebar"]
    if sidebar:
        place = extents(pyatspi, sidebar[0])
        relative = (place[0] - box[0], place[1] - box[1], place[2], place[3])
        if scale == "1":
            reference["the file dialog's first place"] = relative
        else:
            expected = scaled(reference["the file dialog's first place"], float(scale))
            check(near(relative, expected, 2),
                  f"the dialog's first place at {relative}, at factor 1 times {scale}",
                  f"the dialog's first place at {relative}, expected {expected}")
    press(find(dialog, "push button", "Cancel"))
    wait_until(lambda: not atspi.frame_named(pyatspi, pid, DIALOG_TITLE), 10)


def run_at(pyatspi, session, screen, program, scale, reference):
    print(f"--- QT_SCALE_FACTOR={scale}")
    session.env["QT_SCALE_FACTOR"] = scale
    process = session.start_program(program)
    frame = wait_until(lambda: atspi.frame_named(pyatspi, process.pid, atspi.TITLE), 60, 0.3)
    if not check(frame, "the main window shows over AT-SPI", "the main window did not show"):
        session.show_log(f"program-{session.runs}")
        return
    wait_until(lambda: screen.client(atspi.TITLE), 10)
    check_main_window(pyatspi, screen, frame, scale, reference)
    check_move_text(pyatspi, screen, process.pid, frame, scale, reference)
    check_message_box(pyatspi, screen, process.pid, frame)
    check_open_dialog(pyatspi, screen, process.pid, frame, scale, reference)
    press(find(frame, "push button", "Exit"))
    try:
        process.wait(20)
    except subprocess.TimeoutExpired:
        check(False, "", "the program did not end after \"Exit\"")
    session.show_log(f"program-{session.runs}")


def run(pyatspi, session, program):
    screen = Screen(session)
    screen.run("xdotool", "mousemove", "1270", "1010")
    # Files for the file dialog's list to show, beside the places of its sidebar: the dialog
    # opens in the folder the program started in.
    folder = os.path.join(session.work, "pictures")
    os.makedirs(folder, exist_ok=True)
    for name in ("first.jpg", "second.gif"):
        open(os.path.join(folder, name), "wb").close()
    reference = {}
    for scale in SCALES:
        run_at(pyatspi, session, screen, program, scale, reference)


if __name__ == "__main__":
    sys.exit(atspi.main_on_x11(__doc__, run, ["xdotool", "xwininfo", "import"]))
