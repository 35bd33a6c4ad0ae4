#!/usr/bin/env python3
"""End-to-end test of the desktop conventions: install the build into a temporary prefix,
then use the installed program on a private Xvfb server with real X input (xdotool), real
drops (XDND) and a screen reader's view (AT-SPI on a private D-Bus session bus).

  1. The installed tree: desktop entry (Exec with the installed program's absolute path and %f,
     the picture types), AppStream metainfo (appstreamcli validate --no-net), the icon at the
     hicolor sizes and scalable, the man page; --help and --version answer without a display.
  2. A picture named on the command line (relative to the working folder) opens at start-up
     with no dialog; a file that is not a picture explains itself over the empty window, and a
     JPEG save into a folder that is not there gives the system's reason.
  3. AT-SPI: the buttons, scroll bars and progress bar show with their roles, names and values;
     the panes as images naming the open picture, its path and size, and whether a result is
     there; no button or image without a name (the hidden ones are not there at all).
  4. The wheel over a pane scrolls both panes 60 pixels a notch (sideways with Shift), over a
     scroll bar it moves that bar; a focused scroll bar answers its keys; F10 and Alt open the
     menu bar; Ctrl+O opens the open dialog, whose kinds end with "All files (*)".
  5. A drop of a web address and two files opens the first file.
  6. AT-SPI again: a value set on 効果指数 acts as a key does; ｽﾀｰﾄ pressed runs the sketch,
     the progress and the buttons' enabled states are announced, and the result pane says it
     holds the sketch.
  7. Ctrl+Q ends the program and writes the settings into the XDG configuration folder, with
     the Pictures folder for the folder never used; no QtProject.conf appears anywhere.
  8. A Quilmarrow.ini beside the program is used instead (a portable copy).

Exit code 0 on success, 1 on a failed check.
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xdnd  # noqa: E402
from checks import CheckFailed, check, stepper  # noqa: E402
from end_to_end import read_desktop_entry, read_settings  # noqa: E402
from end_to_end import install as install_program  # noqa: E402
from quillmarrow_ui import HS_DIF, QuillmarrowWindow  # noqa: E402
from xsession import XSession, XSessionError  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MIME_TYPES = {"image/bmp", "image/x-bmp", "image/jpeg", "image/gif", "image/vnd.microsoft.icon", "image/x-icon",
              "image/png", "image/webp", "image/tiff", "image/heif", "image/heic", "image/avif", "image/jxl"}
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
METAINFO = "share/metainfo/org.quillmarrow.quillmarrow.metainfo.xml"
# The big picture's size: larger than either viewport on a 1280 x 1024 screen.
BIG = (1500, 1300)
NOTCH_PIXELS = 60  # three lines of 20 pixels
OPEN_FILTERS = ("Imageﾌｧｲﾙ(bmp, jpg, gif, ico)",
                "Imageﾌｧｲﾙ(bmp, jpg, gif, ico, png, webp, tiff, heic, heif, avif, jxl)")

step = stepper("desktop")


# --- 1. The installed tree ------------------------------------------------------------------


def install(build_dir, prefix):
    """The install of the end-to-end test, and what it adds for the desktop."""
    install_program(build_dir, prefix)
    entry = read_desktop_entry(os.path.join(prefix, "share/applications/quillmarrow.desktop"))
    program = os.path.join(prefix, "bin", "quillmarrow")
    check(entry.get("Exec") == f"{program} %f", f"the desktop entry runs {entry.get('Exec')!r}, not {program}")
    mime = {t for t in entry.get("MimeType", "").split(";") if t}
    check(mime == MIME_TYPES, f"the desktop entry offers {sorted(mime)}")

    metainfo = os.path.join(prefix, METAINFO)
    check(os.path.isfile(metainfo), f"the install has no {METAINFO}")
    if shutil.which("appstreamcli"):
        result = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
        check(result.returncode == 0, f"appstreamcli rejects the installed metainfo:\n{result.stdout}{result.stderr}")

    for size in ICON_SIZES:
        path = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/quillmarrow.png")
        check(os.path.isfile(path), f"no {size}x{size} icon")
        with open(path, "rb") as f:
            head = f.read(24)
        check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (size, size),
              f"{path} is not a {size} x {size} PNG")
    svg = os.path.join(prefix, "share/icons/hicolor/scalable/apps/quillmarrow.svg")
    check(os.path.isfile(svg) and b"<svg" in open(svg, "rb").read(), "no scalable icon")
    man = os.path.join(prefix, "share/man/man1/quillmarrow.1")
    check(os.path.isfile(man) and open(man, encoding="utf-8").read().startswith(".TH QUILLMARROW 1"),
          "no man page quillmarrow(1)")
    step("desktop entry, metainfo, icons and man page are installed")


def check_help_without_display(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    answers = (("--help", r"Usage: .*quillmarrow \[options\] \[FILE\]"), ("--version", r"^quillmarrow \d+\.\d+\.\d+$"))
    for option, pattern in answers:
        result = subprocess.run([program, option], capture_output=True, text=True, env=env, timeout=30)
        check(result.returncode == 0, f"quillmarrow {option} ended with {result.returncode}: {result.stderr}")
        check(re.search(pattern, result.stdout, re.M), f"quillmarrow {option} printed {result.stdout!r}")
    result = subprocess.run([program, "a.jpg", "b.jpg"], capture_output=True, text=True,
                            env=dict(env, QT_QPA_PLATFORM="offscreen"), timeout=30)
    check(result.returncode == 2 and "--help" in result.stderr, f"two files: {result.returncode} {result.stderr!r}")
    step("--help and --version answer without a display; two files are a usage error")


# --- The screen reader's view ---------------------------------------------------------------


def python_with_atspi():
    """An interpreter that has AT-SPI's Python bindings (Debian's python3-gi lives with the
    system's python3, which a virtual environment may hide)."""
    probe = "import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi"
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and os.path.exists(candidate):
            if subprocess.run([candidate, "-c", probe], capture_output=True).returncode == 0:
                return candidate
    return None


