#!/usr/bin/env python3
"""End-to-end test: the window paints its controls before it opens a picture named on its
command line, every time, on a private Xvfb server.

quillmarrow (the build's) is started several times with a big JPEG made here on its command
line, the pointer resting where the window comes up. From the moment the window exists until
the picture shows, the script reads, as fast as it can, the pointer's picture from the server
(XFixesGetCursorImage) and a few of the window's pixels. The open shows the busy pointer for as
long as it works; at no moment may the pointer show as busy over a window whose controls are
not painted yet (an X window not drawn yet is black), and in every start the painted controls
must be seen while the picture is still being opened. A screenshot of each start's first
painted moment is kept in the work folder with --keep.

The picture is 12000 x 10000 pixels, so lbl_Size_S reads "12000 * 10000": one line of it would
run under 縮小. Once the picture is there, the label's text must stand in two lines, clear of the
button.

Exit code 0 on success, 1 on a failed check.
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from busy_pointer import BUSY_NAMES, _CursorImage  # noqa: E402
from checks import check, run_in_work_folder, stepper  # noqa: E402
from picture_checks import write_jpeg  # noqa: E402
from quillmarrow_ui import BACKGROUND, FRAME, WINDOW_TITLE  # noqa: E402
from xsession import XSession, XSessionError  # noqa: E402

PICTURE = (12000, 10000)
# 縮小 (cmd_Stretch) and lbl_Size_S's design left, in Frame(0).
CMD_STRETCH_LEFT = 176
SIZE_LABEL_LEFT = 92

step = stepper("startup")


class PointerReader:
    """The name of the pointer's picture on the server, read through XFIXES."""

    def __init__(self, display):
        self._xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self._xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
        self._xlib.XOpenDisplay.restype = ctypes.c_void_p
        self._xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._xlib.XFree.argtypes = [ctypes.c_void_p]
        self._xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xfixes.XFixesQueryExtension.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        self._xfixes.XFixesQueryVersion.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        self._xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
        self._xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self._dpy = self._xlib.XOpenDisplay(display.encode())
        first, second = ctypes.c_int(), ctypes.c_int()
        if not self._dpy or not self._xfixes.XFixesQueryExtension(self._dpy, ctypes.byref(first), ctypes.byref(second)):
            raise XSessionError("the X server has no XFIXES")
        major, minor = ctypes.c_int(4), ctypes.c_int(0)
        self._xfixes.XFixesQueryVersion(self._dpy, ctypes.byref(major), ctypes.byref(minor))

    def name(self):
        image = self._xfixes.XFixesGetCursorImage(self._dpy)
        if not image:
            return "-"
        name = image.contents.name
        self._xlib.XFree(image)
        return name.decode() if name else "-"

    def close(self):
        self._xlib.XCloseDisplay(self._dpy)


def controls_painted(image):
    """Whether the strip of control groups shows the window's colour: an X window not drawn
    yet is black."""
    return sum(image.pixel(x, y) == BACKGROUND for y in range(0, image.height, 4) for x in range(0, 500, 5)) > 100


def find_window(session, process, timeout=60.0):
    deadline = time.monotonic() + timeout
    while True:
        check(process.poll() is None, f"the program ended with code {process.returncode}")
        windows = session.find_windows(WINDOW_TITLE, pid=process.pid)
        if windows:
            return max(windows, key=lambda w: session.geometry(w)[2] * session.geometry(w)[3])
        if time.monotonic() > deadline:
            raise XSessionError(f"the window did not appear within {timeout} s")
        time.sleep(0.002)


def client_top(session, left, top):
    """The first row under the menu bar that shows the window's colour, on the screen."""
    image = session.grab(left + 2, top, 1, 80)
    for y in range(image.height):
        if image.pixel(0, y) == BACKGROUND:
            return top + y
    raise XSessionError("no client area found")


