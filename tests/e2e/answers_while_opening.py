#!/usr/bin/env python3
"""End-to-end test: the window answers the desktop while it opens a big picture, on a private
Xvfb server with real X input.

A desktop asks a window whether it still answers with _NET_WM_PING and offers to force-quit one
whose answer is late; Qt answers from the window's thread, between two waits for events. While
quillmarrow (a copy of the build's, in a temporary folder) opens a big JPEG made here through
ﾌｧｲﾙ > 開く..., a second process sends the window a ping every 50 ms and notes when each answer
comes back. From the dialog's Return until the picture shows, every ping is answered, and the
longest wait for an answer is reported against the target of 0.2 s; it must stay under half
the open's time (under 0.2 s itself with --strict), which a window frozen by the
decoder never does. The user's input waits meanwhile and is not lost: a click on 効果指数's right
arrow made while the picture is still being decoded (the bar is disabled until the picture is
there) moves it from 10 to 11 once the picture is there.

--size WIDTHxHEIGHT sets the picture (10000x10000 by default; 31623x31623 is a gigapixel, for a
run by hand where the loader takes one; making it takes three bytes a pixel). Exit code 0 on success, 1 on a failed check.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import check, run_in_work_folder, stepper  # noqa: E402
from picture_checks import write_jpeg  # noqa: E402
from quillmarrow_ui import HS_DIF, QuillmarrowWindow  # noqa: E402
from xsession import _CLIENT_MESSAGE, _NO_EVENT_MASK, _PING_ANSWER_MASK, XSession, _load_xlib, _XEvent  # noqa: E402

PING_INTERVAL = 0.05
LONGEST_ANSWER = 0.2

step = stepper("answers")


# ---- The pinger, run as a process of its own ----------------------------------------------


def ping(display, window):
    """Sends window a _NET_WM_PING every PING_INTERVAL until terminated, then prints one line
    'sent<TAB>answered' per ping (monotonic seconds; answered is '-' for a ping not answered)."""
    xlib = _load_xlib()
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        print("no display", flush=True)
        return 1
    root = xlib.XDefaultRootWindow(dpy)
    protocols = xlib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    net_wm_ping = xlib.XInternAtom(dpy, b"_NET_WM_PING", 0)
    xlib.XSelectInput(dpy, root, _PING_ANSWER_MASK)
    xlib.XSync(dpy, 0)
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    sent, answered = {}, {}
    token = 0
    next_ping = time.monotonic()
    print("ready", flush=True)
    event = _XEvent()
    while not stopping:
        now = time.monotonic()
        if now >= next_ping:
            token += 1
            message = _XEvent()
            message.xclient.type = _CLIENT_MESSAGE
            message.xclient.send_event = 1
            message.xclient.window = window
            message.xclient.message_type = protocols
            message.xclient.format = 32
            message.xclient.data[0] = net_wm_ping
            message.xclient.data[1] = token
            message.xclient.data[2] = window
            xlib.XSendEvent(dpy, window, 0, _NO_EVENT_MASK, ctypes.byref(message))
            xlib.XFlush(dpy)
            sent[token] = time.monotonic()
            next_ping += PING_INTERVAL
        while xlib.XPending(dpy):
            xlib.XNextEvent(dpy, ctypes.byref(event))
            reply = event.xclient
            if reply.type == _CLIENT_MESSAGE and reply.data[0] == net_wm_ping and reply.data[1] in sent:
                answered.setdefault(reply.data[1], time.monotonic())
        time.sleep(0.001)
    for t in sorted(sent):
        print(f"{sent[t]:.6f}\t{answered[t]:.6f}" if t in answered else f"{sent[t]:.6f}\t-", flush=True)
    return 0


class Pinger:
    def __init__(self, display, window):
        self._process = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--ping", display, str(window)], stdout=subprocess.PIPE, text=True
        )
        line = self._process.stdout.readline().strip()
        check(line == "ready", f"the window cannot be pinged: {line or 'the pinger ended'}")

    def stop(self):
        """(sent, answered or None) for every ping, in order."""
        self._process.send_signal(signal.SIGTERM)
        out, _ = self._process.communicate(timeout=30)
        pings = []
        for line in out.splitlines():
            sent, answered = line.split("\t")
            pings.append((float(sent), None if answered == "-" else float(answered)))
        return pings


# ---- The test ------------------------------------------------------------------------------


def run(args, work):
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    program = shutil.copy(args.program, bin_dir)
    width, height = args.size
    big = os.path.join(work, "big.jpg")
    started = time.monotonic()
    write_jpeg(big, width, height)
    step(f"made {big}: {width} x {height}, {os.path.getsize(big) / 1e6:.1f} MB, in {time.monotonic() - started:.1f} s")

    with XSession(log_dir=work) as session:
        env = session.environment()
        env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, TMPDIR=work)
        os.chmod(work, 0o700)
        log = open(os.path.join(work, "quillmarrow.log"), "wb")
        process = subprocess.Popen([program], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            window = QuillmarrowWindow(session, process)
            window.idle()
            x, y, w, h = HS_DIF
            right_arrow = (x + w - h // 2 - 1, y + h // 2)
            lbl_dif = (x, y + 20, w, 13)  # lblDif, under hsDif in Frame(1)
            dif_before = window.grab(lbl_dif)

            step(f"opening it through the dialog, with a ping every {PING_INTERVAL * 1000:.0f} ms")
            pinger = Pinger(session.display, window.window)
            opened = time.monotonic()
            window.open_file(big)
            confirmed = window.returned_at
            # The window answers the harness at once while it decodes; its input waits.
            window.session.click(*window.to_screen(*right_arrow))
            clicked = time.monotonic()
            window.wait_until_pane_shows_picture(timeout=args.timeout)
            shown = time.monotonic()
            time.sleep(2 * LONGEST_ANSWER)  # for the answers to the last pings
            pings = pinger.stop()

            # The open proper: from the dialog's Return until the picture shows. With the decoder
            # on the window's thread the first answers would come with the picture.
            during = [(sent, answered) for sent, answered in pings if confirmed <= sent <= shown]
            dialog = [answered - sent for sent, answered in pings if opened <= sent < confirmed and answered]
            check(len(during) >= 3, f"only {len(during)} pings were sent during the open")
            unanswered = [sent - confirmed for sent, answered in during if answered is None]
            check(not unanswered, f"pings sent during the open were never answered (at {unanswered} s)")
            waits = [answered - sent for sent, answered in during]
            longest = max(waits)
            slow = [f"{wait * 1000:.0f} ms at {sent - confirmed:+.2f} s" for (sent, _), wait in zip(during, waits)
                    if wait > LONGEST_ANSWER / 2]
            if slow:
                step(f"slow answers (times from the dialog's Return): {', '.join(slow)}")
            duration = shown - confirmed
            step(
                f"{len(os.sched_getaffinity(0))} cores; the picture showed {duration:.2f} s after the dialog's Return; "
                f"{len(during)} pings meanwhile, the longest wait for an answer {longest * 1000:.0f} ms (target "
                f"{LONGEST_ANSWER * 1000:.0f} ms), the mean {sum(waits) / len(waits) * 1000:.0f} ms; in the dialog "
                f"before, the longest {max(dialog, default=0) * 1000:.0f} ms"
            )
            # A window frozen by the decode answers only at its end: its longest wait is the
            # open itself. One that goes on waiting for events meets the target; on a machine
            # too busy for that (other tests, a sanitizer build) it still answers many times
            # in the open, which is what is checked unless --strict asks for the target.
            limit = LONGEST_ANSWER if args.strict else max(LONGEST_ANSWER, duration / 2)
            check(
                longest < limit,
                f"the window took {longest:.3f} s to answer a ping during an open of {duration:.2f} s "
                f"(at most {limit:.3f} s)",
            )
            check(clicked < shown, "the picture showed before the click on the arrow; make it bigger to test the input")

            window.session.wait_for_pixels(
                window.rect_to_screen(lbl_dif),
                lambda image: image.rgb != dif_before.rgb,
                10.0,
                "the click made during the open to move 効果指数 once the picture is there",
            )
            step("the click made during the open moved 効果指数 once the picture was there")

            code = window.close_by_close_box(timeout=args.timeout)
            check(code == 0, f"the program ended with code {code}")
        except BaseException:
            session.save_failure_screenshot(work)
            raise
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            log.close()


def size(text):
    width, _, height = text.partition("x")
    return int(width), int(height)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--ping":
        return ping(sys.argv[2], int(sys.argv[3]))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the quillmarrow executable to test")
    parser.add_argument("--size", type=size, default=(10000, 10000), help="the picture, WIDTHxHEIGHT")
    parser.add_argument("--strict", action="store_true", help="fail when the target of 0.2 s is missed")
    parser.add_argument("--timeout", type=float, default=300.0)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    return run_in_work_folder("quillmarrow-answers-", args.keep, lambda work: run(args, work), step)


if __name__ == "__main__":
    sys.exit(main())