class SessionBus:
    """A private D-Bus session bus; the accessibility bus starts on it by activation."""

    def __init__(self, work, env):
        self.env = dict(env)
        self._daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile",
             f"--address=unix:path={os.path.join(work, 'session-bus')}", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=open(os.path.join(work, "dbus.log"), "wb"), env=self.env,
        )
        address = self._daemon.stdout.readline().decode().strip()
        if not address:
            self._daemon.kill()
            raise XSessionError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def close(self):
        # The accessibility bus launcher leaves with the session bus it was started on.
        if self._daemon.poll() is None:
            self._daemon.terminate()
            self._daemon.wait(10)


class ScreenReader:
    """AT-SPI's view of one program, through atspi_probe.py."""

    def __init__(self, python, bus, pid):
        self.python, self.env, self.pid = python, bus.env, pid

    def _run(self, *arguments):
        result = subprocess.run([self.python, os.path.join(HERE, "atspi_probe.py"), str(self.pid), *arguments],
                                capture_output=True, text=True, env=self.env, timeout=60)
        if result.returncode != 0:
            raise CheckFailed(f"atspi_probe {' '.join(arguments)}: {result.stderr.strip()}")
        return result.stdout

    def tree(self):
        return [json.loads(line) for line in self._run("tree").splitlines() if line.strip()]

    def node(self, name, role=None):
        for node in self.tree():
            if node["name"] == name and (role is None or node["role"] == role):
                return node
        raise CheckFailed(f"AT-SPI shows nothing named {name!r}")

    def beside(self, name, offset):
        """The object offset places after (or before) the one named name: a control's label."""
        tree = self.tree()
        for i, node in enumerate(tree):
            if node["name"] == name:
                return tree[i + offset]
        raise CheckFailed(f"AT-SPI shows nothing named {name!r}")

    def dif_label(self):
        return self.beside("効果指数", 1)["name"]  # lblDif follows hsDif

    def size_label(self):
        return self.beside("縮小", -1)["name"]  # lbl_Size_S comes just before cmd_Stretch

    def value(self, name):
        return round(self.node(name)["value"])

    def wait_for(self, condition, what, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            if condition():
                return
            check(time.monotonic() < deadline, f"timed out waiting for {what}")
            time.sleep(0.1)

    def set_value(self, name, value):
        self._run("set-value", name, str(value))

    def press(self, name):
        self._run("press", name)

    def listen(self, seconds):
        """A listener for value and state events; events() ends it and returns what it heard."""
        process = subprocess.Popen([self.python, os.path.join(HERE, "atspi_probe.py"), str(self.pid), "listen",
                                    str(seconds)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                   env=self.env)
        check(process.stdout.readline().strip() == '{"type": "listening"}', "the AT-SPI listener did not start")
        return Listener(process)


class Listener:
    def __init__(self, process):
        self.process = process

    def events(self):
        self.process.stdin.close()  # the listener ends when its input does
        out = self.process.stdout.read()
        self.process.wait(60)
        return [json.loads(line) for line in out.splitlines() if line.strip()]


# --- The program ----------------------------------------------------------------------------


def write_bmp(path, width, height):
    """A 24-bit BMP of a colour ramp, so that every scrolled position looks different."""
    row_size = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height):
        row = bytearray(row_size)
        for x in range(width):
            row[x * 3 : x * 3 + 3] = bytes(((x * 255) // width, (y * 255) // height, 128))
        rows.append(bytes(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + row_size * height, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, row_size * height, 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + b"".join(reversed(rows)))


def start(prefix, env, cwd, *arguments, log):
    return subprocess.Popen([os.path.join(prefix, "bin", "quillmarrow"), *arguments], cwd=cwd, env=env,
                            stdout=log, stderr=subprocess.STDOUT)


def end_with_ctrl_q(window):
    window.wait_until_active()
    window.session.key("ctrl+q")
    try:
        code = window.process.wait(30)
    except subprocess.TimeoutExpired:
        raise CheckFailed("Ctrl+Q did not end the program within 30 s") from None
    check(code == 0, f"the program ended with code {code} after Ctrl+Q")


def popups(session, window, before):
    return [w for w in session.top_level_windows() if w not in before]


def wait_for_popup(session, window, before, what, timeout=10.0):
    deadline = time.monotonic() + timeout
    while not popups(session, window, before):
        check(time.monotonic() < deadline, f"{what} did not open")
        time.sleep(0.05)


def wheel(session, x, y, button, shift=False):
    session.move(x, y)
    if shift:
        session._xdotool("keydown", "shift")
    session._xdotool("click", str(button))
    if shift:
        session._xdotool("keyup", "shift")


def run(args, work, session, bus, python):
    prefix = os.path.join(work, "prefix")
    home = os.path.join(work, "home")
    pictures = os.path.join(work, "photos")
    user_pictures = os.path.join(home, "Pictures")
    for folder in (pictures, user_pictures, os.path.join(work, "runtime")):
        os.makedirs(folder, exist_ok=True)
    os.chmod(os.path.join(work, "runtime"), 0o700)
    astronaut = os.path.join(pictures, "astronaut.jpg")
    shutil.copyfile(args.picture, astronaut)
    write_bmp(os.path.join(pictures, "big.bmp"), *BIG)
    with open(os.path.join(pictures, "notes.txt"), "w") as f:
        f.write("not a picture\n")

    env = session.environment(bus.env)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=os.path.join(work, "runtime"),
               LANG="C.UTF-8", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("LC_ALL", None)
    bus.env.update(XDG_RUNTIME_DIR=env["XDG_RUNTIME_DIR"], HOME=home)
    subprocess.run([python, os.path.join(HERE, "atspi_probe.py"), "0", "ready"], env=bus.env, check=True, timeout=60)
    log = open(os.path.join(work, "quillmarrow.log"), "ab")

    # 2. A file that is not a picture: the open's message box over the empty window.
    step("quillmarrow notes.txt")
    process = start(prefix, env, pictures, "notes.txt", log=log)
    try:
        window = QuillmarrowWindow(session, process)
        box = session.wait_for_window("ﾌｧｲﾙを開く", pid=process.pid, timeout=30)
        reader = ScreenReader(python, bus, process.pid)
        check("enabled" not in reader.node("ｽﾀｰﾄ")["states"],
              "the window is not in its start-up state behind the message")
        session.focus(box)
        session.key("Return")
        session.wait_until_gone(box)
        check(process.poll() is None, "the program ended with the message")
        step("the failure is explained over the empty window, which stays")

        # A JPEG save into a folder that is not there says why, in the system's words.
        missing = os.path.join(work, "gone", "sketch.jpg")
        before = set(session.top_level_windows())
        window.save_jpg(missing)
        box = session.wait_for_window("ﾌｧｲﾙ名を付けて保存", pid=process.pid, timeout=30, exclude=before)
        said = [n["name"] for n in reader.tree() if n["role"] == "label" and missing in n["name"]]
        reason = "The file could not be saved: The JPEG file cannot be written: No such file or directory."
        check(said == [f"{missing}\n\n{reason}"], f"the failed JPEG save says {said}")
        session.focus(box)
        session.key("Return")
        session.wait_until_gone(box)
        end_with_ctrl_q(window)
        step("a JPEG save into a missing folder says so")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    # The settings of that run are set aside: the next run starts without any.
    settings = os.path.join(home, ".config", "quillmarrow", "Quilmarrow.ini")
    if os.path.exists(settings):
        os.remove(settings)

    step("quillmarrow big.bmp (relative to the working folder)")
    process = start(prefix, env, pictures, "big.bmp", log=log)
    try:
        window = QuillmarrowWindow(session, process)
        reader = ScreenReader(python, bus, process.pid)
        window.wait_until_pane_shows_picture()
        reader.wait_for(lambda: reader.size_label() == f"{BIG[0]} * {BIG[1]}", "the picture's size in lbl_Size_S")
        check(session.find_windows(pid=process.pid) == [window.window],
              "a dialog was shown for a file named on the command line")
        step("the picture opened at start-up, no dialog")

        # 3. What a screen reader sees.
        for name in ("縮小", "ｽﾀｰﾄ", "中止", "ｸﾘｱ", "終了"):
            node = reader.node(name, "push button")
            check(("enabled" in node["states"]) == (name != "中止" and name != "ｸﾘｱ"),
                  f"{name} shows the states {node['states']}")
        check("Press" in reader.node("ｽﾀｰﾄ")["actions"], "ｽﾀｰﾄ has no Press action")
        for name, value, lowest, highest in (("効果指数", 10, 1, 111), ("表示画像の縮小", 100, 10, 100)):
            node = reader.node(name, "scroll bar")
            check((round(node["value"]), round(node["minimum"]), round(node["maximum"])) == (value, lowest, highest),
                  f"{name} shows {node}")
        for side in ("元画像", "変換結果"):
            for axis in ("横", "縦"):
                reader.node(f"{side}の{axis}スクロール", "scroll bar")
        check(reader.node("進捗", "progress bar")["value"] == 0, "the progress bar does not show 0")
        step("AT-SPI shows the push buttons, scroll bars and the progress bar with names, states and values")

        big = os.path.join(pictures, "big.bmp")
        source = reader.node("元画像：big.bmp", "image")
        check(source["description"] == f"{big}、{BIG[0]} × {BIG[1]} ピクセル", f"the source pane reads {source}")
        result = reader.node("変換結果", "image")
        check(result["description"] == "変換結果なし", f"the result pane reads {result}")
        tree = reader.tree()
        unnamed = [n for n in tree if not n["name"] and n["role"] in ("push button", "image", "icon")]
        check(not unnamed, f"AT-SPI shows objects without a name: {unnamed}")
        check(not [n for n in tree if n["name"] == big], "the hidden path label shows in AT-SPI")
        step("AT-SPI names the open picture, its path and size, and that no result is there; nothing unnamed")

        # 4. The wheel, the keys and the menu bar.
        x, y = window.to_screen(*window.pane_origin(0))
        wheel(session, x + 100, y + 100, 5)
        window.idle()
        reader.wait_for(lambda: reader.value("変換結果の縦スクロール") == NOTCH_PIXELS,
                        "the wheel to scroll both panes")
        check(reader.value("元画像の縦スクロール") == NOTCH_PIXELS, "the source pane's bar did not follow")
        wheel(session, x + 100, y + 100, 5, shift=True)
        window.idle()
        reader.wait_for(lambda: reader.value("元画像の横スクロール") == NOTCH_PIXELS,
                        "Shift and the wheel to scroll sideways")
        rx, ry = window.to_screen(*window.pane_origin(1))
        wheel(session, rx + 50, ry + 50, 7)  # the horizontal wheel, to the right
        window.idle()
        reader.wait_for(lambda: reader.value("元画像の横スクロール") == 2 * NOTCH_PIXELS,
                        "the horizontal wheel")
        step("the wheel scrolls both panes 60 pixels a notch, sideways with Shift or a horizontal wheel")

        hx, hy, hw, hh = HS_DIF
        window.click_at(hx + hw - hh // 2 - 1, hy + hh // 2)  # the right arrow: 11, and the focus
        for key, expected in (("Right", 12), ("End", 111), ("Home", 1), ("Next", 11), ("Left", 10)):
            session.key(key)
            window.idle()
            reader.wait_for(lambda: reader.value("効果指数") == expected,
                            f"{key} to set 効果指数 to {expected}")
            check(reader.dif_label() == str(expected), f"lblDif does not follow {key}")
        hsx, hsy = window.to_screen(hx + hw // 2, hy + hh // 2)
        wheel(session, hsx, hsy, 5)
        window.idle()
        reader.wait_for(lambda: reader.value("効果指数") == 13, "the wheel over 効果指数")
        step("a focused 効果指数 answers the arrows, Page Down, Home and End; the wheel over it moves it")

        for keys, what in ((["F10"], "F10's menu"), (["alt", "Down"], "Alt's menu bar")):
            window.wait_until_active()
            before = set(session.top_level_windows())
            session.key(*keys)
            wait_for_popup(session, window, before, what)
            session.key("Escape")
            deadline = time.monotonic() + 10
            while popups(session, window, before):
                check(time.monotonic() < deadline, f"{what} does not close")
                session.key("Escape")
                time.sleep(0.3)
            session.key("Escape")  # and the menu bar lets go of the keyboard
        window.wait_until_active()
        session.key("ctrl+o")
        dialog = session.wait_for_window("ﾌｧｲﾙを開く", pid=process.pid, timeout=30)
        session.wait_for_focus(dialog)
        # The list of kinds, as a screen reader reads it: the pictures first, every file last.
        kinds = [n["name"] for n in reader.tree() if n["role"] in ("list item", "menu item", "table cell")
                 and n["name"].startswith(("Image", "All files"))]
        check(kinds == [OPEN_FILTERS[0], OPEN_FILTERS[1], "All files (*)"], f"the open dialog lists the kinds {kinds}")
        session.key("Escape")
        session.wait_until_gone(dialog)
        step("F10 and Alt open the menu bar; Ctrl+O the open dialog, its kinds ending with every file")

        # 5. A drop: a web address, then two files; the first file opens.
        data = b"https://example.org/remote.jpg\r\n" + xdnd.uri_list([astronaut, os.path.join(pictures, "big.bmp")])
        px, py = window.to_screen(*window.pane_origin(1))
        result = xdnd.drop(session.display, window.window, px + 40, py + 40, data)
        check(result.accepted and result.action == "XdndActionCopy" and result.finished,
              f"the drop was not taken as a copy (accepted {result.accepted}, {result.action}, "
              f"finished {result.finished})")
        reader.wait_for(lambda: reader.size_label() == "256 * 256", "the dropped picture to open")
        refused = xdnd.drop(session.display, window.window, px + 40, py + 40, b"https://example.org/a.jpg\r\n")
        check(not refused.accepted, "a drag of a web address alone was accepted")
        step("a dropped file opens, the first local one; a web address alone is refused")

        # 6. A value set and a press through AT-SPI.
        reader.set_value("効果指数", 57)
        reader.wait_for(lambda: reader.dif_label() == "57", "lblDif to follow the value set through AT-SPI")
        listener = reader.listen(120)
        reader.press("ｽﾀｰﾄ")
        reader.wait_for(lambda: "enabled" in reader.node("ｸﾘｱ")["states"], "the run to finish",
                        timeout=args.run_timeout)
        time.sleep(0.5)
        events = listener.events()
        progress = [e for e in events
                    if e["name"] == "進捗" and e["type"].startswith("object:property-change:accessible-value")]
        check(len(progress) >= 10, f"the progress was announced {len(progress)} times")
        states = {(e["name"], e["type"], e["detail1"]) for e in events if e["type"].startswith("object:state-changed")}
        enabled = "object:state-changed:enabled"
        for expected in (("ｽﾀｰﾄ", enabled, 0), ("中止", enabled, 1), ("ｸﾘｱ", enabled, 1), ("ｽﾀｰﾄ", enabled, 1)):
            check(expected in states, f"{expected} was not announced; heard {sorted(states)}")
        result = reader.node("変換結果", "image")
        check(result["description"] == "変換結果あり、256 × 256 ピクセル", f"the result pane reads {result}")
        step(f"ｽﾀｰﾄ pressed through AT-SPI ran the sketch; {len(progress)} progress announcements, "
             "states announced; the result pane says it holds the sketch")

        # 7. Ctrl+Q: the settings, where Linux keeps them.
        end_with_ctrl_q(window)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    check(os.path.isfile(settings), f"no settings file at {settings}")
    pairs = read_settings(settings)
    expected = [("IMG_PATH", pictures), ("Dif", " 57"), ("PUT_PATH", user_pictures)]
    check(pairs == expected, f"{settings} holds {pairs}, expected {expected}")
    check(not os.path.exists(os.path.join(prefix, "bin", "Quilmarrow.ini")),
          "a settings file appeared beside the program")
    stray = [os.path.join(d, f) for d, _, files in os.walk(home) for f in files if f == "QtProject.conf"]
    check(not stray, f"the dialogs wrote {stray}")
    step(f"Ctrl+Q wrote {pairs} into the XDG configuration folder; no QtProject.conf")

    # 8. A portable copy beside the program.
    portable = os.path.join(prefix, "bin", "Quilmarrow.ini")
    with open(portable, "w") as f:
        f.write("[Section]\nDif= 42\n")
    before = open(settings, "rb").read()
    process = start(prefix, env, pictures, log=log)
    try:
        window = QuillmarrowWindow(session, process)
        reader = ScreenReader(python, bus, process.pid)
        reader.wait_for(lambda: reader.dif_label() == "42", "the portable copy's effect index")
        end_with_ctrl_q(window)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    bin_folder = os.path.join(prefix, "bin")
    pairs = read_settings(portable)
    check(pairs == [("Dif", " 42"), ("IMG_PATH", bin_folder), ("PUT_PATH", bin_folder)],
          f"the portable copy holds {pairs}")
    check(open(settings, "rb").read() == before, "the XDG settings changed although a portable copy was used")
    step("a Quilmarrow.ini beside the program is used, with the program folder for missing folders")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--picture", required=True, help="a small photograph (JPEG) to drop and sketch")
    parser.add_argument("--run-timeout", type=float, default=300.0)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()

    for tool in ("Xvfb", "xdotool", "cmake", "dbus-daemon"):
        if shutil.which(tool) is None:
            print(f"desktop e2e: {tool} is not installed", file=sys.stderr)
            return 1
    python = python_with_atspi()
    if python is None:
        print("desktop e2e: no python3 with AT-SPI's bindings (python3-gi, gir1.2-atspi-2.0)", file=sys.stderr)
        return 1
    work = tempfile.mkdtemp(prefix="quillmarrow-desktop-")
    ok = False
    try:
        prefix = os.path.join(work, "prefix")
        install(os.path.abspath(args.build_dir), prefix)
        check_help_without_display(os.path.join(prefix, "bin", "quillmarrow"))
        with XSession(1280, 1024, log_dir=work) as session:
            bus = SessionBus(work, session.environment())
            try:
                run(args, work, session, bus, python)
            except BaseException:
                session.save_failure_screenshot(work)
                raise
            finally:
                bus.close()
        ok = True
        print("desktop e2e: 1 passed, 0 failed")
    except (CheckFailed, XSessionError) as failure:
        print(f"desktop e2e: FAILED: {failure}", file=sys.stderr)
    finally:
        if ok and not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"desktop e2e: the run's files are in {work}", file=sys.stderr)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