def check_size_label(session, left, top):
    """lbl_Size_S's text, from the label's left to 縮小: two lines, the button not reached."""
    frame_left, frame_top, _, frame_height = FRAME[0]
    x0 = left + frame_left + SIZE_LABEL_LEFT - 10
    x1 = left + frame_left + CMD_STRETCH_LEFT
    image = session.grab(x0, top + frame_top + 14, x1 - x0, frame_height - 16)
    dark = [(x, y) for y in range(image.height) for x in range(image.width) if max(image.pixel(x, y)) < 100]
    check(dark, "lbl_Size_S shows no text")
    rows = sorted({y for _, y in dark})
    lines = 1 + sum(1 for a, b in zip(rows, rows[1:]) if b > a + 1)
    rightmost = max(x for x, _ in dark) + x0 - left - frame_left
    check(lines == 2, f"lbl_Size_S's text stands in {lines} line(s), not 2")
    check(rightmost < CMD_STRETCH_LEFT - 1, f"lbl_Size_S's text reaches x {rightmost} of Frame(0), under 縮小")


def one_start(session, program, env, work, picture, index, keep):
    pointer = PointerReader(session.display)
    log = open(os.path.join(work, f"quillmarrow-{index}.log"), "wb")
    process = subprocess.Popen([program, picture], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        window = find_window(session, process)
        left, top, width, height = session.geometry(window)
        strip = (left, top, width, 100)
        pane = (left + 40, top + 160, 8, 8)
        busy_looks = 0
        busy_unpainted = 0
        painted_at = None
        shown_at = None
        samples = 0
        started = time.monotonic()
        deadline = started + 120
        while shown_at is None:
            check(time.monotonic() < deadline, "the picture did not show within 120 s")
            check(process.poll() is None, f"the program ended with code {process.returncode}")
            busy = pointer.name() in BUSY_NAMES
            image = session.grab(*strip)
            painted = controls_painted(image)
            samples += 1
            busy_looks += busy
            if busy and not painted:
                busy_unpainted += 1
            if painted and painted_at is None:
                painted_at = time.monotonic() - started
                if keep:
                    session.grab().save_png(os.path.join(work, f"start-{index}-painted.png"))
            if painted:
                pixels = session.grab(*pane)
                if any(pixels.pixel(i, j) != BACKGROUND for i in range(8) for j in range(8)):
                    shown_at = time.monotonic() - started
        step(f"start {index}: controls painted at {painted_at:.2f} s, the picture at {shown_at:.2f} s "
             f"({samples} looks, {busy_looks} with the busy pointer)")
        check(busy_unpainted == 0,
              f"start {index}: the pointer showed as busy over the unpainted window ({busy_unpainted} looks)")
        check(painted_at < shown_at, f"start {index}: the controls and the picture came in the same look")
        if index == 0:
            check_size_label(session, left, client_top(session, left, top))
            step("lbl_Size_S reads its two lines beside 縮小, clear of it")
    except BaseException:
        session.save_failure_screenshot(work)
        raise
    finally:
        pointer.close()
        if process.poll() is None:
            process.kill()
            process.wait()
        log.close()


def run(args, work):
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    program = shutil.copy(args.program, bin_dir)
    picture = os.path.join(work, "big.jpg")
    write_jpeg(picture, *PICTURE)
    step(f"made {picture}: {PICTURE[0]} x {PICTURE[1]}, {os.path.getsize(picture) / 1e6:.1f} MB")
    with XSession(log_dir=work) as session:
        env = session.environment()
        env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, TMPDIR=work)
        os.chmod(work, 0o700)
        # Where the window will come up: its pointer is the one the server shows.
        session.move(session.width // 2, session.height // 2)
        for index in range(args.starts):
            one_start(session, program, env, work, picture, index, args.keep)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the quillmarrow executable to test")
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    return run_in_work_folder("quillmarrow-startup-", args.keep, lambda work: run(args, work), step)


if __name__ == "__main__":
    sys.exit(main())
