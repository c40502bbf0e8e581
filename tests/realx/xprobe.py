"""Asks the X server in DISPLAY what the real-X tests wait for, through libX11 and libXfixes
(ctypes; both come with the file manager's toolkit).

Usage:
  xprobe.py ping WINDOW SECONDS
      Sends the program that owns WINDOW a _NET_WM_PING and exits 0 once it answers, 1 after
      SECONDS. A program reads its X events in order, so the answer means it has handled every
      event that reached it before the ping.
  xprobe.py cursor
      Prints the serial and the name of the cursor the pointer shows ("SERIAL NAME"; no name
      for a cursor drawn by the program itself)."""

import ctypes
import os
import select
import sys
import time
from ctypes import POINTER, Structure, Union, byref, c_char_p, c_int, c_long, c_short, c_ulong
from ctypes import c_ushort, c_void_p

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = c_void_p
x11.XOpenDisplay.argtypes = [c_char_p]
x11.XInternAtom.restype = c_ulong
x11.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x11.XDefaultRootWindow.restype = c_ulong
x11.XDefaultRootWindow.argtypes = [c_void_p]
x11.XSelectInput.argtypes = [c_void_p, c_ulong, c_long]
x11.XFlush.argtypes = [c_void_p]
x11.XPending.argtypes = [c_void_p]
x11.XConnectionNumber.argtypes = [c_void_p]

STRUCTURE_NOTIFY = 1 << 17
SUBSTRUCTURE_NOTIFY = 1 << 19
CLIENT_MESSAGE = 33


class ClientMessage(Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int),
                ("display", c_void_p), ("window", c_ulong), ("message_type", c_ulong),
                ("format", c_int), ("data", c_long * 5)]


class Event(Union):
    _fields_ = [("type", c_int), ("xclient", ClientMessage), ("pad", c_long * 24)]


class CursorImage(Structure):
    _fields_ = [("x", c_short), ("y", c_short), ("width", c_ushort), ("height", c_ushort),
                ("xhot", c_ushort), ("yhot", c_ushort), ("cursor_serial", c_ulong),
                ("pixels", POINTER(c_ulong)), ("atom", c_ulong), ("name", c_char_p)]


x11.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, POINTER(Event)]
x11.XNextEvent.argtypes = [c_void_p, POINTER(Event)]


def ping(display, window, seconds):
    root = x11.XDefaultRootWindow(display)
    # The answer goes to the root window, for the clients that select either of these there.
    x11.XSelectInput(display, root, STRUCTURE_NOTIFY | SUBSTRUCTURE_NOTIFY)
    ping_atom = x11.XInternAtom(display, b"_NET_WM_PING", 0)
    token = int.from_bytes(os.urandom(3), "little") + 1
    event = Event()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = ping_atom
    event.xclient.data[1] = token
    event.xclient.data[2] = window
    x11.XSendEvent(display, window, 0, 0, byref(event))
    x11.XFlush(display)
    deadline = time.monotonic() + seconds
    fd = x11.XConnectionNumber(display)
    while True:
        while x11.XPending(display):
            answer = Event()
            x11.XNextEvent(display, byref(answer))
            if (answer.type == CLIENT_MESSAGE and answer.xclient.data[0] == ping_atom
                    and answer.xclient.data[1] == token):
                return 0
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return 1


def cursor(display):
    xfixes = ctypes.CDLL("libXfixes.so.3")
    xfixes.XFixesGetCursorImage.restype = POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [c_void_p]
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        return 1
    print(image.contents.cursor_serial, (image.contents.name or b"").decode())
    return 0


def main(args):
    display = x11.XOpenDisplay(None)
    if not display:
        print("xprobe.py: cannot open the display", file=sys.stderr)
        return 2
    if len(args) == 3 and args[0] == "ping":
        return ping(display, int(args[1], 0), float(args[2]))
    if args == ["cursor"]:
        return cursor(display)
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv[1:]))
