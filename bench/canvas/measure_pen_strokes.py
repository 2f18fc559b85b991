#!/usr/bin/python3
"""How many pen strokes the real program loses, joins or begins elsewhere while the pen's two
routes lag each other: the tablet's samples, which a thread of the program reads from its device,
and the pointer's press, moves and release, which come from the X server. Started on the X display
given (see measure-pen-strokes) from a program folder of its own with a white picture larger than
the window at 100 %, a new program for every round; the program and the X server pinned to the
processors of --cpus (the last two by default) with --busy loops beside them there. The pen is
the test tablet (a FIFO the preloaded library opens in place of a device that Qt's evdev tablet
input reads, as the screen tests drive it); the pointer follows every sample through XTest, its
press and release beside the pen's touch and lift. Cases:
  - rounds: --strokes pen zigzags, each in its own cell of the canvas, --gap seconds apart: the
    pen comes near, rests 0.1 s, touches and moves 8 pixels every 8 ms, lifts and goes away;
  - quick: three bands of four quick strokes (16 moves, the pressure rising over the first four),
    pairs of a stroke rightward and one downward from the same point (a join between the two lies
    along the first, unseen), each begun 0.15 s after the last one's release, the pen touching at
    once;
  - menu: the File menu opened by its keys and closed by a pen tap on the canvas (which paints
    nothing), then four quick strokes 0.15 s apart, each along its own row;
  - hover-click: the pen near at P, a mouse click at P, the pen touching P 0.2, 0.8 and 1.4 s
    later (one zigzag from P each, in cells of their own, --gap seconds apart).
Once the program is done (the pen's samples read, two looks 2 s apart alike while it ran less
than 50 ms; then again with the pointer moved off the canvas), each stroke is read from a grab of
the canvas: the share of its path, 10 pixels in from either end, that has a painted pixel (no
longer white) within 2 pixels. Whole: 90 % or more; lost: under 5 %; part: between. Ink farther
than 10 pixels from every stroke's path (and the tap's point) is ink off the paths, drawn between
strokes. A stroke whose piece of ink (connected dark pixels, the line's light edge left out; a
lost stroke's is the ink at its touch, if any) leaves the paths beside the first 120 pixels of its
own (the line a joined stroke, or one begun elsewhere, begins with) is linked to the latest
earlier stroke that piece reaches: begun elsewhere when that one is lost but for ink at its touch,
joined otherwise; with none, to the tap's point (begun elsewhere). Strokes the case lays near each
other are never linked. Printed for every round, and summed per build and case with the load
average (/proc/loadavg) as it was at each round's end. Builds (--build A --build B) take their
rounds in turn. A measuring tool, not a test: it judges nothing."""
import argparse
import array
import fcntl
import math
import os
import struct
import sys
import tempfile
import termios
import time
import zlib

from Xlib import X
from Xlib.ext import xtest

import measure_drag
import measure_sheet_memory

EV_SYN, EV_KEY, EV_ABS = 0, 1, 3
BTN_TOOL_PEN, BTN_TOUCH, ABS_PRESSURE = 0x140, 0x14A, 0x18
PICTURE_SIDE = 2048  # larger than the window's canvas at 100 %: the canvas shows white only
STEP, INTERVAL = 8, 0.008  # a zigzag's pixels a move, seconds between two moves
QUICK_MOVES, QUICK_GAP = 16, 0.15
HOVER_DELAYS = (0.2, 0.8, 1.4)
SETTLE_S, SETTLE_CPU_S = 2.0, 0.05
PATH_REACH, COVER_REACH, END_SKIP, START, DARK = 10, 2, 10, 120, 230


