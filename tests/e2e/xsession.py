"""A private X server for driving a program the way a person would.

XSession starts Xvfb on a display it picks itself (-displayfd, so two runs never collide),
sends real input through xdotool (XTEST: the program sees ordinary pointer and key events),
and reads the screen through libX11 with ctypes, so that nothing beyond python3, Xvfb and
xdotool is needed. Coordinates are root-window pixels, origin at the top-left; rectangles are
half-open (x, y, width, height). Pixels are (red, green, blue) tuples.

Xvfb has no window manager, so there is no title bar to click: Close() sends the window the
WM_DELETE_WINDOW message of the WM_PROTOCOLS protocol, which is exactly what a window manager
sends when its close box is clicked (Qt turns it into the window's close event). xdotool's
windowkill and X's DestroyWindow would instead tear the window down without asking it.
"""

import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import time
import zlib

# Xlib constants.
_PROPERTY_ANY = 0
_ZPIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF
_CLIENT_MESSAGE = 33
_NO_EVENT_MASK = 0
_IS_VIEWABLE = 2
# Programs send ping answers to the root window for StructureNotify or SubstructureNotify
# (with SubstructureRedirect, which only a window manager may select).
_PING_ANSWER_MASK = (1 << 17) | (1 << 19)


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int),
        ("y", ctypes.c_int),
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("border_width", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong),
        ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


class _XImage(ctypes.Structure):
    # Only the leading fields are read; the rest of the structure stays with Xlib.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.c_void_p),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
    ]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XErrorEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("resourceid", ctypes.c_ulong),
        ("serial", ctypes.c_ulong),
        ("error_code", ctypes.c_ubyte),
        ("request_code", ctypes.c_ubyte),
        ("minor_code", ctypes.c_ubyte),
    ]


_BAD_WINDOW = 3
_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_XErrorEvent))


class _XEvent(ctypes.Union):
    # XEvent is a union padded to 24 longs.
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def _load_xlib():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XQueryTree.restype = ctypes.c_int
    xlib.XQueryTree.argtypes = [
        ctypes.c_void_p,
        ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
        ctypes.POINTER(ctypes.c_uint),
    ]
    xlib.XGetWindowProperty.restype = ctypes.c_int
    xlib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p,
        ctypes.c_ulong,
        ctypes.c_ulong,
        ctypes.c_long,
        ctypes.c_long,
        ctypes.c_int,
        ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_void_p),
    ]
    xlib.XGetWindowAttributes.restype = ctypes.c_int
    xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
    xlib.XTranslateCoordinates.restype = ctypes.c_int
    xlib.XTranslateCoordinates.argtypes = [
        ctypes.c_void_p,
        ctypes.c_ulong,
        ctypes.c_ulong,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong),
    ]
    xlib.XGetInputFocus.restype = ctypes.c_int
    xlib.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
    xlib.XQueryPointer.restype = ctypes.c_int
    xlib.XQueryPointer.argtypes = [
        ctypes.c_void_p,
        ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_uint),
    ]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [
        ctypes.c_void_p,
        ctypes.c_ulong,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_uint,
        ctypes.c_uint,
        ctypes.c_ulong,
        ctypes.c_int,
    ]
    xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    xlib.XSendEvent.restype = ctypes.c_int
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XPending.restype = ctypes.c_int
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XSetErrorHandler.restype = ctypes.c_void_p
    xlib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    _ignore_windows_gone(xlib)
    return xlib


_handlers = []  # kept alive as long as Xlib may call them


def _ignore_windows_gone(xlib):
    """A window may go (a dialog closing, a popup) between listing it and asking about it; the
    request then fails with BadWindow, which Xlib's default handler answers by ending the whole
    process. Those are ignored, and the call reports its failure as usual; any other error
    still goes to the handler that was there before."""
    if _handlers:
        return
    earlier = xlib.XSetErrorHandler(None)  # Xlib's default handler
    previous = ctypes.cast(earlier, _ErrorHandler) if earlier else None

    def handler(display, error):
        if error.contents.error_code == _BAD_WINDOW or previous is None:
            return 0
        return previous(display, error)

    _handlers.append(_ErrorHandler(handler))
    xlib.XSetErrorHandler(ctypes.cast(_handlers[0], ctypes.c_void_p))


