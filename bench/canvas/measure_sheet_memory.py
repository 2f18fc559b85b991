#!/usr/bin/python3
"""What strokes leave resident in the real program, beside ImageMagick's read of the same file.

Three pictures, each a PSD written here: 10000 x 10000 with one white layer; 4096 x 4096 with a
white layer under seven that each hold a band; and 10000 x 10000 with one layer of grain, an
ImageMagick `gradient:` with `+noise Gaussian` (as a photograph or a scan holds). The program is
started on the X display given (see measure-sheet-memory) from a program folder of its own with the
file, zoomed out by the view menu until the whole picture shows, and thin strokes with the default
brush are drawn across it through the window, one quickly after the other: five (two verticals, a
horizontal and both diagonals), fifteen more (the same five moved aside three times), the twenty
undone with Ctrl+Z, twenty more at new places between those; then the picture is closed, the
program still running. Its resident size (VmRSS of /proc/PID/status, once it has settled) is read
after the opening and after each of those steps, and its peak (VmHWM) while opening and while the
strokes follow each other (set back to the resident size before each twenty strokes); the latter
grows with how far a busy machine lets the program fall behind the strokes, so only builds
measured in turn compare.
ImageMagick reads the same file (`convert FILE null:`, its resource limits lifted by a policy file,
as a person's large pictures need) and its peak resident size is taken from wait4; the ratios are
the program's resident size over that peak.

Given several build folders (--build A --build B), each picture is measured in each of them in
turn, --runs times (A, B, A, B, ...), and the medians are printed side by side.

The long session (--session long) is a painter's long while on the noise picture alone, the
program pinned to the CPUs of --cpus (two by default) with --busy loops beside it there once
the picture shows (a program that far behind may not close its menus in time): zoomed out as
above, four horizontal strokes across an untouched area near a corner; then a hundred
strokes of 15 to 45 % of the picture at random places and directions (the same in every run)
that keep out of both areas' rows, fifty of them undone with Ctrl+Z, a hundred more at new
places; ten seconds later, four strokes across another untouched area at the opposite corner,
in rows the session never touched. Its figures, medians of the runs,
one table with the builds side by side:
  - the peak over the open's VmHWM: VmHWM ten seconds after the last stroke less VmHWM once the
    opened picture has settled;
  - VmRSS ten seconds after the last stroke;
  - the sheet still advised small pages then: the Rss in /proc/PID/smaps of the VMAs flagged
    "nh" among the runs of adjacent anonymous VMAs holding the sheet (its one large mapping is
    advised large pages, "hg"; the parts advised small pages split off);
  - the strokes on a fresh area: the page faults (minflt of /proc/PID/stat, until the resident
    size has settled) of the four strokes after the open and of the four after the session (once
    the resident size has settled: what the session left to give back goes first), and their
    ratio;
  - the main thread's CPU time over the session (its schedstat, from the first stroke to ten
    seconds after the last), the picture's recomposites over the same time (the strokes'
    refreshes, Pic::recomposite_changed, counted through a uprobe), the longest refresh step of
    the main thread, whole (its provisional tail, flush, re-composite and giving back; see
    giving_back_perf.RecompositeSteps) and the count over 16 ms, the part spent giving the
    sheet's memory back, its split by
    function, its steps (the longest, the count over 20 ms) and the longest stroke end, from perf
    over the same time: see giving_back_perf.py. These need perf (run as root: the script lets
    perf see call chains and mounts tracefs for the probes) and a build with frame pointers, e.g.
    a build folder configured as kvbuild does with -DCMAKE_CXX_FLAGS=-fno-omit-frame-pointer."""
import argparse
import functools
import math
import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from Xlib import X
from Xlib.ext import xtest

import giving_back_perf
import measure_drag

# name: side, layers, zoom steps out from 100 % until the picture fits the window (the view
# menu's steps: 1, 0.75, 0.5, 0.3333, 0.25, 0.125, 0.0625), content
PICTURES = {"10000x1": (10000, 1, 6, "white"), "4096x8": (4096, 8, 5, "white"),
            "noise-10000x1": (10000, 1, 6, "noise")}
