"""Drives the Quillmarrow window on an XSession as a person would: the File menu, the file
dialogs, the option buttons, the scroll bar arrows and the buttons.

The window exposes nothing to the outside but its pixels, so controls are found where the
window's fixed layout puts them: every control has a design place in client pixels, and the
strip's right-hand buttons move with the pane width w = (client width - 24) div 2. The client
area's top-left is measured on the screen (the first row under the menu bar that shows the
window's background colour), so the menu bar's height may be anything.
"""

import subprocess
import time

from xsession import XSessionError

WINDOW_TITLE = "Quillmarrow"
OPEN_TITLE = "ﾌｧｲﾙを開く"
SAVE_TITLE = "ﾌｧｲﾙ名を付けて保存"
BACKGROUND = (224, 224, 224)

# Design rectangles (x, y, width, height) in client pixels: a child's place plus its frame's.
FRAME = [(8, 4, 233, 57), (244, 4, 93, 57), (340, 4, 165, 57)]
VS_STRETCH = (8 + 12, 4 + 20, 69, 17)
HS_DIF = (244 + 12, 4 + 20, 69, 17)
OPT = [(340 + 12, 4 + 16, 69, 17), (340 + 12, 4 + 36, 69, 17)]
CMD_START = (340 + 84, 4 + 20, 73, 29)
PIC_B_LEFT, PIC_B_TOP = 512, 8
CMD_CAN = (PIC_B_LEFT + 8, PIC_B_TOP + 16, 65, 29)
PIC_BASE_TOP = 68


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


