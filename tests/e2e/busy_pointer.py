#!/usr/bin/env python3
"""End-to-end test of the busy pointer, on a private Xvfb server with real X input.

Opening and reducing a big picture keep the window at work for a moment (its input waits
meanwhile); the pointer must show as busy on the real screen for that moment (the X server must have been told before
the work starts, not once it is over), and show the window's own pointer again afterwards. A
sketch run, which shows its own progress, must never show it.

  1. quillmarrow (a copy of the build's, in a temporary folder) opens a small picture, then
     a big bitmap made here, through ﾌｧｲﾙ > 開く...;
  2. VS_Stretch's left arrow (99 %) and 縮小 reduce the big picture;
  3. ｽﾀｰﾄ runs pattern 1 over the reduced picture to its end.

While each step runs, a second process reads the pointer's picture from the server
(XFixesGetCursorImage) every few milliseconds. Exit code 0 on success, 1 on a failed check.
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import check, run_in_work_folder, stepper  # noqa: E402
from quillmarrow_ui import FRAME, VS_STRETCH, QuillmarrowWindow  # noqa: E402
from xsession import XSession  # noqa: E402

BUSY_NAMES = {"wait", "watch"}
# 縮小 (cmd_Stretch) in client pixels: its place in Frame(0).
CMD_STRETCH = (FRAME[0][0] + 176, FRAME[0][1] + 20, 49, 29)

step = stepper("busy")


# ---- The pointer watcher, run as a process of its own --------------------------------------


class _CursorImage(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_short),
        ("y", ctypes.c_short),
        ("width", ctypes.c_ushort),
        ("height", ctypes.c_ushort),
        ("xhot", ctypes.c_ushort),
        ("yhot", ctypes.c_ushort),
        ("cursor_serial", ctypes.c_ulong),
        ("pixels", ctypes.POINTER(ctypes.c_ulong)),
        ("atom", ctypes.c_ulong),
        ("name", ctypes.c_char_p),
    ]


def watch_pointer(display):
    """Prints a line 'seconds<TAB>name<TAB>picture' whenever the pointer's picture changes, until
    terminated. An animated pointer's later frames carry no name; they print as '-'."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    dpy = xlib.XOpenDisplay(display.encode())
    first, second = ctypes.c_int(), ctypes.c_int()
    if not dpy or not xfixes.XFixesQueryExtension(dpy, ctypes.byref(first), ctypes.byref(second)):
        print("no XFIXES", flush=True)
        return 1
    major, minor = ctypes.c_int(4), ctypes.c_int(0)
    xfixes.XFixesQueryVersion(dpy, ctypes.byref(major), ctypes.byref(minor))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    start = time.monotonic()
    last = None
    # "ready" follows the first sample, so that the step's first picture is the pointer as it
    # was before the step, however late a busy machine lets the watcher start.
    announced = False
    while True:
        image = xfixes.XFixesGetCursorImage(dpy)
        if image:
            c = image.contents
            pixels = ctypes.string_at(c.pixels, c.width * c.height * ctypes.sizeof(ctypes.c_ulong))
            name = c.name.decode() if c.name else "-"
            picture = f"{c.width}x{c.height}+{c.xhot}+{c.yhot}:{hash(pixels) & 0xFFFFFFFF:08x}"
            xlib.XFree(image)
            if (name, picture) != last:
                print(f"{time.monotonic() - start:.3f}\t{name}\t{picture}", flush=True)
                last = (name, picture)
        if not announced:
            print("ready", flush=True)
            announced = True
        time.sleep(0.002)


class PointerWatch:
    """The watcher process over one step: what the pointer showed, in order."""

    def __init__(self, display):
        self._process = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--watch-pointer", display],
            stdout=subprocess.PIPE,
            text=True,
        )
        self._lines = []
        self._lock = threading.Lock()
        while True:
            line = self._process.stdout.readline()
            if line.strip() == "ready":
                break
            check(line.count("\t") == 2, f"the pointer cannot be watched: {line.strip() or 'the watcher ended'}")
            self._lines.append(line.rstrip("\n"))
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self._process.stdout:
            with self._lock:
                self._lines.append(line.rstrip("\n"))

    def _seen(self):
        with self._lock:
            lines = list(self._lines)
        seen = []
        for line in lines:
            parts = line.split("\t")
            if len(parts) == 3:
                seen.append((parts[1], parts[2]))
        return seen

    def wait_until_busy_ends(self, timeout=60.0):
        """Waits until the pointer has shown as busy and then as a named pointer again. The
        window answers the harness's pings while it works (its input waits), so that it seems
        idle long before the work is done; the pointer tells when it is."""
        deadline = time.monotonic() + timeout
        while True:
            names = named(self._seen())
            busy_at = [i for i, name in enumerate(names) if name in BUSY_NAMES]
            if busy_at and busy_at[-1] + 1 < len(names):
                return
            if time.monotonic() > deadline:
                return  # the checks on what was seen say what went wrong
            time.sleep(0.02)

    def stop(self):
        """The (name, picture) pairs seen, in order."""
        self._process.terminate()
        self._process.wait(timeout=30)
        self._reader.join(timeout=30)
        return self._seen()