# ImageMagick's resource limits, lifted so that it reads the picture in memory.
LIMITS = {"memory": "16GiB", "map": "16GiB", "area": "4GP", "disk": "16GiB", "width": "64KP", "height": "64KP"}
# The grey the view shows around the picture.
MARGIN = b"\x75\x75\x75"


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


def layer_record(index, side, channel_sizes):
    """A layer's record: the whole picture, normal, opaque, its channels (alpha, red, green, blue)
    of the sizes given."""
    name = f"layer {index}".encode()
    name = bytes([len(name)]) + name
    name += b"\0" * (-len(name) % 4)
    ids = b"".join(struct.pack(">hI", c, size) for c, size in zip((-1, 0, 1, 2), channel_sizes))
    extra = struct.pack(">II", 0, 0) + name
    return (struct.pack(">iiiiH", 0, 0, side, side, 4) + ids + b"8BIMnorm" + bytes([255, 0, 0, 0])
            + struct.pack(">I", len(extra)) + extra)


def write_psd(path, side, records, channel_data, image_data):
    """An RGB PSD of the layer records, their channels' data (a list of byte strings, written in
    turn) and the composite's."""
    info_size = 2 + len(records) + sum(len(d) for d in channel_data)
    pad = info_size % 2
    with open(path, "wb") as f:
        f.write(b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, side, side, 8, 3) + struct.pack(">II", 0, 0))
        f.write(struct.pack(">II", 4 + info_size + pad + 4, info_size + pad))
        f.write(struct.pack(">h", records.count(b"8BIMnorm")) + records)
        for data in channel_data:
            f.write(data)
        f.write(b"\0" * pad + struct.pack(">I", 0))
        for data in image_data:
            f.write(data)


def make_white_psd(path, side, layers):
    """A white RGB picture: an opaque white layer, and above it layers that are transparent but
    for a band of an eighth of the height each, as painted layers are; every row of every channel
    RLE-compressed."""
    white, clear = packbits_row(side, 255), packbits_row(side, 0)
    band = side // 8

    def channel(opaque):  # the compression, the byte count of each row, the rows
        rows = [white if opaque(y) else clear for y in range(side)]
        return (struct.pack(">H", 1) + b"".join(struct.pack(">H", len(r)) for r in rows) + b"".join(rows))

    records, data = b"", []
    for i in range(layers):
        opaque = (lambda y: True) if i == 0 else (lambda y, i=i: (i - 1) * band <= y < i * band)
        channels = [channel(opaque) for _ in range(4)]  # alpha, red, green, blue
        records += layer_record(i, side, [len(c) for c in channels])
        data += channels
    write_psd(path, side, records, data,
              [struct.pack(">H", 1) + struct.pack(">H", len(white)) * (3 * side) + white * (3 * side)])


def make_noise_psd(path, side, env):
    """ImageMagick's gradient with Gaussian noise in one opaque layer and the composite, every
    channel uncompressed (grain does not shrink)."""
    planes = memoryview(subprocess.run(
        ["convert", "-size", f"{side}x{side}", "gradient:", "+noise", "Gaussian", "-depth", "8", "-interlace",
         "plane", "rgb:-"], env=env, capture_output=True, check=True).stdout)
    n = side * side
    raw = struct.pack(">H", 0)
    rgb = [planes[k * n:(k + 1) * n] for k in range(3)]
    data = [raw, b"\xff" * n]
    for plane in rgb:
        data += [raw, plane]
    write_psd(path, side, layer_record(0, side, [2 + n] * 4), data, [raw] + rgb)


def make_picture(path, name, env):
    side, layers, _, content = PICTURES[name]
    if content == "noise":
        make_noise_psd(path, side, env)
    else:
        make_white_psd(path, side, layers)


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


def reset_peak(pid):
    """Sets VmHWM back to the present resident size."""
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")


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


def framed_run(pixels, n, stride, offset):
    """The longest run (first, last) of the n pixels at offset, stride bytes apart, that are not
    the margin's grey but have it on both sides."""
    best, start = (0, -1), -1
    for i in range(n):
        margin = pixels[offset + i * stride:offset + i * stride + 3] == MARGIN
        if margin and start >= 0 and i - 1 - start > best[1] - best[0]:
            best = (start, i - 1)
        if margin:
            start = i + 1
    return best