class Program(measure_drag.Program):
    """The program on the processors given, its libraries from its own build folder; the pen's
    device open once it is shown."""

    def __init__(self, build, workdir, tablet_library, cpus):
        libraries = os.environ.get("LD_LIBRARY_PATH")
        os.environ["LD_LIBRARY_PATH"] = os.path.abspath(os.path.join(build, "src", "platform"))
        unpinned = os.sched_getaffinity(0)
        os.sched_setaffinity(0, cpus)
        measure_drag.white_png(os.path.join(workdir, "white.png"), PICTURE_SIDE)
        try:
            super().__init__(build, 0, workdir, tablet_library, picture="white.png")
        finally:
            os.sched_setaffinity(0, unpinned)
            if libraries is None:
                del os.environ["LD_LIBRARY_PATH"]
            else:
                os.environ["LD_LIBRARY_PATH"] = libraries

    def _find_window(self):
        os.sched_setaffinity(0, os.sched_getaffinity(os.getppid()))  # this process is not pinned
        window = super()._find_window()
        if not measure_drag.wait_until(self._device_open, 60):
            raise measure_drag.MeasureError("the program did not open the pen's device")
        return window

    def _device_open(self):
        folder = f"/proc/{self.process.pid}/fd"
        for fd in os.listdir(folder):
            try:
                if os.readlink(os.path.join(folder, fd)) == self.tablet.path:
                    return True
            except OSError:  # closed meanwhile
                pass
        return False

    def pointer(self, point):
        xtest.fake_input(self.x, X.MotionNotify, x=round(point[0]), y=round(point[1]))
        self.x.sync()

    def button(self, down):
        xtest.fake_input(self.x, X.ButtonPress if down else X.ButtonRelease, 1)
        self.x.sync()

    def pen_at(self, point):
        self.tablet.at(round(point[0]), round(point[1]), self.screen)

    def near(self, point):
        """The pen comes near over point, the pointer with it."""
        self.tablet.event(EV_KEY, BTN_TOOL_PEN, 1)
        self.pen_at(point)
        self.pointer(point)

    def touch(self, point, pressure=700):
        """The pen touches at point, the button pressed there."""
        self.tablet.event(EV_ABS, ABS_PRESSURE, pressure)
        self.tablet.event(EV_KEY, BTN_TOUCH, 1)
        self.pen_at(point)
        self.button(True)

    def lift(self, point):
        """The pen lifts at point and goes away, the button released."""
        self.tablet.event(EV_ABS, ABS_PRESSURE, 0)
        self.tablet.event(EV_KEY, BTN_TOUCH, 0)
        self.pen_at(point)
        self.button(False)
        self.tablet.event(EV_KEY, BTN_TOOL_PEN, 0)
        self.tablet.event(EV_SYN, 0, 0)

    def moves(self, points, ramp=0):
        """The pen and the pointer along points, one every INTERVAL on the clock (a late one sent at
        once, as a device reports them); the pressure rising from 300 to 900 over the first `ramp`."""
        begin = time.monotonic()
        for i, point in enumerate(points, 1):
            while time.monotonic() < begin + i * INTERVAL:
                time.sleep(0.0005)
            if ramp:
                self.tablet.event(EV_ABS, ABS_PRESSURE, 300 + 600 * min(i, ramp) // ramp)
            self.pen_at(point)
            self.pointer(point)

    def stroke(self, path, rest=0.1):
        self.near(path[0])
        time.sleep(rest)
        self.touch(path[0])
        self.moves(path[1:])
        self.lift(path[-1])

    def look(self):
        """The canvas once the program is done with the strokes, then with the pointer moved off
        it (a move straight after the last release would be a move of the case's own): (box, rows
        of 32-bit pixels)."""
        unread = array.array("i", [0])
        if not measure_drag.wait_until(lambda: fcntl.ioctl(self.tablet.fd, termios.FIONREAD, unread) == 0
                                       and unread[0] == 0, 300):
            raise measure_drag.MeasureError("the program did not read the pen's samples")
        left, top, right, bottom = self.canvas
        box = (left, top, right - left + 1, bottom - top + 1)
        self.done(box)
        self.pointer((self.origin[0] + 2, self.origin[1] + 2))
        return box, self.done(box)

    def done(self, box):
        """The box's pixels once they are the same after SETTLE_S while the program ran less than
        SETTLE_CPU_S (a program far behind may leave the screen still a while before it paints
        again)."""
        looks = [(self.grab(*box), measure_drag.cpu_ns(self.process.pid))]

        def still():
            time.sleep(SETTLE_S)
            looks.append((self.grab(*box), measure_drag.cpu_ns(self.process.pid)))
            return looks[-1][0] == looks[-2][0] and looks[-1][1] - looks[-2][1] < SETTLE_CPU_S * 1e9

        if not measure_drag.wait_until(still, 300):
            raise measure_drag.MeasureError("the canvas did not settle")
        return looks[-1][0]


def along(points, step):
    """The polyline through points, a point every step pixels along each segment."""
    out = [points[0]]
    for a, b in zip(points, points[1:]):
        n = max(1, round(math.dist(a, b) / step))
        out += [(a[0] + (b[0] - a[0]) * k / n, a[1] + (b[1] - a[1]) * k / n) for k in range(1, n + 1)]
    return out


def zigzag(cell):
    """Five strokes of a zigzag across the cell (left, top, right, bottom), from its top left to
    its bottom right."""
    left, top, right, bottom = cell
    return along([(left + (right - left) * i / 5, top if i % 2 == 0 else bottom) for i in range(6)], STEP)


def cells(canvas, count, columns):
    """count cells of the canvas, row by row, each inset 25 pixels from its share."""
    left, top, right, bottom = canvas
    rows = math.ceil(count / columns)
    w, h = (right - left) / columns, (bottom - top) / rows
    return [(left + w * (i % columns) + 25, top + h * (i // columns) + 25,
             left + w * (i % columns + 1) - 25, top + h * (i // columns + 1) - 25) for i in range(count)]


class Round:
    """What one round drew: the strokes' paths in the order drawn, the points where something else
    touched (a tap, a click), and notes."""

    def __init__(self):
        self.paths, self.others, self.notes = [], [], []


def case_rounds(p, args):
    got = Round()
    for i, cell in enumerate(cells(p.canvas, args.strokes, 4 if args.strokes > 12 else 3)):
        if i:
            time.sleep(args.gap)
        got.paths.append(zigzag(cell))
        p.stroke(got.paths[-1])
    return got


def quick_stroke(p, a, b):
    """The pen near and touching a at once, QUICK_MOVES moves to b."""
    path = along([a, b], math.dist(a, b) / QUICK_MOVES)
    p.near(a)
    p.touch(a, 300)
    p.moves(path[1:], ramp=4)
    p.lift(b)
    return path


def case_quick(p, _args):
    got = Round()
    left, top, right, bottom = p.canvas
    w, band = right - left, (bottom - top) / 3
    for i in range(3):
        for pair in range(2):
            at = (left + 40 + pair * w / 2, top + 30 + i * band + pair * 30)  # no touch in line with the last
            for end in ((at[0] + w / 2 - 100, at[1]), (at[0], at[1] + band - 60)):
                if got.paths:
                    time.sleep(QUICK_GAP)
                got.paths.append(quick_stroke(p, at, end))
    return got


def case_menu(p, _args):
    got = Round()
    left, top, right, bottom = p.canvas
    w, h = right - left, bottom - top
    tap = (left + w * 3 / 4, top + 40)
    got.others.append(tap)
    measure_drag.xdotool("windowfocus", "--sync", p.window)
    measure_drag.xdotool("key", "alt+f")
    if not measure_drag.wait_until(lambda: p._popups() > 0, 30):
        raise measure_drag.MeasureError("the File menu did not open")
    p.near(tap)
    p.touch(tap, 600)
    p.lift(tap)
    if not measure_drag.wait_until(lambda: p._popups() == 0, 30):
        got.notes.append("the tap left the menu open")
        measure_drag.xdotool("key", "Escape")
    for i in range(4):
        y = top + h * (i + 1) / 5 + 20
        if got.paths:
            time.sleep(QUICK_GAP)
        got.paths.append(quick_stroke(p, (left + 40, y), (left + w / 2 + 100, y)))
    return got


def case_hover_click(p, args):
    got = Round()
    for i, (delay, cell) in enumerate(zip(HOVER_DELAYS, cells(p.canvas, len(HOVER_DELAYS), 3))):
        if i:
            time.sleep(args.gap)
        path = zigzag(cell)
        got.paths.append(path)
        got.others.append(path[0])
        p.near(path[0])
        time.sleep(0.3)
        p.button(True)  # the mouse's click where the pen hovers
        p.button(False)
        time.sleep(delay)
        p.touch(path[0])
        p.moves(path[1:])
        p.lift(path[-1])
    return got


CASES = {"rounds": case_rounds, "quick": case_quick, "menu": case_menu, "hover-click": case_hover_click}


class Canvas:
    """A grab of the canvas: which pixels are painted (no longer white)."""

    def __init__(self, box, pixels):
        self.left, self.top, self.w, self.h = box
        self.painted = bytearray(pixels[i:i + 3] != b"\xff\xff\xff" for i in range(0, len(pixels), 4))
        # The line's dark core, without the light edge that smoothing gives it: two lines that
        # pass close by are apart in it.
        self.dark = bytearray(max(pixels[i:i + 3]) < DARK for i in range(0, len(pixels), 4))

    def at(self, x, y):
        x, y = round(x) - self.left, round(y) - self.top
        return 0 <= x < self.w and 0 <= y < self.h and self.painted[y * self.w + x]

    def near_indexes(self, point, reach):
        """The indexes of the dark pixels within reach (a square) of point."""
        x0, y0 = round(point[0]) - self.left, round(point[1]) - self.top
        return [y * self.w + x for y in range(max(0, y0 - reach), min(self.h, y0 + reach + 1))
                for x in range(max(0, x0 - reach), min(self.w, x0 + reach + 1)) if self.dark[y * self.w + x]]

    def pieces(self):
        """The pieces of ink: for each dark pixel's index, the number of the piece of dark pixels
        connected to it (side or corner), pieces numbered from 1."""
        piece, n = {}, 0
        for start in range(len(self.dark)):
            if not self.dark[start] or start in piece:
                continue
            n += 1
            piece[start], todo = n, [start]
            while todo:
                i = todo.pop()
                y, x = divmod(i, self.w)
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        if 0 <= y + dy < self.h and 0 <= x + dx < self.w:
                            k = i + dy * self.w + dx
                            if self.dark[k] and k not in piece:
                                piece[k] = n
                                todo.append(k)
        return piece

    def near(self, point, reach):
        return any(self.at(point[0] + dx, point[1] + dy)
                   for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1))

    def mask(self, points, reach):
        """The canvas's points within reach (a square) of any of the points."""
        out = bytearray(self.w * self.h)
        ones = b"\x01" * self.w
        for x, y in points:
            x0, x1 = max(0, round(x) - self.left - reach), min(self.w, round(x) - self.left + reach + 1)
            for y_ in range(max(0, round(y) - self.top - reach), min(self.h, round(y) - self.top + reach + 1)):
                if x1 > x0:
                    out[y_ * self.w + x0:y_ * self.w + x1] = ones[:x1 - x0]
        return out


def cover(canvas, path):
    """The share of the path's points, END_SKIP pixels in from either end, with paint near."""
    points = along(path, 1)
    inner = points[END_SKIP:len(points) - END_SKIP] or points
    return sum(canvas.near(q, COVER_REACH) for q in inner) / len(inner)


def laid_near(a, b):
    return min(math.dist(p, q) for p in a[::2] for q in b[::2]) < 2 * PATH_REACH


def links(got, canvas, covers, kept):
    """Each stroke's link to an earlier stroke or to a tap. The piece of ink (connected dark
    pixels) that holds most of the stroke, where it leaves the paths beside the first START pixels
    of the stroke's own (the line that a joined stroke or one begun elsewhere begins with, however
    flat it comes in, not one that crosses the stroke further on), lies also:
    at the touch of an earlier stroke otherwise lost (begun at that one's touch); at an earlier
    stroke's lift or on its path (joined to it); with none of those, at a tap's point (begun there).
    The latest such earlier stroke is the link; strokes the case lays near each other (a shared
    touch) are never linked. [(stroke, earlier or "tap", kind)]"""
    pieces = canvas.pieces()

    def at(point, reach):
        return {pieces[i] for i in canvas.near_indexes(point, reach)}

    on_path = [[pieces[i] for q in along(path, 2) for i in canvas.near_indexes(q, COVER_REACH)] for path in got.paths]
    taps = set().union(*(at(point, PATH_REACH) for point in got.others
                         if all(math.dist(point, path[0]) > 1 for path in got.paths)))
    found = []
    for j, path in enumerate(got.paths):
        # A lost stroke's piece is the ink at its touch, if any.
        own = on_path[j] if covers[j] >= 0.05 else [pieces[i] for i in canvas.near_indexes(path[0], COVER_REACH)]
        if not own:  # lost whole, or drawn too light to tell its pieces
            continue
        main = max(set(own), key=own.count)
        begins = along(path, 2)[:START // 2]
        if not any(pieces[i] == main and not kept[i] for q in begins for i in canvas.near_indexes(q, 2 * PATH_REACH)):
            continue
        earlier = [k for k in range(j) if not laid_near(path, got.paths[k])]
        lost_touch = [k for k in earlier if covers[k] < 0.05 and main in at(got.paths[k][0], 2 * PATH_REACH)]
        lift = [k for k in earlier if main in at(got.paths[k][-1], 2 * PATH_REACH)]
        anywhere = [k for k in earlier if main in on_path[k]]
        if lost_touch or lift or anywhere:
            k = max(lost_touch + lift + anywhere)
            found.append((j, k, "elsewhere" if k in lost_touch else "joined"))
        elif main in taps:
            found.append((j, "tap", "elsewhere"))
    return found


def judge(got, box, pixels):
    """Each stroke's cover, the ink off the paths and the links between strokes."""
    canvas = Canvas(box, pixels)
    covers = [cover(canvas, path) for path in got.paths]
    kept = canvas.mask([q for path in got.paths for q in along(path, 2)] + got.others, PATH_REACH)
    off = sum(1 for i in range(len(kept)) if canvas.painted[i] and not kept[i])
    # Ink about a tap that is no stroke's touch (a click's is its stroke's).
    taps = [point for point in got.others if all(math.dist(point, path[0]) > 1 for path in got.paths)]
    tap_ink = sum(canvas.painted[i] for i, m in enumerate(canvas.mask(taps, PATH_REACH)) if m) if taps else None
    return {"covers": covers, "off": off, "links": links(got, canvas, covers, kept), "tap ink": tap_ink}


def tally(got, read):
    return {"strokes": len(got.paths), "whole": sum(c >= 0.9 for c in read["covers"]),
            "part": sum(0.05 <= c < 0.9 for c in read["covers"]), "lost": sum(c < 0.05 for c in read["covers"]),
            "joined": len({j for j, _, kind in read["links"] if kind == "joined"}),
            "elsewhere": len({j for j, _, kind in read["links"] if kind == "elsewhere"}), "off": read["off"]}


def describe(read):
    """The strokes not whole, and the links."""
    parts = [f"stroke {i + 1} {c * 100:.0f} %" for i, c in enumerate(read["covers"]) if c < 0.9]
    for j, k, kind in read["links"]:
        other = "the tap" if k == "tap" else f"stroke {k + 1}"
        parts.append(f"stroke {j + 1} {'joined to' if kind == 'joined' else 'begun at'} {other}")
    return "; ".join(parts) or "every stroke whole"


def save_png(path, box, pixels):
    """The grab (rows of 32-bit BGRX) as an RGB PNG, to see what was judged."""
    _, _, w, h = box
    rgb = bytearray(w * h * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
    rows = b"".join(b"\x00" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def loadavg():
    with open("/proc/loadavg") as f:
        return f.read().strip()


def measure_round(args, build, case, n):
    with tempfile.TemporaryDirectory(prefix="kv-pen-") as workdir:
        p = Program(build, workdir, args.tablet_library, args.cpus)
        try:
            got = CASES[case](p, args)
            box, pixels = p.look()
        finally:
            p.close()
    read = judge(got, box, pixels)
    if args.shots:
        save_png(os.path.join(args.shots, f"{os.path.basename(os.path.dirname(build))}-{case}-{n + 1}.png"), box, pixels)
    return got, read, tally(got, read)


COLUMNS = ("strokes", "whole", "part", "lost", "joined", "elsewhere", "off")


def pin_server(cpus):
    """The X server started beside this process (see run-on-free-display) pinned to cpus."""
    parent = os.getppid()
    with open(f"/proc/{parent}/task/{parent}/children") as f:
        children = f.read().split()
    for pid in children:
        with open(f"/proc/{pid}/comm") as f:
            if f.read().strip() == "Xvfb":
                for task in os.listdir(f"/proc/{pid}/task"):
                    os.sched_setaffinity(int(task), cpus)
                return
    raise measure_drag.MeasureError("the X server was not found")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a build folder whose program/ is measured (repeatable)")
    parser.add_argument("--tablet", help="the preloaded pen library (default: each build's tests/kv_test_tablet.so)")
    parser.add_argument("--case", choices=sorted(CASES), action="append")
    parser.add_argument("--rounds", type=int, default=2, help="rounds of each case in each build, a new program each")
    parser.add_argument("--strokes", type=int, default=12, help="strokes of a round of the case rounds")
    parser.add_argument("--gap", type=float, default=1.0, help="seconds between strokes of the cases rounds, hover-click")
    parser.add_argument("--busy", type=int, default=0, help="busy loops on the program's processors")
    parser.add_argument("--cpus", help="the processors of the program and the X server (default: the last two)")
    parser.add_argument("--shots", help="a folder where each round's grab of the canvas is saved")
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in args.build or ["build"]]
    mine = sorted(os.sched_getaffinity(0))
    args.cpus = {int(c) for c in args.cpus.split(",")} if args.cpus else set(mine[-2:])
    cpus = ",".join(map(str, sorted(args.cpus)))
    busy = measure_sheet_memory.Busy(args.busy, cpus)
    totals = {}
    print(f"{args.rounds} rounds of each case in each build; program and X server on processors {cpus} "
          f"with {args.busy} busy loops there", flush=True)
    try:
        pin_server(args.cpus)
        busy.start()
        for case in args.case or list(CASES):
            for n in range(args.rounds):
                for build in builds:
                    args.tablet_library = os.path.abspath(args.tablet or os.path.join(build, "tests", "kv_test_tablet.so"))
                    try:
                        got, read, counts = measure_round(args, build, case, n)
                    except measure_drag.MeasureError as e:
                        print(f"{build}: {case}, round {n + 1}: not measured: {e}; load {loadavg()}", flush=True)
                        continue
                    entry = totals.setdefault((build, case), {"counts": dict.fromkeys(COLUMNS, 0), "loads": []})
                    for column in COLUMNS:
                        entry["counts"][column] += counts[column]
                    entry["loads"].append(loadavg())
                    notes = "".join(f"; {note}" for note in got.notes)
                    tap = "" if read["tap ink"] is None else f"; {read['tap ink']} px painted about the tap"
                    print(f"{build}: {case}, round {n + 1}: " + ", ".join(f"{counts[c]} {c}" for c in COLUMNS) +
                          f" px; {describe(read)}{tap}{notes}; load {entry['loads'][-1]}", flush=True)
    finally:
        busy.stop()
    print(f"\n{'build':40s} {'case':12s} " + " ".join(f"{c:>9s}" for c in COLUMNS) + "  load at each round's end")
    for (build, case), entry in totals.items():
        print(f"{build:40s} {case:12s} " + " ".join(f"{entry['counts'][c]:9d}" for c in COLUMNS) + "  " +
              " | ".join(" ".join(load.split()[:3]) for load in entry["loads"]))
    if not totals:
        sys.exit(1)


if __name__ == "__main__":
    main()
