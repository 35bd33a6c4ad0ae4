#!/usr/bin/env python3
"""End-to-end test of the view's zoom on a private Xvfb server with real X input.

quillmarrow (the build's) opens a 4032 x 3024 JPEG made here, named on its command line, and
draws its sketch at 100 %. Then, through the keys and the 表示 menu:

  1. Ctrl+0 (全体を表示): the photograph is whole in the left viewport and its sketch whole in
     the right one, at the same shown size, with no scroll bar; sampled screen pixels are the
     area averages of the photograph (as libjpeg decodes it) and of the sketch (as saved to a
     BMP file), the sketch's exactly.
  2. Ctrl+1 (実際のサイズ): both viewports are back, pixel for pixel, as before Ctrl+0.
  3. Ctrl with + (as the keyboard types it, with Shift), Ctrl+=, the keypad's + and Ctrl+-
     step the zoom by a quarter; Ctrl and the wheel too; F10, → → and Return pick 全体を表示.
  4. ｸﾘｱ, then ｽﾀｰﾄ at the fitting zoom: once the run is over, the right viewport shows the
     sketch whole, area-averaged as before.

Exit code 0 on success, 1 on a failed check.
"""

import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import check, run_in_work_folder, stepper  # noqa: E402
from picture_checks import decode_jpeg, read_bmp24, write_jpeg  # noqa: E402
from quillmarrow_ui import BACKGROUND, QuillmarrowWindow  # noqa: E402
from xsession import XSession  # noqa: E402

PICTURE = (4032, 3024)
BORDER = 2  # the viewports' sunken border
BAR = 16
TOLERANCE = 3  # per channel, between this script's JPEG decoding and the program's

step = stepper("zoom")


def fitting(room_width, room_height):
    width, height = PICTURE
    zoom = min(1.0, room_width / width, room_height / height)
    return zoom, max(1, round(width * zoom)), max(1, round(height * zoom))