def find_picture(program):
    """The picture on the screen once zoomed out: the widest run framed by the margin across the
    window's middle, then the tallest down its centre."""
    ox, oy = program.origin
    w, h = measure_drag.WINDOW
    for _ in range(600):
        pixels = program.grab(ox, oy, w, h)
        across = framed_run(pixels, w, 4, (h // 2) * w * 4)
        if across[1] - across[0] >= 300:
            down = framed_run(pixels, h, w * 4, ((across[0] + across[1]) // 2) * 4)
            if down[1] - down[0] >= 300:
                return (ox + across[0], oy + down[0], ox + across[1], oy + down[1])
        time.sleep(0.1)
    raise measure_drag.MeasureError("the picture does not show")


class Program(measure_drag.Program):
    """The program, its picture found once it is zoomed out (not as the white canvas at 100 %).
    Its own libraries come from its build folder, whichever worktree is seen at /work/src."""

    def __init__(self, build, *args, **kwargs):
        libraries = os.environ.get("LD_LIBRARY_PATH")
        os.environ["LD_LIBRARY_PATH"] = os.path.abspath(os.path.join(build, "src", "platform"))
        try:
            super().__init__(build, *args, **kwargs)
        finally:
            if libraries is None:
                del os.environ["LD_LIBRARY_PATH"]
            else:
                os.environ["LD_LIBRARY_PATH"] = libraries

    def _find_canvas(self):
        return None

    def close_picture(self):
        """"閉じる(&C)" of the file menu ("ファイル(&F)"), its changes not saved ("&No")."""
        self.menu_key("c", menu="f")

        def boxes():
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kovral$"],
                                  capture_output=True, text=True).stdout.split()

        if not measure_drag.wait_until(lambda: len(boxes()) == 2, 10):
            raise measure_drag.MeasureError("closing asked nothing")
        box = next(b for b in boxes() if b != self.window)
        measure_drag.xdotool("windowfocus", "--sync", box)
        measure_drag.xdotool("key", "--window", box, "alt+n")
        if not measure_drag.wait_until(lambda: len(boxes()) == 1, 10):
            raise measure_drag.MeasureError("the question on closing stayed")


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


def five_strokes(program, d=0.0):
    """Two verticals, a horizontal and both diagonals across the picture, moved aside by the
    fraction d of it (down or right; the diagonals' starts along the top)."""
    left, top, right, bottom = program.canvas
    inset = 6
    l, t, r, b = left + inset, top + inset, right - inset, bottom - inset

    def at(fx, fy):
        return (l + (r - l) * fx, t + (b - t) * fy)

    for start, end in ((at(1 / 3 + d, 0), at(1 / 3 + d, 1)), (at(2 / 3 + d, 1), at(2 / 3 + d, 0)),
                       (at(0, 0.5 + d), at(1, 0.5 + d)), (at(d, 0), at(1, 1 - d)), (at(1 - d, 0), at(0, 1 - d))):
        stroke(program, start, end)


# The four sets of five strokes of the first twenty and of the twenty after the undos.
ASIDE = {"twenty": (0.0, 0.06, 0.12, 0.18), "again": (0.03, 0.09, 0.15, 0.21)}


def zoomed_out(program, zoom_outs):
    """Once the picture has opened, zoomed out until it shows whole: the resident size once
    settled and the peak, in MB."""
    pid = program.process.pid
    # A large picture keeps the program busy for a while after its window shows.
    settled_rss_mb(pid)
    for _ in range(zoom_outs):
        try:
            program.menu_key("o")
        except measure_drag.MeasureError as e:
            # A program far behind its input closes the menu late, having zoomed.
            if str(e) != "the view menu did not close" or not measure_drag.wait_until(lambda: program._popups() == 0, 120):
                raise
    program.canvas = find_picture(program)
    return {"opened": settled_rss_mb(pid), "open peak": status_mb(pid, "VmHWM")}


def measure_once(build, tablet_library, workdir, path, zoom_outs):
    """The figures of one run of the program on the picture, in MB."""
    program = Program(build, 0, workdir, tablet_library, picture=os.path.basename(path))
    try:
        pid = program.process.pid
        figures = zoomed_out(program, zoom_outs)
        peaks = []
        for step in ("twenty", "again"):
            reset_peak(pid)
            for aside in ASIDE[step]:
                five_strokes(program, aside)
                if step == "twenty" and aside == 0:
                    figures["five"] = settled_rss_mb(pid)
            figures[step] = settled_rss_mb(pid)
            peaks.append(status_mb(pid, "VmHWM"))
            if step == "twenty":
                for _ in range(20):
                    measure_drag.xdotool("key", "--window", program.window, "ctrl+z")
                    time.sleep(0.2)
                figures["undone"] = settled_rss_mb(pid)
        figures["peak"] = max(peaks)
        program.close_picture()
        figures["closed"] = settled_rss_mb(pid)
    finally:
        program.close()
    return figures


# The long session's picture, and two areas left untouched for the strokes on a fresh area (fractions of the
# picture: left, top, right, bottom), the session's strokes kept this far from their rows: the sheet holds
# the picture row by row, so a stroke beside an area in its rows would have touched its memory.
LONG_PICTURE = "noise-10000x1"
FRESH = ((0.80, 0.03, 0.95, 0.13), (0.05, 0.87, 0.20, 0.97))
FRESH_MARGIN = 0.03


def near_fresh(fy):
    return any(t - FRESH_MARGIN <= fy <= b + FRESH_MARGIN for _, t, _, b in FRESH)


def spread_strokes(seed, count):
    """count strokes of 15 to 45 % of the picture in random directions from random places (the
    same for a seed), none crossing the fresh areas' rows."""
    rng = random.Random(seed)
    strokes = []
    while len(strokes) < count:
        fx, fy, angle, length = rng.random(), rng.random(), rng.uniform(0, 2 * math.pi), rng.uniform(0.15, 0.45)
        ex = min(max(fx + length * math.cos(angle), 0.0), 1.0)
        ey = min(max(fy + length * math.sin(angle), 0.0), 1.0)
        if not any(near_fresh(fy + (ey - fy) * k / 50) for k in range(51)):
            strokes.append(((fx, fy), (ex, ey)))
    return strokes


def at_fraction(program, f):
    left, top, right, bottom = program.canvas
    inset = 6
    l, t, r, b = left + inset, top + inset, right - inset, bottom - inset
    return (l + (r - l) * f[0], t + (b - t) * f[1])


def fresh_strokes(program, area):
    """Four horizontal strokes across the area, spread over its height."""
    l, t, r, b = area
    for k in range(4):
        y = t + (b - t) * (k + 0.5) / 4
        stroke(program, at_fraction(program, (l, y)), at_fraction(program, (r, y)))


def minor_faults(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[7])


def thread_cpu_s(pid, tid):
    with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


def small_page_sheet_mb(pid):
    """The Rss of the sheet's parts advised small pages: the VMAs flagged "nh" of the runs of
    adjacent anonymous VMAs that hold one advised large pages ("hg") or small ones."""
    vmas, vma = [], None
    with open(f"/proc/{pid}/smaps") as f:
        for text in f:
            fields = text.split()
            if "-" in fields[0] and not fields[0].endswith(":"):
                start, end = (int(a, 16) for a in fields[0].split("-"))
                vma = {"start": start, "end": end, "anon": len(fields) < 6, "rss": 0, "flags": []}
                vmas.append(vma)
            elif fields[0] == "Rss:":
                vma["rss"] = int(fields[1])
            elif fields[0] == "VmFlags:":
                vma["flags"] = fields[1:]
    total, run = 0, []
    for vma in vmas + [None]:
        if vma and vma["anon"] and (not run or run[-1]["end"] == vma["start"]):
            run.append(vma)
            continue
        if any("hg" in v["flags"] or "nh" in v["flags"] for v in run):
            total += sum(v["rss"] for v in run if "nh" in v["flags"])
        run = [vma] if vma and vma["anon"] else []
    return total / 1024.0


class Busy:
    """count busy loops on the CPUs given, from start to stop."""

    def __init__(self, count, cpus):
        self.count, self.cpus, self.loops = count, cpus, []

    def start(self):
        self.loops = [subprocess.Popen(["taskset", "-c", self.cpus, "sh", "-c", "while :; do :; done"])
                      for _ in range(self.count)]

    def stop(self):
        for loop in self.loops:
            loop.kill()
            loop.wait()
        self.loops = []


class PinnedProgram(Program):
    """The program on the CPUs given: started from here while this process is pinned to them."""

    def __init__(self, cpus, *args, **kwargs):
        self.unpinned = os.sched_getaffinity(0)
        os.sched_setaffinity(0, cpus)
        try:
            super().__init__(*args, **kwargs)
        finally:
            os.sched_setaffinity(0, self.unpinned)

    def _find_window(self):
        os.sched_setaffinity(0, self.unpinned)
        return super()._find_window()


def cpu_list(text):
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def measure_long_once(args, build, tablet_library, workdir, path):
    """The figures of one long session of the program on the picture."""
    program = PinnedProgram(cpu_list(args.cpus), build, 0, workdir, tablet_library, picture=os.path.basename(path))
    recording, busy = None, Busy(args.busy, args.cpus)
    try:
        pid = program.process.pid
        figures = zoomed_out(program, PICTURES[LONG_PICTURE][2])
        # The busy loops come once the picture shows: a menu of a program that far behind may
        # take longer to close than the menu keys wait.
        busy.start()
        faults = minor_faults(pid)
        fresh_strokes(program, FRESH[0])
        settled_rss_mb(pid)
        figures["fresh faults before"] = minor_faults(pid) - faults
        binary = os.path.join(workdir, "program", "kovral")
        recording = giving_back_perf.Recording(binary, pid, os.path.join(workdir, "perf.data"), args.period_us)
        recomposites = giving_back_perf.RecompositeCount(binary, pid)
        recomposites.start()
        steps = giving_back_perf.RecompositeSteps(binary, pid, os.path.join(workdir, "steps.data"))
        steps.start()
        cpu = thread_cpu_s(pid, pid)
        for begin, end in spread_strokes(1, 100):
            stroke(program, at_fraction(program, begin), at_fraction(program, end))
        for _ in range(50):
            measure_drag.xdotool("key", "--window", program.window, "ctrl+z")
            time.sleep(0.2)
        for begin, end in spread_strokes(2, 100):
            stroke(program, at_fraction(program, begin), at_fraction(program, end))
        time.sleep(10.0 - 0.3)   # the stroke waited 0.3 s after its end
        figures["rss 10 s"] = status_mb(pid, "VmRSS")
        figures["peak"] = status_mb(pid, "VmHWM")
        figures["small pages"] = small_page_sheet_mb(pid)
        figures["session cpu s"] = thread_cpu_s(pid, pid) - cpu
        count = recomposites.stop()
        figures["recomposites"] = math.nan if count == "-" else count
        recorded = steps.stop()
        step_ms = recorded[0] if recorded else []
        figures["longest refresh ms"] = max(step_ms, default=math.nan)
        figures["refreshes over 16 ms"] = sum(ms > 16 for ms in step_ms) if recorded else math.nan
        recording.stop()
        # What the session left to give back goes first: its faults are not the strokes'.
        settled_rss_mb(pid)
        faults = minor_faults(pid)
        fresh_strokes(program, FRESH[1])
        settled_rss_mb(pid)
        figures["fresh faults after"] = minor_faults(pid) - faults
        busy.stop()
        figures.update(giving_back_perf.figures(recording))
    finally:
        busy.stop()
        if recording:
            recording.close()
        program.close()
    return figures


# The long session's table: a figure's name, its key and format; the split by function follows.
LONG_ROWS = (("opened, RSS MB", "opened", "{:.0f}"), ("open's VmHWM MB", "open peak", "{:.1f}"),
             ("peak over the open's VmHWM MB", "peak over", "{:+.1f}"),
             ("RSS 10 s after the last stroke MB", "rss 10 s", "{:.0f}"),
             ("sheet advised small pages (nh) MB", "small pages", "{:.0f}"),
             ("fresh-area strokes: faults after the open", "fresh faults before", "{:.0f}"),
             ("fresh-area strokes: faults after the session", "fresh faults after", "{:.0f}"),
             ("fresh-area strokes: after / before", "fresh ratio", "{:.2f}x"),
             ("main thread CPU over the session s", "session cpu s", "{:.1f}"),
             ("recomposites over the session", "recomposites", "{:.0f}"),
             ("longest refresh step, whole, ms", "longest refresh ms", "{:.1f}"),
             ("refresh steps over 16 ms", "refreshes over 16 ms", "{:.0f}"),
             ("giving back, main thread CPU s", "giving s", "{:.2f}"),
             ("calls into giving back (steps)", "steps", "{:.0f}"),
             ("longest step of giving back ms", "longest step ms", "{:.1f}"),
             ("steps over 20 ms", "steps over 20 ms", "{:.0f}"),
             ("giving back in no step ms", "outside steps ms", "{:.1f}"),
             ("the probes' own cost ms", "probes ms", "{:.1f}"),
             ("perf's records lost", "lost", "{:.0f}"),
             ("longest stroke end ms", "longest end ms", "{:.1f}"))


def derived(figures):
    f = dict(figures)
    f["peak over"] = f["peak"] - f["open peak"]
    f["fresh ratio"] = f["fresh faults after"] / max(f["fresh faults before"], 1)
    return f


def long_table(runs):
    """The medians of each build's runs, builds side by side."""
    medians = {}
    for build, all_figures in runs.items():
        all_figures = [derived(f) for f in all_figures]
        medians[build] = {key: statistics.median(f[key] for f in all_figures)
                          for key in all_figures[0] if not isinstance(all_figures[0][key], (str, dict))}
        shares = {}
        for f in all_figures:
            for name in f["shares s"]:
                shares.setdefault(name, []).append(f["shares s"][name])
        medians[build]["shares"] = {name: statistics.median(v + [0.0] * (len(all_figures) - len(v)))
                                    for name, v in shares.items()}
        medians[build]["way"] = max(all_figures, key=lambda f: f["longest step ms"])["longest step way"]
    width = max(12, *(len(b) for b in runs))
    lines = [f"{'median of ' + str(len(next(iter(runs.values())))) + ' runs':46s}"
             + "".join(f"{b:>{width + 2}s}" for b in runs)]
    for title, key, fmt in LONG_ROWS:
        lines.append(f"{title:46s}" + "".join(f"{fmt.format(m[key]):>{width + 2}s}" for m in medians.values()))
    lines.append(f"{'longest step: way in (longest run)':46s}" + "".join(f"{m['way']:>{width + 2}s}" for m in medians.values()))
    names = sorted({n for m in medians.values() for n in m["shares"]},
                   key=lambda n: -max(m["shares"].get(n, 0.0) for m in medians.values()))
    for name in names:
        if max(m["shares"].get(name, 0.0) for m in medians.values()) < 0.05:
            continue
        lines.append(f"{'  giving back in ' + name + ' s':46s}"
                     + "".join(f"{m['shares'].get(name, 0.0):>{width + 2}.2f}" for m in medians.values()))
    return "\n".join(lines)


def run_line(figures):
    f = derived(figures)
    return (f"peak {f['peak over']:+.0f} MB  rss {f['rss 10 s']:.0f}  nh {f['small pages']:.0f}  "
            f"fresh {f['fresh faults before']}/{f['fresh faults after']} ({f['fresh ratio']:.2f}x)  "
            f"session cpu {f['session cpu s']:.1f} s  recomposites {f['recomposites']:.0f}  longest refresh "
            f"{f['longest refresh ms']:.1f} ms  over 16 ms {f['refreshes over 16 ms']}  giving {f['giving s']:.2f} s  longest step "
            f"{f['longest step ms']:.1f} ms ({f['longest step way']})  over 20 ms {f['steps over 20 ms']}  "
            f"longest end {f['longest end ms']:.1f} ms  outside steps {f['outside steps ms']:.1f} ms  "
            f"probes {f['probes ms']:.1f} ms  lost {f['lost']}")


def measure_long(args):
    giving_back_perf.enable()
    with tempfile.TemporaryDirectory(prefix="kv-sheet-memory-") as workdir:
        env = magick_env(workdir)
        path = os.path.join(workdir, f"{LONG_PICTURE}.psd")
        make_picture(path, LONG_PICTURE, env)
        print(f"long session on {LONG_PICTURE}: the program on CPUs {args.cpus} with {args.busy} busy loops there; "
              f"uptime: {subprocess.run(['uptime'], capture_output=True, text=True).stdout.strip()}", flush=True)
        runs = {build: [] for build in args.build}
        for run, build, figures, load in each_run(args, workdir, path, functools.partial(measure_long_once, args)):
            runs[build].append(figures)
            print(f"  run {run + 1} {build}: {run_line(figures)}  load {load:.1f}", flush=True)
    print(long_table(runs))
    print(f"uptime: {subprocess.run(['uptime'], capture_output=True, text=True).stdout.strip()}", flush=True)


def line(figures, magick):
    f = figures
    return (f"opened {f['opened']:5.0f}  five {f['five']:5.0f} ({f['five'] / magick:.2f}x)  twenty {f['twenty']:5.0f}  "
            f"undone {f['undone']:5.0f}  again {f['again']:5.0f} ({f['again'] - f['twenty']:+.0f})  "
            f"closed {f['closed']:5.0f}  stroke peak {f['peak']:5.0f}  open peak {f['open peak']:5.0f} MB")


def each_run(args, workdir, path, measure_run):
    """(run, build, figures, load average before) of each run of each build in turn, each from a
    folder of its own holding the picture: measure_run(build, pen library, folder, picture)."""
    for run in range(args.runs):
        for build in args.build:
            tablet = os.path.abspath(args.tablet or os.path.join(build, "tests", "kv_test_tablet.so"))
            with tempfile.TemporaryDirectory(prefix="run-", dir=workdir) as rundir:
                copy = os.path.join(rundir, os.path.basename(path))
                os.link(path, copy)
                load = os.getloadavg()[0]
                yield run, build, measure_run(build, tablet, rundir, copy), load


def measure(args, name):
    side, _, zoom_outs, _ = PICTURES[name]
    with tempfile.TemporaryDirectory(prefix="kv-sheet-memory-") as workdir:
        env = magick_env(workdir)
        path = os.path.join(workdir, f"{name}.psd")
        make_picture(path, name, env)
        magick = magick_peak_mb(path, env)
        print(f"{name}: ImageMagick read {magick:.0f} MB; the program's resident size (MB) after each step, "
              f"after the twenty strokes again the change since the first twenty", flush=True)
        runs = {build: [] for build in args.build}
        for run, build, figures, load in each_run(args, workdir, path, functools.partial(measure_once, zoom_outs=zoom_outs)):
            runs[build].append(figures)
            print(f"  run {run + 1} {build}: {line(figures, magick)}  load {load:.1f}", flush=True)
    for build, figures in runs.items():
        medians = {key: statistics.median(f[key] for f in figures) for key in figures[0]}
        print(f"{name:13s} {build}: median of {len(figures)}: {line(medians, magick)}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append",
                        help="a build folder whose program/ is measured (default: build); may be given again")
    parser.add_argument("--tablet", help="the preloaded pen library (default: BUILD/tests/kv_test_tablet.so)")
    parser.add_argument("--picture", choices=sorted(PICTURES), action="append")
    parser.add_argument("--runs", type=int, default=1, help="runs of each build, taken in turn")
    parser.add_argument("--session", choices=["short", "long"], default="short")
    parser.add_argument("--busy", type=int, default=0, help="long session: busy loops on the program's CPUs")
    parser.add_argument("--cpus", default="6,7", help="long session: the CPUs the program is pinned to")
    parser.add_argument("--period-us", type=int, default=200,
                        help="long session: the main thread's CPU time between two perf samples")
    args = parser.parse_args()
    args.build = args.build or ["build"]
    if args.session == "long":
        try:
            measure_long(args)
        except (measure_drag.MeasureError, giving_back_perf.PerfError) as e:
            print(f"long session not measured: {e}", flush=True)
            sys.exit(1)
        return
    failed = 0
    for name in args.picture or sorted(PICTURES):
        try:
            measure(args, name)
        except measure_drag.MeasureError as e:
            print(f"{name:13s} not measured: {e}", flush=True)
            failed += 1
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
