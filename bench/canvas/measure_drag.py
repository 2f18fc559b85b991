#!/usr/bin/python3
"""What a drag costs the real program: started on the X display given (see measure-drag) from a
program folder of its own with a 4096 x 4096 white picture, zoomed with the view menu, dragged
along rows of its canvas with the default brush, by the mouse or by the pen (a tablet device that
Qt's evdev tablet input reads, as the screen tests drive it). The mouse's moves are the XTest
requests xdotool sends, sent from here each at its time on a 1 ms clock (or, with --driver
xdotool, as one xdotool command of moves and sleeps); the pen's samples go to its device with the
pointer's move beside each. The device "hover" is the mouse moving the same way with no button
held: what the pointer's moves alone cost the program (event delivery, the tool's hover, the idle
step), the floor under a drag's figure.

For each drag it reports
  - the CPU time per move of the program's process: utime + stime of /proc/PID/stat (clock
    ticks) from the press until the stroke's end shows, divided by the moves; and the same from the
    nanosecond counters of /proc/PID/task/*/schedstat, which the ticks' coarse steps do not blur;
  - the end latency: from the last move to the first time the stroke's end shows in the window, as
    far to the right as it shows once the drag has settled, the button still held (a hover has no
    stroke: its CPU time is counted up to 20 ms after the last move);
and medians of the drags with min and max, with the load average beside them."""
import argparse
import glob
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from Xlib import X, display as xdisplay
from Xlib.ext import xtest

SIDE = 4096
ZOOM_OUTS = {100: 0, 25: 4}  # the view menu's zoom steps: 1 -> 0.75 -> 0.5 -> 0.3333 -> 0.25
WINDOW = (1200, 900)
TICK = os.sysconf("SC_CLK_TCK")


class MeasureError(Exception):
    pass


