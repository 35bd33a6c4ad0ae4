"""Drops files onto a window as a file manager does: the X drag-and-drop protocol (XDND,
version 5) from a source window of our own, offering the files as text/uri-list.

The drop is made at a point of the target window in root pixels. The source owns the
XdndSelection and answers the target's request for the list. Only the messages of the
protocol are exchanged: no pointer moves, no grabs, so nothing else on the screen changes.
"""

import ctypes
import time
import urllib.parse

from xsession import XSessionError, _XEvent, _load_xlib

_CLIENT_MESSAGE = 33
_SELECTION_REQUEST = 30
_SELECTION_NOTIFY = 31
_PROP_MODE_REPLACE = 0
_CURRENT_TIME = 0
_XDND_VERSION = 5


class _XSelectionRequestEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("owner", ctypes.c_ulong),
        ("requestor", ctypes.c_ulong),
        ("selection", ctypes.c_ulong),
        ("target", ctypes.c_ulong),
        ("property", ctypes.c_ulong),
        ("time", ctypes.c_ulong),
    ]


class _XSelectionEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("requestor", ctypes.c_ulong),
        ("selection", ctypes.c_ulong),
        ("target", ctypes.c_ulong),
        ("property", ctypes.c_ulong),
        ("time", ctypes.c_ulong),
    ]


def uri_list(paths):
    """text/uri-list for local files: file URLs, one a line, each ended by CR LF."""
    return "".join("file://" + urllib.parse.quote(path) + "\r\n" for path in paths).encode()


class DropResult:
    def __init__(self, accepted, action, finished):
        self.accepted = accepted  # the target's last XdndStatus accepted the drag
        self.action = action  # the action it named ("XdndActionCopy" ...), or None
        self.finished = finished  # XdndFinished arrived (the target took the data)


def drop(display, target, x, y, data, action="XdndActionCopy", types=("text/uri-list",), timeout=10.0):
    """Drags data (bytes, offered as types) over target at root (x, y) and drops it there."""
    xlib = _load_xlib()
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [
        ctypes.c_uint
    ] * 3 + [ctypes.c_ulong] * 2
    xlib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    xlib.XChangeProperty.argtypes = [
        ctypes.c_void_p,
        ctypes.c_ulong,
        ctypes.c_ulong,
        ctypes.c_ulong,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_char_p,
        ctypes.c_int,
    ]
    xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XGetAtomName.restype = ctypes.c_void_p
    xlib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise XSessionError(f"cannot connect to {display}")

    def atom(name):
        return xlib.XInternAtom(dpy, name.encode(), 0)

    def atom_name(value):
        if not value:
            return None
        pointer = xlib.XGetAtomName(dpy, value)
        try:
            return ctypes.string_at(pointer).decode()
        finally:
            xlib.XFree(pointer)

    def send(message, *values):
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = target
        event.xclient.message_type = atom(message)
        event.xclient.format = 32
        for i, value in enumerate(values):
            event.xclient.data[i] = value
        if not xlib.XSendEvent(dpy, target, 0, 0, ctypes.byref(event)):
            raise XSessionError(f"XSendEvent({message}) failed")
        xlib.XFlush(dpy)

    root = xlib.XDefaultRootWindow(dpy)
    source = xlib.XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0)
    accepted, chosen, finished = False, None, False
    try:
        xlib.XSetSelectionOwner(dpy, atom("XdndSelection"), source, _CURRENT_TIME)
        type_atoms = [atom(t) for t in types][:3]
        send("XdndEnter", source, _XDND_VERSION << 24, *(type_atoms + [0] * (3 - len(type_atoms))))
        send("XdndPosition", source, 0, (x << 16) | y, _CURRENT_TIME, atom(action))

        event = _XEvent()
        dropped = False
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not finished:
            if not xlib.XPending(dpy):
                time.sleep(0.01)
                continue
            xlib.XNextEvent(dpy, ctypes.byref(event))
            kind = event.xclient.type
            if kind == _CLIENT_MESSAGE and event.xclient.message_type == atom("XdndStatus"):
                accepted = bool(event.xclient.data[1] & 1)
                chosen = atom_name(event.xclient.data[4])
                if not dropped:
                    dropped = True
                    if not accepted:
                        send("XdndLeave", source, 0)
                        break
                    send("XdndDrop", source, 0, _CURRENT_TIME)
            elif kind == _CLIENT_MESSAGE and event.xclient.message_type == atom("XdndFinished"):
                finished = True
            elif kind == _SELECTION_REQUEST:
                request = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_XSelectionRequestEvent)).contents
                reply = _XEvent()
                answer = ctypes.cast(ctypes.byref(reply), ctypes.POINTER(_XSelectionEvent)).contents
                answer.type = _SELECTION_NOTIFY
                answer.send_event = 1
                answer.requestor = request.requestor
                answer.selection = request.selection
                answer.target = request.target
                answer.time = request.time
                answer.property = 0
                if request.target in type_atoms:
                    xlib.XChangeProperty(
                        dpy, request.requestor, request.property, request.target, 8, _PROP_MODE_REPLACE, data, len(data)
                    )
                    answer.property = request.property
                xlib.XSendEvent(dpy, request.requestor, 0, 0, ctypes.byref(reply))
                xlib.XFlush(dpy)
        return DropResult(accepted, chosen, finished)
    finally:
        xlib.XDestroyWindow(dpy, source)
        xlib.XCloseDisplay(dpy)
