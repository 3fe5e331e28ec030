#!/usr/bin/python3
"""What the screen reader Orca says about the real program, driven by the keyboard.

Starts a display of its own (Xvfb with openbox), a D-Bus session bus with the AT-SPI bus,
speech-dispatcher with a configuration of its own that plays into ALSA's null device, and Orca
with a debug file of its own, written line by line. Then it presses keys as a user does and
reads what Orca spoke from the debug file's "SPEECH OUTPUT" lines. The checks ask for what a
user must hear (a name, a code, a verdict), not for Orca's exact words, which change between
its releases.

  orca.py PROGRAM               the checks, in English and then in Traditional Chinese
  orca.py --transcript PROGRAM  prints each key and what Orca said, checks nothing

Exit 0 when every check passes, 1 on a failed check, 77 when a needed tool is missing.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import atspi  # noqa: E402  the session: display, bus, program
from atspi import check, wait_until  # noqa: E402

# Orca writes "SPEECH OUTPUT: 'the words'" and then, after a space, the voice it used.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?:\s*\{| voice=|$)")
# Orca's own program, run with two changes. Its debug file is opened line-buffered: Orca opens
# it with Python's default buffering, and a test that reads it while Orca runs would see
# nothing. And it looks for no other Orca: it would refuse to start beside another user
# session's Orca of the same user (another test running at the same time), or with --replace
# end it, while each test's Orca has a D-Bus session of its own.
ORCA_LAUNCHER = """
import builtins, runpy, sys
debug_file = sys.argv[sys.argv.index("--debug-file") + 1]
plain_open = builtins.open
def line_buffered(path, mode="r", *args, **options):
    if path == debug_file and "w" in mode:
        options["buffering"] = 1
        return plain_open(path, mode, **options)
    return plain_open(path, mode, *args, **options)
builtins.open = line_buffered
sys.argv[0] = "/usr/bin/orca"
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
for name in ("otherOrcas", "other_orcas"):  # the name before Orca 48 and after
    launcher["main"].__globals__[name] = lambda: []
launcher["main"].__globals__["cleanup"] = lambda *signal: None
sys.exit(launcher["main"]())
"""
SPEECHD_CONF = """
LogLevel 1
DefaultModule espeak-ng
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultLanguage "en"
"""


class Listener:
    """Orca's speech, read from its debug file: what was said since the last key."""

    def __init__(self, path):
        self.path = path
        self.read_upto = 0

    def lines(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, errors="replace") as log:
            return [m.group(1) for m in map(SPOKEN.search, log.read().splitlines()) if m]

    def since_last(self, quiet=1.5, longest=8.0, expect=()):
        """What Orca said since the last call, once it has been silent for `quiet` seconds and
        has said every text in `expect`, or after `longest` seconds. On a loaded machine the
        phrase after a change can follow Orca's reading of the control by more than `quiet`."""
        end = time.monotonic() + longest
        said, last_change = len(self.lines()), time.monotonic()
        while time.monotonic() < end:
            time.sleep(0.1)
            now = len(self.lines())
            if now != said:
                said, last_change = now, time.monotonic()
            elif expect and not holds(self.lines()[self.read_upto:], expect):
                continue
            elif time.monotonic() - last_change >= quiet and said > self.read_upto:
                break
            elif time.monotonic() - last_change >= quiet * 2:
                break
        spoken = self.lines()[self.read_upto:]
        self.read_upto += len(spoken)
        return spoken


