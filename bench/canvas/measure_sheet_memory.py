#!/usr/bin/python3
"""What strokes leave resident in the real program, beside ImageMagick's read of the same file.

For each picture (a PSD written here: 10000 x 10000 with one white layer, and 4096 x 4096 with a
white layer under seven that each hold a band) the program is started on the X display given (see measure-sheet-memory) from a
program folder of its own with the file, zoomed out by the view menu until the whole picture
shows, and five thin strokes with the default brush are drawn across it through the window (two
verticals, a horizontal and both diagonals), then undone with Ctrl+Z. Its resident size (VmRSS of
/proc/PID/status, once it has settled) is read after the opening, after the strokes and after the
undos, with its peak (VmHWM). ImageMagick reads the same file (`convert FILE null:`, its resource
limits lifted by a policy file, as a person's large pictures need) and its peak resident size is
taken from wait4. The ratios are the program's resident size over ImageMagick's peak."""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time

from Xlib import X
from Xlib.ext import xtest

import measure_drag

# name: side, layers, zoom steps out from 100 % until the picture fits the window (the view
# menu's steps: 1, 0.75, 0.5, 0.3333, 0.25, 0.125, 0.0625)
PICTURES = {"10000x1": (10000, 1, 6), "4096x8": (4096, 8, 5)}
# ImageMagick's resource limits, lifted so that it reads the picture in memory.
LIMITS = {"memory": "16GiB", "map": "16GiB", "area": "4GP", "disk": "16GiB", "width": "64KP", "height": "64KP"}


def magick_env(workdir):
    with open(os.path.join(workdir, "policy.xml"), "w") as f:
        f.write("<policymap>" + "".join(f'<policy domain="resource" name="{name}" value="{value}"/>'
                                        for name, value in LIMITS.items()) + "</policymap>")
    return dict(os.environ, MAGICK_CONFIGURE_PATH=workdir)


def packbits_row(width, value):
    """One row of `width` bytes of `value`, PackBits-compressed as a PSD keeps its rows."""
    out = bytearray()
    while width > 0:
        run = min(width, 128)
        out += bytes([0 if run == 1 else 257 - run, value])
        width -= run
    return bytes(out)


def make_psd(path, side, layers):
    """A white RGB picture: an opaque white layer, and above it layers that are transparent but
    for a band of an eighth of the height each, as painted layers are; every row of every channel
    RLE-compressed."""
    white, clear = packbits_row(side, 255), packbits_row(side, 0)
    band = side // 8

    def channel(opaque):  # the compression, the byte count of each row, the rows
        rows = [white if opaque(y) else clear for y in range(side)]
        return (struct.pack(">H", 1) + b"".join(struct.pack(">H", len(r)) for r in rows) + b"".join(rows))

    records, data = b"", b""
    for i in range(layers):
        name = f"layer {i}".encode()
        name = bytes([len(name)]) + name
        name += b"\0" * (-len(name) % 4)
        opaque = (lambda y: True) if i == 0 else (lambda y, i=i: (i - 1) * band <= y < i * band)
        channels = [channel(opaque) for _ in range(4)]  # alpha, red, green, blue
        ids = b"".join(struct.pack(">hI", c, len(d)) for c, d in zip((-1, 0, 1, 2), channels))
        extra = struct.pack(">II", 0, 0) + name
        records += (struct.pack(">iiiiH", 0, 0, side, side, 4) + ids + b"8BIMnorm" + bytes([255, 0, 0, 0])
                    + struct.pack(">I", len(extra)) + extra)
        data += b"".join(channels)
    info = struct.pack(">h", layers) + records + data
    info += b"\0" * (len(info) % 2)
    layer_section = struct.pack(">I", len(info)) + info + struct.pack(">I", 0)
    with open(path, "wb") as f:
        f.write(b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, side, side, 8, 3))
        f.write(struct.pack(">II", 0, 0) + struct.pack(">I", len(layer_section)) + layer_section)
        f.write(struct.pack(">H", 1) + struct.pack(">H", len(white)) * (3 * side) + white * (3 * side))


def magick_peak_mb(path, env):
    """The peak resident size of ImageMagick reading the file, in MB."""
    child = subprocess.Popen(["convert", path, "null:"], env=env)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode:
        raise measure_drag.MeasureError(f"convert failed on {path}")
    return usage.ru_maxrss / 1024.0


def status_mb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    raise measure_drag.MeasureError(f"no {field} for {pid}")