def span(shown, shown_side, side):
    first = shown * side // shown_side
    return first, max((shown + 1) * side // shown_side, first + 1)


def area_average(rgb, full, shown, x, y):
    """The display pixel (x, y) of a picture (RGB bytes) of size full shown at size shown."""
    width = full[0]
    x0, x1 = span(x, shown[0], width)
    y0, y1 = span(y, shown[1], full[1])
    sums = [0, 0, 0]
    for row in range(y0, y1):
        line = rgb[(row * width + x0) * 3 : (row * width + x1) * 3]
        for c in range(3):
            sums[c] += sum(line[c::3])
    n = (x1 - x0) * (y1 - y0)
    return tuple(round(s / n) for s in sums)  # halves to even, as the window rounds


class Viewports:
    def __init__(self, window):
        self.window = window

    def inner(self, index):
        x, y, w, h = self.window.pic_base(index)
        return (x + BORDER, y + BORDER, w - 2 * BORDER, h - 2 * BORDER)

    def grab(self, index):
        return self.window.grab(self.window.pic_base(index))

    def shown_size(self, index):
        """The picture's shown width and height: up to the first column and row of the
        viewport's own colour along the top and left edges of its inner area."""
        image = self.window.grab(self.inner(index))
        width = next((x for x in range(image.width) if image.pixel(x, 2) == BACKGROUND), image.width)
        height = next((y for y in range(image.height) if image.pixel(2, y) == BACKGROUND), image.height)
        return width, height

    def wait_until_shown(self, index, size, what, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            now = self.shown_size(index)
            if now == size:
                return
            if time.monotonic() > deadline:
                check(False, f"{what}: the {('left', 'right')[index]} viewport shows {now}, not {size}")
            time.sleep(0.1)

    def wait_until_steady(self, timeout=30.0):
        deadline = time.monotonic() + timeout
        last = None
        while True:
            now = (self.grab(0).rgb, self.grab(1).rgb)
            if now == last:
                return now
            check(time.monotonic() < deadline, "the viewports do not settle")
            last = now
            time.sleep(0.4)


def check_whole(views, size, photo, sketch, what):
    """Both pictures whole at size in their viewports, no bar, and sampled pixels their area
    averages (the photograph's within TOLERANCE, the sketch's exactly)."""
    for index in (0, 1):
        views.wait_until_shown(index, size, what)
        x, y, w, h = views.inner(index)
        image = views.window.grab((x, y, w, h))
        # Beside and below the picture the viewport's colour, also where the bars would be: a
        # bar's own colours there would show it.
        points = [(size[0], size[1] // 2), (size[0] // 2, size[1]), (w // 2, h - BAR // 2), (w - BAR // 2, h - 3 * BAR)]
        for px, py in points:
            if px < w and py < h:
                check(image.pixel(px, py) == BACKGROUND, f"{what}: viewport {index} shows something at {px},{py}")
    for index, (rgb, width, height), tolerance in ((0, photo, TOLERANCE), (1, sketch, 0)):
        image = views.window.grab(views.inner(index))
        for sy in range(7):
            for sx in range(9):
                px = (2 * sx + 1) * size[0] // 18
                py = (2 * sy + 1) * size[1] // 14
                expected = area_average(rgb, (width, height), size, px, py)
                shown = image.pixel(px, py)
                check(max(abs(a - b) for a, b in zip(shown, expected)) <= tolerance,
                      f"{what}: viewport {index} shows {shown} at {px},{py}, its area average is {expected}")


def run(args, work):
    picture = os.path.join(work, "photo.jpg")
    write_jpeg(picture, *PICTURE)
    photo = decode_jpeg(picture)
    photo = (photo[2], photo[0], photo[1])
    with XSession(log_dir=work) as session:
        env = session.environment()
        env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, TMPDIR=work)
        os.chmod(work, 0o700)
        log = open(os.path.join(work, "quillmarrow.log"), "wb")
        process = subprocess.Popen([os.path.abspath(args.program), picture], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            window = QuillmarrowWindow(session, process)
            window.wait_until_pane_shows_picture()
            views = Viewports(window)
            room = views.inner(0)[2:]
            zoom, *size = fitting(*room)
            size = tuple(size)
            step(f"viewports of {room[0]} x {room[1]} inside: the whole picture at {zoom * 100:.1f} %, {size}")

            window.park_pointer()
            clear_before = window.grab(window.cmd_clear())
            window.start()
            window.park_pointer()
            window.wait_until_finished(clear_before, timeout=args.timeout)
            bmp = os.path.join(work, "sketch.bmp")
            window.save_bmp(bmp)
            deadline = time.monotonic() + 30
            while not os.path.exists(bmp):
                check(time.monotonic() < deadline, "the sketch was not saved")
                time.sleep(0.1)
            # The save's file may still be in the writing: its size is known once it is whole.
            time.sleep(1.0)
            width, height, rgb = read_bmp24(bmp)
            sketch = (rgb, width, height)
            check((width, height) == PICTURE, f"the sketch is {width} x {height}")
            window.park_pointer()
            before = views.wait_until_steady()
            step("the sketch is drawn at 100 %")

            window.wait_until_active()
            session.key("ctrl+0")
            check_whole(views, size, photo, sketch, "Ctrl+0")
            step("Ctrl+0: the photograph and its sketch are whole, area-averaged")

            window.wait_until_active()
            session.key("ctrl+1")
            after = views.wait_until_steady()
            check(after == before, "Ctrl+1 does not give back the view at 100 % pixel for pixel")
            step("Ctrl+1: the view at 100 % is back, pixel for pixel")

            # Steps of a quarter from the fitting zoom: the shown size follows.
            window.wait_until_active()
            session.key("ctrl+0")
            views.wait_until_shown(0, size, "Ctrl+0 again")
            expected = zoom
            for keys in (["ctrl+plus"], ["ctrl+equal"], ["ctrl+KP_Add"], ["ctrl+minus"], ["ctrl+KP_Subtract"]):
                expected = expected * 1.25 if "minus" not in keys[0] and "Subtract" not in keys[0] else expected / 1.25
                window.wait_until_active()
                session.key(*keys)
                shown = (round(PICTURE[0] * expected), round(PICTURE[1] * expected))
                # A zoomed-in picture may fill the viewport: only what fits is measured.
                views.wait_until_shown(0, (min(shown[0], room[0]), min(shown[1], room[1])), keys[0])
            step("Ctrl with +, =, the keypad's + and - and Ctrl+- step the zoom by a quarter")

            x, y = window.to_screen(*views.inner(1)[:2])
            session.move(x + 40, y + 40)
            window.idle()
            subprocess.run(["xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl"],
                           env=session.environment(), check=True)
            expected *= 1.25
            shown = (round(PICTURE[0] * expected), round(PICTURE[1] * expected))
            views.wait_until_shown(0, (min(shown[0], room[0]), min(shown[1], room[1])), "Ctrl and the wheel")
            step("Ctrl and the wheel over the right viewport zoom both")

            window.wait_until_active()
            # ﾌｧｲﾙ, 編集, 表示: the view menu is two to the right of the file menu.
            session.key("F10")
            time.sleep(0.5)
            for _ in range(2):
                session.key("Right")
                time.sleep(0.5)
            session.key("Return")
            views.wait_until_shown(0, size, "表示 > 全体を表示")
            step("F10, → → and Return: 表示 > 全体を表示")

            clear_face = window.grab(window.cmd_clear())
            window.click(window.cmd_clear())
            window.park_pointer()
            deadline = time.monotonic() + 30
            while window.grab(window.cmd_clear()).rgb == clear_face.rgb:
                check(time.monotonic() < deadline, "ｸﾘｱ did not clear")
                time.sleep(0.1)
            clear_before = window.grab(window.cmd_clear())
            window.start()
            window.park_pointer()
            window.wait_until_finished(clear_before, timeout=args.timeout)
            views.wait_until_steady()
            check_whole(views, size, photo, sketch, "a run at the fitting zoom")
            step("a run at the fitting zoom ends with the sketch whole, area-averaged")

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the quillmarrow executable to test")
    parser.add_argument("--timeout", type=float, default=300.0)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    return run_in_work_folder("quillmarrow-zoom-", args.keep, lambda work: run(args, work), step)


if __name__ == "__main__":
    sys.exit(main())