def white_png(path, side):
    """A white RGB picture, written without any imaging library."""
    row = b"\x00" + b"\xff" * (3 * side)
    raw = zlib.compress(row * side, 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def light_run(pixels, n, stride, offset, floor=255):
    """The longest run (first, last) of the n pixels at offset, stride bytes apart, whose three
    channels are all at least floor (255: white)."""
    best, start = (0, -1), -1
    for i in range(n + 1):
        light = i < n and min(pixels[offset + i * stride:offset + i * stride + 3]) >= floor
        if light and start < 0:
            start = i
        if not light and start >= 0:
            if i - 1 - start > best[1] - best[0]:
                best = (start, i - 1)
            start = -1
    return best


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout.strip()


def wait_until(holds, seconds=30.0):
    end = time.monotonic() + seconds
    while not holds():
        if time.monotonic() > end:
            return False
        time.sleep(0.05)
    return True


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def cpu_ns(pid):
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except OSError:  # a thread that ended meanwhile
            pass
    return total


class Tablet:
    """The pen's device: a FIFO the preloaded library opens in place of the device node."""

    def __init__(self, path):
        os.mkfifo(path, 0o600)
        self.fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
        self.path = path

    def event(self, kind, code, value):
        seconds = time.time()
        os.write(self.fd, struct.pack("llHHi", int(seconds), int((seconds % 1) * 1e6), kind, code, value))

    def at(self, x, y, screen):
        self.event(3, 0, round((x + 0.5) * 32767 / screen[0]))  # EV_ABS, ABS_X
        self.event(3, 1, round((y + 0.5) * 32767 / screen[1]))  # ABS_Y
        self.event(0, 0, 0)  # EV_SYN, SYN_REPORT


class Program:
    """The program from a temporary program folder of its own, with the picture in the person's
    folder beside it (a white one of SIDE x SIDE unless one is given); its window sized and zoomed
    out by the view menu's steps. The canvas is found by its white."""

    def __init__(self, build, zoom_outs, workdir, tablet_library, picture=None):
        built = os.path.join(build, "program")
        folder = os.path.join(workdir, "program")
        os.mkdir(folder)
        shutil.copy2(os.path.join(built, "kovral"), folder)
        for name in ("kv_devu_qt.so", "icon"):
            os.symlink(os.path.join(os.path.abspath(built), name), os.path.join(folder, name))
        if not picture:
            picture = "big.png"
            white_png(os.path.join(workdir, picture), SIDE)
        self.tablet = Tablet(os.path.join(workdir, "tablet"))
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(LD_PRELOAD=tablet_library, KV_TEST_TABLET_FIFO=self.tablet.path,
                   QT_QPA_GENERIC_PLUGINS="evdevtablet:/dev/kv-test-tablet")
        self.process = subprocess.Popen([os.path.join(folder, "kovral"), picture], cwd=workdir, env=env)
        try:
            self._show(zoom_outs)
        except BaseException:
            self.close()
            raise

    def _show(self, zoom_outs):
        self.x = xdisplay.Display()
        self.root = self.x.screen().root
        self.screen = (self.x.screen().width_in_pixels, self.x.screen().height_in_pixels)
        self.window = self._find_window()
        xdotool("windowsize", "--sync", self.window, *WINDOW)
        xdotool("windowfocus", "--sync", self.window)
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", self.window).split("\n"))
        self.origin = (int(geometry["X"]), int(geometry["Y"]))
        for _ in range(zoom_outs):
            self.menu_key("o")
        self.canvas = self._find_canvas()

    def _find_window(self):
        found = []

        def shows():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kovral$"],
                                 capture_output=True, text=True).stdout.split()
            found[:] = out
            return len(out) == 1 or self.process.poll() is not None

        if not wait_until(shows) or len(found) != 1:
            raise MeasureError("the program's window did not show")
        return found[0]

    def _popups(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                             capture_output=True, text=True).stdout.split()
        return sum(xdotool("getwindowname", w) == "kovral" for w in out)

    def menu_key(self, key, menu="v"):
        # An entry of a menu by its keys: by default "ズームアウト(&O)" of the view menu
        # ("ビュー(&V)"); its popup shows, and goes once it ran. A busy machine may take the first
        # key before the window has the focus: tried again.
        for _ in range(3):
            xdotool("windowfocus", "--sync", self.window)
            xdotool("key", "alt+" + menu)
            if wait_until(lambda: self._popups() > 0, 5):
                break
            xdotool("key", "Escape")
        else:
            raise MeasureError("the view menu did not open")
        xdotool("key", key)
        if not wait_until(lambda: self._popups() == 0, 10):
            raise MeasureError("the view menu did not close")

    def grab(self, x, y, w, h):
        """The screen's pixels of the rectangle, rows of 32-bit BGRX."""
        return self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def _find_canvas(self):
        """The canvas in screen coordinates: the widest white run across the window's middle, then
        the tallest one down its centre."""
        ox, oy = self.origin
        w, h = WINDOW
        for _ in range(600):  # a loaded machine may take a while to show a big picture
            pixels = self.grab(ox, oy, w, h)
            across = light_run(pixels, w, 4, (h // 2) * w * 4)
            if across[1] - across[0] >= 400:
                break
            time.sleep(0.1)
        else:
            raise MeasureError("no canvas in the window")
        down = light_run(pixels, h, w * 4, ((across[0] + across[1]) // 2) * 4)
        return (ox + across[0], oy + down[0], ox + across[1], oy + down[1])

    def close(self):
        self.process.kill()
        self.process.wait()
        os.close(self.tablet.fd)


def rightmost_painted(pixels, w, h):
    """The rightmost column of the strip that holds a pixel no longer white; -1 when none."""
    for x in range(w - 1, -1, -1):
        for y in range(h):
            at = (y * w + x) * 4
            if pixels[at:at + 3] != b"\xff\xff\xff":
                return x
    return -1


def drag(program, row, moves, interval, device, settle, driver):
    """One drag along the screen row; (CPU ms per move by ticks, by schedstat, end latency ms (NaN
    for a hover), the drag's own duration ms)."""
    pen, held = device == "pen", device != "hover"
    left, _, right, _ = program.canvas
    x0, x1 = left + 20, right - 40
    xs = [x0 + (x1 - x0) * i // moves for i in range(moves + 1)]
    # The strip watched for the stroke's end: from a little before the last move to past its brush.
    strip_x, strip_w, strip_y, strip_h = xs[-1] - 24, 64, row - 3, 7
    x, tablet, screen = program.x, program.tablet, program.screen

    def pointer(px):
        xtest.fake_input(x, X.MotionNotify, x=px, y=row)
        x.sync()

    pointer(xs[0])
    if pen:
        tablet.event(1, 0x140, 1)  # EV_KEY, BTN_TOOL_PEN
        tablet.at(xs[0], row, screen)
        time.sleep(0.2)
        tablet.event(3, 0x18, 700)  # ABS_PRESSURE
        tablet.event(1, 0x14a, 1)  # BTN_TOUCH
        tablet.at(xs[0], row, screen)
    time.sleep(0.1)
    ticks0, ns0 = cpu_ticks(program.process.pid), cpu_ns(program.process.pid)
    if driver == "xdotool" and not pen:
        chain = ["mousedown", "1"] if held else []
        for px in xs[1:]:
            chain += ["mousemove", px, row, "sleep", interval]
        begin = time.monotonic()
        xdotool(*chain[:-2])  # no sleep after the last move
        last = time.monotonic()
    else:
        if held:
            xtest.fake_input(x, X.ButtonPress, 1)
            x.sync()
        if pen:
            time.sleep(0.3)  # the press reaches the program through the X server, the samples their own way
        # Each move at its own time on the clock, a late one sent at once, as a device reports them.
        begin = time.monotonic()
        for i, px in enumerate(xs[1:]):
            while time.monotonic() < begin + i * interval:
                time.sleep(0.0001)
            if pen:
                tablet.at(px, row, screen)
            pointer(px)
        last = time.monotonic()
    # The strip polled from right after the last move until it has settled, with the program's
    # CPU time at each look.
    seen = []
    pid = program.process.pid
    while time.monotonic() - last < settle:
        seen.append((time.monotonic() - last, rightmost_painted(program.grab(strip_x, strip_y, strip_w, strip_h),
                                                                 strip_w, strip_h), cpu_ticks(pid), cpu_ns(pid)))
        time.sleep(0.0002)
    if pen:
        tablet.event(3, 0x18, 0)
        tablet.event(1, 0x14a, 0)
        tablet.at(xs[-1], row, screen)
    if held:
        xtest.fake_input(x, X.ButtonRelease, 1)
        x.sync()
    if pen:
        tablet.event(1, 0x140, 0)
        tablet.event(0, 0, 0)
    if not held:
        _, _, ticks1, ns1 = next(look for look in seen if look[0] >= 0.02)
        time.sleep(0.3)
        return ((ticks1 - ticks0) * 1000.0 / TICK / moves, (ns1 - ns0) / 1e6 / moves, math.nan,
                (last - begin) * 1000.0)
    final = seen[-1][1]
    if final < 0:
        raise MeasureError("the stroke's end never showed")
    # The first look that shows the end as far as it reaches once settled; the CPU time up to it
    # (what the idle program spends afterwards is not the drag's).
    latency, _, ticks1, ns1 = next(look for look in seen if look[1] >= final)
    time.sleep(0.3)  # the stroke ends before the next begins
    return ((ticks1 - ticks0) * 1000.0 / TICK / moves, (ns1 - ns0) / 1e6 / moves, latency * 1000.0,
            (last - begin) * 1000.0)


def summary(values):
    return f"{statistics.median(values):7.3f} (min {min(values):7.3f}, max {max(values):7.3f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder whose program/ is measured")
    parser.add_argument("--tablet", help="the preloaded pen library (default: BUILD/tests/kv_test_tablet.so)")
    parser.add_argument("--zoom", type=int, choices=sorted(ZOOM_OUTS), action="append")
    parser.add_argument("--device", choices=["mouse", "pen", "hover"], action="append")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--moves", type=int, default=200)
    parser.add_argument("--interval-ms", type=float, default=1.0)
    parser.add_argument("--driver", choices=["xtest", "xdotool"], default="xtest",
                        help="how the mouse moves: the XTest requests sent from here on a 1 ms clock, or one "
                             "xdotool command of moves and 1 ms sleeps (whose moves lag under load)")
    parser.add_argument("--settle-ms", type=float, default=1500.0, help="how long the end is watched")
    args = parser.parse_args()
    tablet_library = os.path.abspath(args.tablet or os.path.join(args.build, "tests", "kv_test_tablet.so"))
    print(f"{args.moves} moves {args.interval_ms} ms apart, {args.runs} drags each, on {SIDE} x {SIDE}; "
          f"{os.cpu_count()} processors; CPU ms per move from /proc/PID/stat (ticks of {1000 // TICK} ms) "
          "and from schedstat; end latency ms from the last move")
    failed = 0
    for zoom in args.zoom or [100, 25]:
        for device in args.device or ["mouse", "pen"]:
            try:
                measure_case(args, zoom, device, tablet_library)
            except MeasureError as e:  # the other cases are still measured
                print(f"{zoom:3d} % {device:5s} not measured: {e}", flush=True)
                failed += 1
    if failed:
        sys.exit(1)


def measure_case(args, zoom, device, tablet_library):
    """The drags of one zoom and device in a program of their own; the summary lines."""
    with tempfile.TemporaryDirectory(prefix="kv-measure-") as workdir:
        program = Program(args.build, ZOOM_OUTS[zoom], workdir, tablet_library)
        try:
            top, bottom = program.canvas[1], program.canvas[3]
            results = []
            for run in range(args.runs):
                row = top + (bottom - top) * (run + 1) // (args.runs + 1)
                load = os.getloadavg()[0]
                results.append(drag(program, row, args.moves, args.interval_ms / 1000.0, device,
                                    args.settle_ms / 1000.0, args.driver) + (load,))
                r = results[-1]
                print(f"  {zoom:3d} % {device:5s} drag {run + 1}: stat {r[0]:.3f}  schedstat {r[1]:.3f}  "
                      f"end {r[2]:.1f}  drag {r[3]:.0f} ms  load {r[4]:.2f}", flush=True)
        finally:
            program.close()
    columns = list(zip(*results))
    print(f"{zoom:3d} % {device:5s} CPU ms/move stat {summary(columns[0])}  schedstat {summary(columns[1])}")
    end = "(no stroke)" if device == "hover" else summary(columns[2])
    print(f"{zoom:3d} % {device:5s} end latency ms  {end}  load {summary(columns[4])}", flush=True)


if __name__ == "__main__":
    main()