def busy_seen(seen):
    return any(name in BUSY_NAMES for name, _ in seen)


def named(seen):
    """The names in order, an animated pointer's unnamed frames left out."""
    return [name for name, _ in seen if name != "-"]


# ---- The test ------------------------------------------------------------------------------


def write_bmp(path, width, height):
    """A 24-bit bitmap whose rows repeat a few gradients: made quickly, big to decode."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for k in range(8):
        row = bytearray(stride)
        row[0 : width * 3 : 3] = bytes((x + 30 * k) & 0xFF for x in range(width))
        row[1 : width * 3 : 3] = bytes((x >> 3) & 0xFF for x in range(width))
        row[2 : width * 3 : 3] = bytes([(k * 32) & 0xFF]) * width
        rows.append(bytes(row))
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0))
        for y in range(height):
            f.write(rows[y % 8])


def run(args, work):
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    # A copy of its own: the settings file it writes beside itself stays in the temporary folder.
    program = shutil.copy(args.program, bin_dir)
    small = shutil.copy(args.picture, work)
    big = os.path.join(work, "big.bmp")
    write_bmp(big, 8000, 6000)

    with XSession(log_dir=work) as session:
        env = session.environment()
        env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, TMPDIR=work)
        os.chmod(work, 0o700)
        log = open(os.path.join(work, "quillmarrow.log"), "wb")
        process = subprocess.Popen([program], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            window = QuillmarrowWindow(session, process)
            step(f"opening {small}")
            window.open_file(small)
            window.wait_until_pane_shows_picture()
            window.idle()

            step(f"opening {big} (8000 x 6000) while the pointer is watched")
            watch = PointerWatch(session.display)
            window.open_file(big)
            watch.wait_until_busy_ends()
            window.idle()
            seen = watch.stop()
            step(f"pointers seen: {named(seen)}")
            check(busy_seen(seen), "the pointer did not show as busy while the big picture was opened")
            check(seen[-1][0] not in BUSY_NAMES, "the pointer still shows as busy after the open")
            check(seen[-1] == seen[0], "the window's own pointer did not come back after the open")

            step("VS_Stretch to 99 %, then 縮小, while the pointer is watched")
            x, y, w, h = VS_STRETCH
            window.click_at(x + h // 2, y + h // 2)
            window.session.move(*window.to_screen(*centre(CMD_STRETCH)))
            window.idle()
            watch = PointerWatch(session.display)
            window.click_at(*centre(CMD_STRETCH))
            watch.wait_until_busy_ends()
            window.idle()
            seen = watch.stop()
            step(f"pointers seen: {named(seen)}")
            check(busy_seen(seen), "the pointer did not show as busy while the picture was reduced")
            check(seen[-1] == seen[0], "the button's own pointer did not come back after the reduction")

            step("ｽﾀｰﾄ, while the pointer is watched")
            window.park_pointer()
            clear_before = window.grab(window.cmd_clear())
            watch = PointerWatch(session.display)
            window.start()
            window.park_pointer()
            window.wait_until_finished(clear_before, timeout=args.run_timeout)
            seen = watch.stop()
            step(f"pointers seen: {named(seen)}")
            check(not busy_seen(seen), "the pointer showed as busy during a run")

            code = window.close_by_close_box()
            check(code == 0, f"the program ended with code {code}")
        except BaseException:
            session.save_failure_screenshot(work)
            raise
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            log.close()


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--watch-pointer":
        return watch_pointer(sys.argv[2])
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the quillmarrow executable to test")
    parser.add_argument("--picture", required=True, help="a small picture to open first")
    parser.add_argument("--run-timeout", type=float, default=300.0)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    return run_in_work_folder("quillmarrow-busy-", args.keep, lambda work: run(args, work), step)


if __name__ == "__main__":
    sys.exit(main())
