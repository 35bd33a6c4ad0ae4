#!/usr/bin/env python3
"""End-to-end test: the result leaving the window in its other forms, on a private Xvfb server
with real X input.

The build's quillmarrow opens a photograph named on its command line and sketches it (ﾊﾟﾀｰﾝ①,
effect index 10). Then, through the ﾌｧｲﾙ menu and the real save dialogs, with bare names typed:
  - 名前を付けて保存(PNG)... "drawing" writes drawing.png, byte for byte the companion's PNG
    of the same picture and settings;
  - 名前を付けて保存(SVG)... and (PDF)... write drawing.svg and drawing.pdf, the companion's
    files at --dpi 300;
  - Ctrl+C puts the PNG's very bytes on the clipboard as image/png (read back with xclip);
  - a picture put on the clipboard as image/png (with xclip) and Ctrl+V shows in the source
    pane, pixel for pixel;
  - Ctrl+P opens Qt's print dialog, and its Print to File (PDF), the only printer without a
    print server, writes the PDF file it names.
A second start of the program on a noisy picture, whose dense drawing takes a while to trace:
the SVG save's progress dialog shows, Escape cancels it, and nothing is left in the folder and
no message shows. Exit code 0 on success, 1 on a failed check.
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import time
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import CheckFailed, check, run_in_work_folder, stepper  # noqa: E402
from quillmarrow_ui import SAVE_TITLE, QuillmarrowWindow  # noqa: E402
from xsession import XSession  # noqa: E402

step = stepper("export")


def write_png(path, width, height, pixel):
    """An 8-bit RGB PNG whose pixel (x, y) is pixel(x, y), an (r, g, b) tuple."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 1)))
        f.write(chunk(b"IEND", b""))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def companion(sketch, picture, output, *options):
    result = subprocess.run([sketch, *options, picture, output], capture_output=True, text=True, timeout=120)
    check(result.returncode == 0, f"the companion failed: {result.stderr}")
    return read(output)


def start(session, program, picture, work, env):
    log = open(os.path.join(work, f"quillmarrow-{os.path.basename(picture)}.log"), "wb")
    process = subprocess.Popen([program, picture], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT)
    window = QuillmarrowWindow(session, process)
    window.wait_until_pane_shows_picture()
    return process, window


def sketch_it(window):
    clear_face = window.grab(window.cmd_clear())
    window.start()
    window.wait_until_finished(clear_face)
    window.idle()


def no_message(session, process, before):
    """No window of the program's has opened since before (a message box would be one)."""
    shown = [w for w in session.top_level_windows() if w not in before and session.pid(w) == process.pid]
    check(not shown, f"the program shows {[session.name(w) for w in shown]}")


def clipboard(env, *arguments, data=None):
    return subprocess.run(
        ["xclip", "-selection", "clipboard", *arguments], input=data, capture_output=True, env=env, timeout=30
    )


