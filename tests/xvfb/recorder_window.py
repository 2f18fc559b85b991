#!/usr/bin/env python3
"""Another program's window of the title given, printing every "KOVRAL_MESSAGE" client message
it receives as "message <message in hex> <wParam> <lParam>".

  recorder_window.py TITLE            a top-level window, as without a window manager
  recorder_window.py TITLE --frame    the window reparented into a frame window and marked with
                                      WM_STATE, as a window manager takes a program's window in
  recorder_window.py TITLE --listed   the same frame, the window named only in the root's
                                      _NET_CLIENT_LIST (no WM_STATE)

Prints "ready" once the window is mapped. Ends when its standard input closes, taking its
_NET_CLIENT_LIST off the root again.
"""
import select
import sys

from Xlib import X, Xatom, display

title = sys.argv[1]
framed = "--frame" in sys.argv or "--listed" in sys.argv
listed = "--listed" in sys.argv

d = display.Display()
screen = d.screen()
root = screen.root
x, y = screen.width_in_pixels - 10, screen.height_in_pixels - 10
window = root.create_window(x, y, 4, 4, 0, screen.root_depth)
window.set_wm_name(title)
client_list = d.intern_atom("_NET_CLIENT_LIST")
if framed:
    frame = root.create_window(x - 2, y - 2, 8, 8, 0, screen.root_depth)
    window.reparent(frame, 2, 2)
    if listed:
        root.change_property(client_list, Xatom.WINDOW, 32, [window.id])
    else:
        wm_state = d.intern_atom("WM_STATE")
        window.change_property(wm_state, wm_state, 32, [1, 0])  # NormalState, no icon window
    window.map()
    frame.map()
else:
    window.map()
kind = d.intern_atom("KOVRAL_MESSAGE")
d.sync()
print("ready", flush=True)

while True:
    while d.pending_events():
        e = d.next_event()
        if e.type == X.ClientMessage and e.client_type == kind:
            print("message %x %d %d" % tuple(e.data[1][0:3]), flush=True)
    ready, _, _ = select.select([d.fileno(), sys.stdin], [], [])
    if sys.stdin in ready and not sys.stdin.readline():
        break
if listed:
    root.delete_property(client_list)
d.sync()