def start_speech(session):
    folder = os.path.join(session.work, "speechd")
    os.makedirs(os.path.join(folder, "modules"))
    os.makedirs(os.path.join(folder, "clients"))
    with open(os.path.join(folder, "speechd.conf"), "w") as conf:
        conf.write(SPEECHD_CONF)
    shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", os.path.join(folder, "modules"))
    session.start("speechd", ["speech-dispatcher", "--run-single", "--timeout", "0",
                              "--config-dir", folder, "--log-dir", session.work])
    socket = os.path.join(session.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
    if not wait_until(lambda: os.path.exists(socket), 20):
        session.show_log("speechd")
        raise RuntimeError("speech-dispatcher did not start")


def start_orca(session):
    debug_file = os.path.join(session.work, "orca-debug.out")
    # Its settings go to the test's own empty home.
    session.start("orca", [sys.executable, "-c", ORCA_LAUNCHER, "--debug-file", debug_file])
    listener = Listener(debug_file)
    if not wait_until(lambda: listener.lines(), 60, 0.3):
        session.show_log("orca")
        session.show_log("speechd")
        if os.path.exists(debug_file):
            print(open(debug_file, errors="replace").read()[-3000:])
        raise RuntimeError("Orca said nothing after its start")
    listener.since_last()
    return listener


def key(session, listener, keys, expect=()):
    """Presses the keys (xdotool names, a space between them) and returns what Orca said,
    waiting up to 8 seconds for the texts in `expect`."""
    listener.since_last(0.3, 1.0)
    if keys.startswith("type:"):
        subprocess.run(["xdotool", "type", "--delay", "100", keys[5:]], env=session.env)
    else:
        subprocess.run(["xdotool", "key", "--delay", "150", *keys.split()], env=session.env)
    return listener.since_last(expect=expect)


def transcript(session, listener, program_path, steps):
    program = session.start_program(program_path)
    print(f"[start] {' | '.join(listener.since_last(2.0, 20.0))}")
    for keys in steps:
        print(f"[{keys}] {' | '.join(key(session, listener, keys))}")
    program.terminate()


STEPS = ["Tab"] * 16 + ["KP_Enter", "Insert+KP_Enter"]
TITLE = atspi.TITLE
# The main window's tab stops after the radio group, which has the focus first, and a word
# each stop's announcement must hold: its name, in English.
TAB_STOPS = ["Red", "Green", "Blue", "Exit", "Text colour code", "Background colour code",
             "Choose colour", "Set colour", "Colour code to apply", "Picture stretched",
             "Move Text", "Reset Text", "TEXT"]
# A colour code as a box shows it, with "#" or without, and a piece of one cut short.
CODE = re.compile(r"#?\b[0-9A-F]{4,}\b")
CHINESE = re.compile(r"[\u3400-\u9fff]")


def said(lines):
    return " | ".join(lines)


def missing_texts(lines, wanted):
    """The texts of `wanted` not in what was said. Orca's releases differ in the spaces they
    keep ("( Corvash )" or "( Corvash)"): the texts are compared without them."""
    spoken = "".join(said(lines).split())
    return [text for text in wanted if "".join(text.split()) not in spoken]


def holds(lines, wanted):
    return not missing_texts(lines, wanted)


def check_speech(keys, lines, wanted, what):
    """Checks that every text in `wanted` was spoken after `keys`."""
    spoken = said(lines)
    missing = missing_texts(lines, wanted)
    check(not missing, f"{keys}: {what}: {spoken}",
          f"{keys}: {what}: {missing} not spoken, only: {spoken}")


def orca_release():
    """Orca's major release: "43.1" or "Orca version 48.1, AT-SPI2 version: 2.56.2" gives 43
    or 48."""
    version = subprocess.run(["orca", "--version"], capture_output=True, text=True).stdout
    found = re.search(r"(\d+)\.\d", version)
    return int(found.group(1)) if found else 0


# Orca 43 names a radio button's group from the button's label only, which the program no
# longer reports. Later releases (48 and 51 here) fall back to the group's container, unless
# the toolkit says which buttons are members of one group, which Qt's bridge cannot: there the
# group is named with the container and again with each item, whatever the program does.
GROUP_NAMED_WITH_EACH_ITEM = orca_release() > 43


def check_group_named_once(keys, lines, group):
    """Entering the radio group names it once, as the item's container, not again as the
    item's label; with an Orca that names it again for each item, at least once."""
    times = said(lines).count(group)
    once = 1 <= times <= (2 if GROUP_NAMED_WITH_EACH_ITEM else 1)
    check(once, f"{keys}: the group named {times} time(s)",
          f"{keys}: the group named {times} times: {said(lines)}")


def check_whole_codes(keys, lines):
    codes = CODE.findall(said(lines))
    whole = [len(code) == (7 if code.startswith("#") else 6) for code in codes]
    check(codes and all(whole), f"{keys}: whole codes {codes}",
          f"{keys}: codes read cut short or not at all: {codes} in {said(lines)}")


def write_grey_bitmap(path, width=200, height=150, level=0x20):
    """A 24-bit BMP of one dark grey, larger than the picture box, so it lies under the word."""
    row = bytes([level] * 3 * width)
    row += bytes(-len(row) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def check_picture(press, hear, folder):
    """From the picture item, focused with TEXT checked: a picture loaded, hidden and shown
    again, each followed by the contrast of the word over what lies under it. The text colour
    is the green applied before."""
    picture = os.path.join(folder, "grey.bmp")
    write_grey_bitmap(picture)
    lines = press("Up")  # BackGround Color: the picture box hidden, though there is no picture yet
    if not GROUP_NAMED_WITH_EACH_ITEM:
        check("Colour options" not in said(lines), "Up in the group: the group is not named again",
              f"Up in the group: the group named again: {said(lines)}")
    press("Down")
    press(f"type:{picture}")
    hear("Return", ["TEXT chosen", "#00FF00 on #", "over the picture", "lowest", "passes AAA"],
         "a picture loaded: its contrast under the word")
    lines = hear("Up", ["#00FF00 on #"], "BackGround Color: the colours again")
    check("over the picture" not in said(lines), "Up: the hidden picture is not spoken of",
          f"Up: the hidden picture is still spoken of: {said(lines)}")
    press("Down")
    hear("Escape", ["TEXT chosen", "over the picture"], "the picture shown again and its contrast")


def check_program(session, listener, program_path):
    program = session.start_program(program_path)
    start = listener.since_last(2.0, 30.0)
    check_speech("start", start, [TITLE, "TEXT"], "the window and the focused item")
    check_group_named_once("start", start, "Colour options")

    def press(keys, expect=()):
        return key(session, listener, keys, expect)

    def hear(keys, wanted, what):
        lines = press(keys, wanted)
        check_speech(keys, lines, wanted, what)
        return lines

    hear("Insert+KP_Enter", [TITLE], "the title read")
    for stop in TAB_STOPS:
        lines = hear("Tab", [stop], f"the tab stop \"{stop}\"")
        check(not CHINESE.search(said(lines)), f"Tab: \"{stop}\" holds no Chinese letter",
              f"Tab: \"{stop}\" is announced with Chinese letters: {said(lines)}")
        if stop == "TEXT":
            check_group_named_once("Tab", lines, "Colour options")
        if stop in ("Text colour code", "Background colour code", "Colour code to apply"):
            check_whole_codes(f"Tab to \"{stop}\"", lines)
    # The red bar: each change is followed by the new code and its contrast, once.
    press("Tab")
    hear("Right", ["#010000 on #", "contrast", "to 1"], "the code and the contrast after a step")
    lines = hear("End", ["255", "#FF0000 on #", "contrast", "fails AA"],
                 "the value, then the code and the verdict")
    check(0 <= said(lines).find("255") < said(lines).find("#FF0000 on"),
          "End: the bar's value first", f"End: the phrase before the value: {said(lines)}")
    check(said(lines).count("#FF0000 on") == 1, "End: the phrase is spoken once",
          f"End: the phrase is spoken {said(lines).count('#FF0000 on')} times")
    hear("KP_Enter", ["Red", "#FF0000 on #", "contrast"], "where am I on the bar: the colours")
    # A code typed into the apply box and applied with "設定顏色>>".
    for _ in range(8):
        press("Tab")
    press("ctrl+a")
    press("type:00FF00")
    press("shift+Tab")
    hear("space", ["#00FF00 on #", "contrast"], "Set colour: the applied code and its contrast")
    # A code of five digits: refused, and why, in words an English voice says.
    press("Tab")
    press("ctrl+a")
    press("type:12345")
    press("shift+Tab")
    hear("space", ["six hexadecimal digits"], "Set colour: the refusal's reason")
    press("Return")
    # The picture item opens the file dialog; cancelled, the checked item is named.
    for _ in range(5):
        press("Tab")
    press("Down")
    press("Down")
    hear("Escape", ["TEXT chosen", "on #", "contrast"],
         "the file dialog cancelled: the item checked again and the colours")
    check_picture(press, hear, session.work)
    program.terminate()
    program.wait(10)


def check_in_chinese(session, listener, program_path):
    """The program in a Traditional Chinese locale: names and the phrase in Chinese."""
    session.env.update({"LANG": "zh_TW.UTF-8", "LANGUAGE": "zh_TW"})
    program = session.start_program(program_path)
    start = listener.since_last(2.0, 30.0)
    check_speech("zh_TW: start", start, [TITLE, "調色選項"],
                 "the window and the group's Chinese name")
    check_group_named_once("zh_TW: start", start, "調色選項")
    for keys, wanted, what in [("Tab", ["紅", "對比"], "the red bar and the colours"),
                               ("End", ["#FF0000", "對比", "未達 AA"],
                                "the code and the verdict in Chinese")]:
        check_speech(f"zh_TW: {keys}", key(session, listener, keys, wanted), wanted, what)
    program.terminate()
    program.wait(10)


def body(pyatspi, session, program_path):
    # The speech server and Orca speak English whatever the locale the program is given.
    program_locale = {name: session.env.pop(name) for name in ("LANG", "LANGUAGE", "LC_ALL")
                      if name in session.env}
    session.env["LANG"] = "C.UTF-8"
    start_speech(session)
    listener = start_orca(session)
    session.env.update(program_locale)
    if sys.argv[1] == "--transcript":
        steps = STEPS if len(sys.argv) < 4 else sys.argv[3:]
        transcript(session, listener, program_path, steps)
    else:
        check_program(session, listener, program_path)
        check_in_chinese(session, listener, program_path)
    if os.environ.get("HEXCOLOR_ORCA_LOG"):
        shutil.copy(listener.path, os.environ["HEXCOLOR_ORCA_LOG"])


def main():
    transcript_only = len(sys.argv) >= 3 and sys.argv[1] == "--transcript"
    if not transcript_only and len(sys.argv) != 2:
        print(__doc__)
        return 2
    if atspi.missing_tool(["Xvfb", "openbox", "wmctrl", "xdpyinfo", "xdotool", "orca",
                           "speech-dispatcher"]):
        return atspi.SKIPPED
    if not os.path.exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng"):
        print("SKIP: speech-dispatcher-espeak-ng is not installed (see packages/test.txt)")
        return atspi.SKIPPED
    return atspi.run_session("x11", body, os.path.realpath(sys.argv[2 if transcript_only else 1]))


if __name__ == "__main__":
    sys.exit(main())