def run(args, work):
    out = os.path.join(work, "out")
    os.makedirs(out)
    with XSession(log_dir=work) as session:
        env = session.environment()
        env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work)
        os.chmod(work, 0o700)
        process, window = start(session, args.program, args.picture, work, env)
        try:
            sketch_it(window)
            step("the photograph sketched")

            window.save_png(os.path.join(out, "drawing"))
            window.save_svg(os.path.join(out, "drawing"))
            window.save_pdf(os.path.join(out, "drawing"))
            window.idle()
            png = os.path.join(out, "drawing.png")
            for kind in ("png", "svg", "pdf"):
                check(os.path.exists(os.path.join(out, f"drawing.{kind}")), f"no drawing.{kind}: {os.listdir(out)}")
            check(read(png) == companion(args.sketch, args.picture, os.path.join(work, "c.png")),
                  "the window's PNG is not the companion's")
            for kind in ("svg", "pdf"):
                theirs = companion(args.sketch, args.picture, os.path.join(work, f"c.{kind}"), "--dpi", "300")
                check(read(os.path.join(out, f"drawing.{kind}")) == theirs, f"the window's {kind} is not the companion's")
            step("PNG, SVG and PDF saved under bare names: the companion's bytes")

            session.key("ctrl+c")
            window.idle()
            targets = clipboard(env, "-t", "TARGETS", "-o").stdout.decode().split()
            check("image/png" in targets, f"the clipboard offers {targets}")
            check(clipboard(env, "-t", "image/png", "-o").stdout == read(png), "the clipboard's PNG is not the saved one")
            step(f"Ctrl+C: the PNG on the clipboard (offered: {' '.join(sorted(targets))})")

            pasted = os.path.join(work, "pasted.png")
            colour = lambda x, y: ((x * 4) & 0xFF, (y * 5) & 0xFF, 200 if (x // 8 + y // 8) % 2 else 30)  # noqa: E731
            write_png(pasted, 64, 48, colour)
            owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", "image/png", "-i", pasted], env=env)
            owner.wait(30)
            time.sleep(0.3)
            session.key("ctrl+v")
            window.idle()
            time.sleep(0.5)
            x, y = window.to_screen(*window.pane_origin(0))
            image = session.grab(x, y, 64, 48)
            wrong = [(i, j) for j in range(48) for i in range(64) if image.pixel(i, j) != colour(i, j)]
            check(not wrong, f"the source pane does not show the pasted picture at {wrong[:5]}")
            step("Ctrl+V: the clipboard's picture in the source pane, pixel for pixel")

            before = set(session.top_level_windows())
            session.key("ctrl+p")
            dialog = session.wait_for_window("印刷", pid=process.pid, exclude=before)
            session.wait_for_focus(dialog)
            # Qt's dialog without a print server: Print to File (PDF), to the document's name in
            # the working folder.
            printed = os.path.join(work, "Quillmarrow.pdf")
            session.key("Return")
            session.wait_until_gone(dialog)
            deadline = time.monotonic() + 30
            while not os.path.exists(printed):
                check(time.monotonic() < deadline, f"nothing printed to {printed}")
                time.sleep(0.1)
            window.idle()
            check(read(printed).startswith(b"%PDF-"), "the printed file is no PDF")
            no_message(session, process, before)
            step("Ctrl+P: the print dialog, printed to a PDF file")
        except BaseException:
            session.save_failure_screenshot(work)
            raise
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

        noise = os.path.join(work, "noise.png")
        random.seed(3)
        rows = [bytes(random.randrange(100, 128) for _ in range(args.noise)) for _ in range(64)]
        write_png(noise, args.noise, args.noise, lambda x, y: (rows[y % 64][x],) * 3)
        process, window = start(session, args.program, noise, work, env)
        try:
            sketch_it(window)
            window.save_svg(os.path.join(out, "dense"))
            # The save dialog is gone by now; the window of that title coming next is the
            # progress dialog.
            before = set(session.top_level_windows())
            progress = session.wait_for_window(SAVE_TITLE, pid=process.pid, exclude=before, timeout=60)
            step("a dense drawing: the trace's progress dialog shows")
            session.wait_for_focus(progress)
            session.key("Escape")
            session.wait_until_gone(progress, 10)
            window.idle()
            time.sleep(0.5)
            left = sorted(f for f in os.listdir(out) if f.startswith("dense") or f.startswith(".quillmarrow"))
            check(not left, f"a cancelled save left {left}")
            no_message(session, process, before)
            check(process.poll() is None, "the program ended")
            step("Escape cancelled it: no file, no message")
        except BaseException:
            session.save_failure_screenshot(work)
            raise
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the quillmarrow executable to test")
    parser.add_argument("--sketch", required=True, help="the quillmarrow-sketch executable to compare with")
    parser.add_argument("--picture", required=True, help="the photograph to sketch")
    parser.add_argument("--noise", type=int, default=2500, help="the side of the noisy picture")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    args.program, args.sketch, args.picture = (os.path.abspath(p) for p in (args.program, args.sketch, args.picture))
    return run_in_work_folder("quillmarrow-export-", args.keep, lambda work: run(args, work), step)


if __name__ == "__main__":
    sys.exit(main())