class QuillmarrowWindow:
    """The running program's main window."""

    def __init__(self, session, process, timeout=60.0):
        self.session = session
        self.process = process
        self.window = self._wait_for_main_window(timeout)
        self.left, self.top, self.width, self.height = session.geometry(self.window)
        self.client_top = self._measure_client_top(timeout)
        self.client_width = self.width
        self.client_height = self.top + self.height - self.client_top

    def _wait_for_main_window(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                raise XSessionError(f"the program ended with code {self.process.returncode} before showing its window")
            # Qt also maps nothing else under this title; the biggest one is the window itself.
            windows = self.session.find_windows(WINDOW_TITLE, pid=self.process.pid)
            if windows:
                return max(windows, key=lambda w: self.session.geometry(w)[2] * self.session.geometry(w)[3])
            if time.monotonic() > deadline:
                raise XSessionError(f"the window {WINDOW_TITLE!r} did not appear within {timeout} s")
            time.sleep(0.05)

    def _measure_client_top(self, timeout):
        # The first row, from the top of the window, whose left edge shows the form's colour:
        # the menu bar above it is in the style's own colours.
        def client_row(image):
            return any(image.pixel(0, y) == BACKGROUND for y in range(image.height))

        image = self.session.wait_for_pixels(
            (self.left + 2, self.top, 1, min(self.height, 80)), client_row, timeout, "the window to be painted"
        )
        for y in range(image.height):
            if image.pixel(0, y) == BACKGROUND:
                return self.top + y
        raise XSessionError("no client area found")

    # Geometry.

    @property
    def pane_width(self):
        return (self.client_width - 24) // 2

    def to_screen(self, x, y):
        return (self.left + x, self.client_top + y)

    def rect_to_screen(self, rect):
        x, y = self.to_screen(rect[0], rect[1])
        return (x, y, rect[2], rect[3])

    def cmd_end(self):
        return (PIC_B_LEFT + self.pane_width - 73, PIC_B_TOP + 16, 65, 29)

    def cmd_clear(self):
        return (PIC_B_LEFT + self.pane_width - 73 - 4 - 65, PIC_B_TOP + 16, 65, 29)

    def pic_base(self, index):
        w = self.pane_width
        return (8 if index == 0 else w + 16, PIC_BASE_TOP, w, self.client_height - 80)

    def pane_origin(self, index):
        """Client position of P(index)'s top-left pixel, inside the frame's 2-pixel border."""
        x, y, _, _ = self.pic_base(index)
        return (x + 2, y + 2)

    # Actions.

    def idle(self):
        """Waits until the window has handled all input sent so far (see XSession.wait_until_idle)."""
        self.session.wait_until_idle(self.window)

    def wait_until_active(self, timeout=30.0):
        """Waits until the window has the keyboard focus and has handled its activation.

        The window's own buttons take a release as a click only while they know the window
        is active, which they learn from its activation. With no window manager nothing gives
        the focus back once a dialog has closed; the harness does, as a window manager would."""
        if self.session.focused_window() != self.window:
            self.session.focus(self.window)
        self.session.wait_for_focus(self.window, timeout)
        self.idle()

    def click_at(self, x, y):
        """A left click at client (x, y) on the active window: the pointer moves there first
        (the buttons light up on the move), and the click is handled before it moves on."""
        self.wait_until_active()
        self.session.move(*self.to_screen(x, y))
        self.idle()
        self.session.click(*self.to_screen(x, y))
        self.idle()

    def click(self, rect):
        self.click_at(*centre(rect))

    def deactivate(self):
        """Makes the window inactive, and waits until it has handled that. Qt takes a window
        that lost the keyboard focus as inactive only after a while (in case the focus is just
        moving to another of its windows); a second is well past that."""
        self.session.unfocus()
        time.sleep(1.0)
        self.idle()

    def tap(self, rect):
        """A tap on the control, on the window as it is (active or not): the pointer comes to
        rest there first, then the press and release follow back to back."""
        x, y = self.to_screen(*centre(rect))
        self.session.move(x, y)
        self.idle()
        self.session.tap(x, y)
        self.idle()

    def park_pointer(self):
        """Moves the pointer to an empty spot, so that no control shows a hover look."""
        self.session.move(*self.to_screen(self.client_width - 4, self.client_height - 4))
        self.idle()

    def grab(self, rect):
        return self.session.grab(*self.rect_to_screen(rect))

    def _menu_command(self, downs):
        """Opens the ﾌｧｲﾙ menu with a click on its title and picks an entry with the keyboard."""
        self.wait_until_active()
        before = set(self.session.top_level_windows())
        menu_bar_height = self.client_top - self.top
        self.session.click(self.left + 16, self.top + menu_bar_height // 2)
        deadline = time.monotonic() + 30
        while not (set(self.session.top_level_windows()) - before):
            if time.monotonic() > deadline:
                raise XSessionError("the ﾌｧｲﾙ menu did not open")
            time.sleep(0.05)
        self.session.key(*(["Down"] * downs), "Return")

    def _answer_file_dialog(self, title, path, before, timeout):
        """Answers the dialog that opens after the windows in before were shown."""
        dialog = self.session.wait_for_window(title, pid=self.process.pid, timeout=timeout, exclude=before)
        self.session.wait_for_focus(dialog)
        # The file-name box has the focus: replace whatever it holds with the path.
        self.session.key("ctrl+a")
        self.session.type_text(path)
        self.idle()
        # While typing, the box's completer may list a folder's entries in a popup, which
        # would take the Return. Escape closes only the popup; without one it would cancel
        # the dialog, so it is pressed only while a popup is shown.
        deadline = time.monotonic() + timeout
        while True:
            time.sleep(0.4)
            shown = set(self.session.top_level_windows())
            # A Return with the dialog gone would reach the window's focused button instead.
            if dialog not in shown:
                raise XSessionError(f"the {title!r} dialog closed before its path was confirmed")
            popups = shown - before - {dialog}
            if popups:
                if time.monotonic() > deadline:
                    raise XSessionError(f"the {title!r} dialog's completer popup does not close")
                self.session.key("Escape")
                continue
            self.returned_at = time.monotonic()
            self.session.key("Return")
            # Once the window has handled the Return, the dialog is gone, unless a popup that
            # opened meanwhile took it; only then is it pressed again.
            self.idle()
            try:
                self.session.wait_until_gone(dialog, 1.0)
                return
            except XSessionError:
                if time.monotonic() > deadline:
                    raise

    def open_file(self, path, timeout=30.0):
        """ﾌｧｲﾙ > 開く..., then the path typed into the dialog's file-name box and Return (its
        time, on the monotonic clock, is then in returned_at)."""
        before = set(self.session.top_level_windows())
        self._menu_command(1)
        self._answer_file_dialog(OPEN_TITLE, path, before, timeout)

    def save_bmp(self, path, timeout=30.0):
        """ﾌｧｲﾙ > 名前を付けて保存(BMP)..."""
        before = set(self.session.top_level_windows())
        self._menu_command(2)
        self._answer_file_dialog(SAVE_TITLE, path, before, timeout)

    def save_jpg(self, path, timeout=30.0):
        """ﾌｧｲﾙ > 名前を付けて保存(JPG)..."""
        before = set(self.session.top_level_windows())
        self._menu_command(3)
        self._answer_file_dialog(SAVE_TITLE, path, before, timeout)

    def save_png(self, path, timeout=30.0):
        """ﾌｧｲﾙ > 名前を付けて保存(PNG)..."""
        before = set(self.session.top_level_windows())
        self._menu_command(4)
        self._answer_file_dialog(SAVE_TITLE, path, before, timeout)

    def save_svg(self, path, timeout=30.0):
        """ﾌｧｲﾙ > 名前を付けて保存(SVG)..."""
        before = set(self.session.top_level_windows())
        self._menu_command(5)
        self._answer_file_dialog(SAVE_TITLE, path, before, timeout)

    def save_pdf(self, path, timeout=30.0):
        """ﾌｧｲﾙ > 名前を付けて保存(PDF)..."""
        before = set(self.session.top_level_windows())
        self._menu_command(6)
        self._answer_file_dialog(SAVE_TITLE, path, before, timeout)

    def choose_pattern(self, number):
        """Clicks ﾊﾟﾀｰﾝ① or ﾊﾟﾀｰﾝ② on its round indicator."""
        x, y, _, h = OPT[number - 1]
        self.click_at(x + 7, y + h // 2)

    def click_hs_dif_arrow(self, right=True, times=1):
        """Clicks one of hsDif's arrow buttons, far enough apart not to make double clicks."""
        x, y, w, h = HS_DIF
        arrow_x = x + w - h // 2 - 1 if right else x + h // 2
        for _ in range(times):
            self.click_at(arrow_x, y + h // 2)
            time.sleep(0.6)

    def start(self):
        self.click(CMD_START)

    def wait_until_steady(self, rect, looks, timeout=30.0, what="the control to settle"):
        """Waits until the control shows one of the looks (Images) in two grabs in a row."""
        wanted = {look.rgb for look in looks}
        deadline = time.monotonic() + timeout
        while True:
            first = self.grab(rect).rgb
            time.sleep(0.3)
            if first in wanted and self.grab(rect).rgb == first:
                return
            if time.monotonic() > deadline:
                raise XSessionError(f"timed out after {timeout} s waiting for {what}")

    def wait_until_pane_shows_picture(self, timeout=30.0):
        """Waits until P(0) is shown: its top-left pixels are no longer the frame's colour."""
        x, y = self.to_screen(*self.pane_origin(0))
        self.session.wait_for_pixels(
            (x, y, 16, 16),
            lambda image: any(image.pixel(i, j) != BACKGROUND for i in range(16) for j in range(16)),
            timeout,
            "the opened picture to show",
        )

    def wait_until_finished(self, clear_face_before, timeout=300.0):
        """Waits for the end of a run: ｸﾘｱ is disabled until a run has ended, so its face
        changes from the look it had before スタート."""
        rect = self.rect_to_screen(self.cmd_clear())
        self.session.wait_for_pixels(
            rect, lambda image: image.rgb != clear_face_before.rgb, timeout, "the run to finish (ｸﾘｱ enabled)"
        )

    def close_by_close_box(self, timeout=30.0):
        """Closes the window as its close box does, and waits for the program to end."""
        self.session.close_window(self.window)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise XSessionError(f"the program did not end within {timeout} s of closing its window") from None