class Image:
    """A block of screen pixels: width, height and packed RGB rows, top row first."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i : i + 3])

    def crop(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self.rgb[start : start + width * 3])
        return Image(width, height, b"".join(rows))

    def save_png(self, path):
        """Writes the pixels as an 8-bit RGB PNG file."""
        raw = b"".join(
            b"\x00" + self.rgb[row * self.width * 3 : (row + 1) * self.width * 3] for row in range(self.height)
        )

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", header))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


class XSessionError(RuntimeError):
    pass


class XSession:
    """An Xvfb server of its own, with input through xdotool and screen reads through Xlib."""

    def __init__(self, width=1280, height=1024, log_dir=None):
        self.width = width
        self.height = height
        read_end, write_end = os.pipe()
        log = open(os.path.join(log_dir, "xvfb.log"), "wb") if log_dir else subprocess.DEVNULL
        try:
            self._server = subprocess.Popen(
                [
                    "Xvfb",
                    "-displayfd",
                    str(write_end),
                    "-screen",
                    "0",
                    f"{width}x{height}x24",
                    "-nolisten",
                    "tcp",
                    "-noreset",
                ],
                pass_fds=(write_end,),
                stdout=log,
                stderr=subprocess.STDOUT,
            )
        finally:
            os.close(write_end)
            if log is not subprocess.DEVNULL:
                log.close()
        number = b""
        with os.fdopen(read_end, "rb") as reader:
            while not number.endswith(b"\n"):
                byte = reader.read(1)
                if not byte:
                    break
                number += byte
        if not number.strip().isdigit():
            self._server.kill()
            raise XSessionError("Xvfb did not report a display number; is it installed and working?")
        self.display = ":" + number.strip().decode()
        self._xlib = _load_xlib()
        self._dpy = self._xlib.XOpenDisplay(self.display.encode())
        if not self._dpy:
            self._server.kill()
            raise XSessionError(f"cannot connect to the Xvfb server at {self.display}")
        self._root = self._xlib.XDefaultRootWindow(self._dpy)
        # A second connection hears the programs' answers to pings, sent to the root window.
        self._listener = self._xlib.XOpenDisplay(self.display.encode())
        self._pings = 0

    def close(self):
        if self._listener:
            self._xlib.XCloseDisplay(self._listener)
            self._listener = None
        if self._dpy:
            self._xlib.XCloseDisplay(self._dpy)
            self._dpy = None
        if self._server.poll() is None:
            self._server.terminate()
            try:
                self._server.wait(10)
            except subprocess.TimeoutExpired:
                self._server.kill()
                self._server.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def environment(self, base=None):
        """An environment for programs shown on this server."""
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        return env

    # Windows.

    def _atom(self, name):
        return self._xlib.XInternAtom(self._dpy, name.encode(), 0)

    def _property(self, window, name):
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self._xlib.XGetWindowProperty(
            self._dpy,
            window,
            self._atom(name),
            0,
            1 << 16,
            0,
            _PROPERTY_ANY,
            ctypes.byref(actual_type),
            ctypes.byref(actual_format),
            ctypes.byref(count),
            ctypes.byref(after),
            ctypes.byref(data),
        )
        if status != 0 or not data.value:
            return None
        try:
            if actual_format.value == 8:
                return ctypes.string_at(data.value, count.value)
            if actual_format.value == 32:
                # 32-bit items come as longs on the client side.
                return list((ctypes.c_long * count.value).from_address(data.value))
            return None
        finally:
            self._xlib.XFree(data)

    def top_level_windows(self):
        """The root's mapped children, bottom to top."""
        root = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self._xlib.XQueryTree(
            self._dpy, self._root, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)
        ):
            return []
        try:
            windows = [children[i] for i in range(count.value)]
        finally:
            if children:
                self._xlib.XFree(children)
        return [w for w in windows if self.is_viewable(w)]

    def is_viewable(self, window):
        attributes = _XWindowAttributes()
        if not self._xlib.XGetWindowAttributes(self._dpy, window, ctypes.byref(attributes)):
            return False
        return attributes.map_state == _IS_VIEWABLE

    def name(self, window):
        """The window's title as UTF-8 text ("" when it has none)."""
        raw = self._property(window, "_NET_WM_NAME") or self._property(window, "WM_NAME") or b""
        return raw.decode("utf-8", "replace") if isinstance(raw, bytes) else ""

    def pid(self, window):
        value = self._property(window, "_NET_WM_PID")
        return value[0] if isinstance(value, list) and value else None

    def geometry(self, window):
        """The window's inside as (x, y, width, height) in root pixels."""
        attributes = _XWindowAttributes()
        if not self._xlib.XGetWindowAttributes(self._dpy, window, ctypes.byref(attributes)):
            raise XSessionError(f"window {window:#x} is gone")
        x = ctypes.c_int()
        y = ctypes.c_int()
        child = ctypes.c_ulong()
        self._xlib.XTranslateCoordinates(
            self._dpy, window, self._root, 0, 0, ctypes.byref(x), ctypes.byref(y), ctypes.byref(child)
        )
        return (x.value, y.value, attributes.width, attributes.height)

    def focused_window(self):
        window = ctypes.c_ulong()
        revert = ctypes.c_int()
        self._xlib.XGetInputFocus(self._dpy, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def find_windows(self, title=None, pid=None):
        found = []
        for window in self.top_level_windows():
            if title is not None and self.name(window) != title:
                continue
            if pid is not None and self.pid(window) != pid:
                continue
            found.append(window)
        return found

    def wait_for_window(self, title, pid=None, timeout=30.0, exclude=()):
        """The first mapped top-level window with this title (and pid) that is not in exclude."""
        deadline = time.monotonic() + timeout
        while True:
            for window in self.find_windows(title, pid):
                if window not in exclude:
                    return window
            if time.monotonic() > deadline:
                shown = [(hex(w), self.name(w)) for w in self.top_level_windows()]
                raise XSessionError(f"no window titled {title!r} appeared within {timeout} s; shown: {shown}")
            time.sleep(0.05)

    def wait_until_gone(self, window, timeout=30.0):
        deadline = time.monotonic() + timeout
        while window in self.top_level_windows():
            if time.monotonic() > deadline:
                raise XSessionError(f"window {window:#x} ({self.name(window)!r}) is still shown after {timeout} s")
            time.sleep(0.05)

    def wait_for_focus(self, window, timeout=30.0):
        """Waits until the keyboard focus is on window or inside it."""
        deadline = time.monotonic() + timeout
        while True:
            focus = self.focused_window()
            if focus == window or self._is_inside(focus, window):
                return
            if time.monotonic() > deadline:
                raise XSessionError(f"window {window:#x} did not get the keyboard focus (it is on {focus:#x})")
            time.sleep(0.05)

    def _is_inside(self, window, ancestor):
        while window and window != self._root:
            root = ctypes.c_ulong()
            parent = ctypes.c_ulong()
            children = ctypes.POINTER(ctypes.c_ulong)()
            count = ctypes.c_uint()
            if not self._xlib.XQueryTree(
                self._dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)
            ):
                return False
            if children:
                self._xlib.XFree(children)
            if parent.value == ancestor:
                return True
            window = parent.value
        return False

    def close_window(self, window):
        """What a window manager does when the close box is clicked: WM_DELETE_WINDOW."""
        protocols = self._property(window, "WM_PROTOCOLS") or []
        delete = self._atom("WM_DELETE_WINDOW")
        if delete not in protocols:
            raise XSessionError(f"window {window:#x} does not take part in WM_DELETE_WINDOW")
        self._send_protocol_message(window, "WM_DELETE_WINDOW", 0)  # 0: CurrentTime

    def _send_protocol_message(self, window, protocol, *data):
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = window
        event.xclient.message_type = self._atom("WM_PROTOCOLS")
        event.xclient.format = 32
        event.xclient.data[0] = self._atom(protocol)
        for i, value in enumerate(data, start=1):
            event.xclient.data[i] = value
        if not self._xlib.XSendEvent(self._dpy, window, 0, _NO_EVENT_MASK, ctypes.byref(event)):
            raise XSessionError("XSendEvent failed")
        self._xlib.XSync(self._dpy, 0)

    def wait_until_idle(self, window, timeout=60.0):
        """Waits until the program owning window has handled every event sent to it so far.

        The window's _NET_WM_PING protocol answers from the program's own event loop, which
        handles events in order: when the answer comes, the input sent before it (a click, a
        key) has been handled with the pointer still where it was then. A program that checks
        where the pointer is when a button is released needs that before the pointer moves on.
        """
        if self._atom("_NET_WM_PING") not in (self._property(window, "WM_PROTOCOLS") or []):
            raise XSessionError(f"window {window:#x} does not answer pings")
        self._pings += 1
        token = self._pings
        xlib = self._xlib
        xlib.XSelectInput(self._listener, self._root, _PING_ANSWER_MASK)
        xlib.XSync(self._listener, 0)
        try:
            self._send_protocol_message(window, "_NET_WM_PING", token, window)
            ping = self._atom("_NET_WM_PING")
            event = _XEvent()
            deadline = time.monotonic() + timeout
            while True:
                while xlib.XPending(self._listener):
                    xlib.XNextEvent(self._listener, ctypes.byref(event))
                    message = event.xclient
                    if message.type == _CLIENT_MESSAGE and message.data[0] == ping and message.data[1] == token:
                        return
                if time.monotonic() > deadline:
                    raise XSessionError(f"window {window:#x} did not answer a ping within {timeout} s")
                time.sleep(0.01)
        finally:
            xlib.XSelectInput(self._listener, self._root, 0)
            xlib.XSync(self._listener, 0)

    # Pixels.

    def grab(self, x=0, y=0, width=None, height=None):
        """The screen's pixels in the rectangle (all of it by default)."""
        width = self.width - x if width is None else width
        height = self.height - y if height is None else height
        self._xlib.XSync(self._dpy, 0)
        image = self._xlib.XGetImage(self._dpy, self._root, x, y, width, height, _ALL_PLANES, _ZPIXMAP)
        if not image:
            raise XSessionError(f"cannot read the screen at {x},{y} {width}x{height}")
        try:
            info = image.contents
            if info.bits_per_pixel != 32 or info.red_mask != 0xFF0000 or info.blue_mask != 0xFF:
                raise XSessionError("the screen is not 24-bit RGB in 32-bit pixels")
            data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
            stride = info.bytes_per_line
        finally:
            self._xlib.XDestroyImage(image)
        rgb = bytearray(width * height * 3)
        for row in range(height):
            line = data[row * stride : row * stride + width * 4]
            out = row * width * 3
            # Little-endian 32-bit pixels: blue, green, red, unused.
            rgb[out : out + width * 3 : 3] = line[2::4]
            rgb[out + 1 : out + width * 3 : 3] = line[1::4]
            rgb[out + 2 : out + width * 3 : 3] = line[0::4]
        return Image(width, height, bytes(rgb))

    def save_failure_screenshot(self, folder):
        """Saves the screen as folder/failure.png and says where; never raises, since the
        screen itself may be what failed."""
        path = os.path.join(folder, "failure.png")
        try:
            self.grab().save_png(path)
            print(f"screen at the failure: {path}", file=sys.stderr)
        except Exception as error:
            print(f"no screenshot of the failure: {error}", file=sys.stderr)

    def wait_for_pixels(self, rect, condition, timeout=30.0, what="the screen to change"):
        """Polls the rectangle until condition(image) holds; returns that image."""
        deadline = time.monotonic() + timeout
        while True:
            image = self.grab(*rect)
            if condition(image):
                return image
            if time.monotonic() > deadline:
                raise XSessionError(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.1)

    # Input, all through xdotool so that the program gets real X events.

    def _xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.environment(), check=True, timeout=30)

    def pointer(self):
        """The pointer's position in root pixels."""
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y, wx, wy = (ctypes.c_int() for _ in range(4))
        mask = ctypes.c_uint()
        self._xlib.XQueryPointer(
            self._dpy,
            self._root,
            ctypes.byref(root),
            ctypes.byref(child),
            ctypes.byref(x),
            ctypes.byref(y),
            ctypes.byref(wx),
            ctypes.byref(wy),
            ctypes.byref(mask),
        )
        return (x.value, y.value)

    def move(self, x, y):
        # xdotool's --sync waits for the pointer to move, which it never does when it is
        # already there (xdotool then gives up after a long wait).
        if self.pointer() != (x, y):
            self._xdotool("mousemove", "--sync", str(x), str(y))

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        for _ in range(repeat):
            self._xdotool("click", str(button))
            time.sleep(0.15)

    def tap(self, x, y, button=1):
        """A press and release sent back to back, as a touchpad tap delivers them: the program
        usually reads both in one pass of its event loop."""
        self.move(x, y)
        self._xdotool("mousedown", str(button), "mouseup", str(button))

    def focus(self, window):
        """Gives window the keyboard focus, as a window manager does for the window the user
        clicks or returns to (with no window manager, a closed dialog leaves the focus on the
        root window)."""
        self._xdotool("windowfocus", "--sync", str(window))

    def unfocus(self):
        """Takes the keyboard focus away from every window (to the root window), as a window
        manager does when the user turns to another program."""
        self._xdotool("windowfocus", "--sync", str(self._root))

    def key(self, *keys):
        for k in keys:
            self._xdotool("key", "--clearmodifiers", k)
            time.sleep(0.05)

    def type_text(self, text):
        self._xdotool("type", "--delay", "15", text)