def settled_rss_mb(pid, quiet_s=1.5, limit_s=60.0):
    """VmRSS once it has not moved by more than 1 MB for quiet_s."""
    end = time.monotonic() + limit_s
    last, since = status_mb(pid, "VmRSS"), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.1)
        now = status_mb(pid, "VmRSS")
        if abs(now - last) > 1.0:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet_s:
            return now
    return status_mb(pid, "VmRSS")


def find_picture(program):
    """The picture on the screen once zoomed out: the widest light run across the window's middle,
    then the tallest down its centre (a reduced white shows a little below 255)."""
    ox, oy = program.origin
    w, h = measure_drag.WINDOW
    for _ in range(600):
        pixels = program.grab(ox, oy, w, h)
        across = measure_drag.light_run(pixels, w, 4, (h // 2) * w * 4, 240)
        if across[1] - across[0] >= 300:
            down = measure_drag.light_run(pixels, h, w * 4, ((across[0] + across[1]) // 2) * 4, 240)
            return (ox + across[0], oy + down[0], ox + across[1], oy + down[1])
        time.sleep(0.1)
    raise measure_drag.MeasureError("the picture does not show")


def stroke(program, start, end, moves=120, interval=0.002):
    """One stroke with the left button from start to end (screen points), a move every interval."""
    x = program.x

    def pointer(p):
        xtest.fake_input(x, X.MotionNotify, x=round(p[0]), y=round(p[1]))
        x.sync()

    pointer(start)
    time.sleep(0.05)
    xtest.fake_input(x, X.ButtonPress, 1)
    x.sync()
    begin = time.monotonic()
    for i in range(1, moves + 1):
        while time.monotonic() < begin + i * interval:
            time.sleep(0.0002)
        pointer((start[0] + (end[0] - start[0]) * i / moves, start[1] + (end[1] - start[1]) * i / moves))
    xtest.fake_input(x, X.ButtonRelease, 1)
    x.sync()
    time.sleep(0.3)


def five_strokes(program):
    left, top, right, bottom = program.canvas
    inset = 6
    l, t, r, b = left + inset, top + inset, right - inset, bottom - inset

    def at(fx, fy):
        return (l + (r - l) * fx, t + (b - t) * fy)

    for start, end in ((at(1 / 3, 0), at(1 / 3, 1)), (at(2 / 3, 1), at(2 / 3, 0)), (at(0, 0.5), at(1, 0.5)),
                       (at(0, 0), at(1, 1)), (at(1, 0), at(0, 1))):
        stroke(program, start, end)


def measure(args, name, tablet_library):
    side, layers, zoom_outs = PICTURES[name]
    with tempfile.TemporaryDirectory(prefix="kv-sheet-memory-") as workdir:
        env = magick_env(workdir)
        path = os.path.join(workdir, f"white-{name}.psd")
        make_psd(path, side, layers)
        magick = magick_peak_mb(path, env)
        program = measure_drag.Program(args.build, 0, workdir, tablet_library, picture=os.path.basename(path))
        try:
            pid = program.process.pid
            # A large picture keeps the program busy for a while after its window shows.
            settled_rss_mb(pid)
            for _ in range(zoom_outs):
                program.menu_key("o")
            program.canvas = find_picture(program)
            opened = settled_rss_mb(pid)
            five_strokes(program)
            painted = settled_rss_mb(pid)
            for _ in range(5):
                measure_drag.xdotool("key", "--window", program.window, "ctrl+z")
                time.sleep(0.2)
            undone = settled_rss_mb(pid)
            peak = status_mb(pid, "VmHWM")
        finally:
            program.close()
    print(f"{name:8s} ImageMagick read {magick:7.0f} MB | program: opened {opened:7.0f} MB ({opened / magick:.2f}x)  "
          f"five strokes {painted:7.0f} MB ({painted / magick:.2f}x, +{painted - opened:.0f})  "
          f"undone {undone:7.0f} MB ({undone / magick:.2f}x)  peak {peak:7.0f} MB", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder whose program/ is measured")
    parser.add_argument("--tablet", help="the preloaded pen library (default: BUILD/tests/kv_test_tablet.so)")
    parser.add_argument("--picture", choices=sorted(PICTURES), action="append")
    args = parser.parse_args()
    tablet_library = os.path.abspath(args.tablet or os.path.join(args.build, "tests", "kv_test_tablet.so"))
    failed = 0
    for name in args.picture or sorted(PICTURES):
        try:
            measure(args, name, tablet_library)
        except measure_drag.MeasureError as e:
            print(f"{name:8s} not measured: {e}", flush=True)
            failed += 1
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
