#!/usr/bin/python3
"""What the real program makes of input that waited behind a busy main thread, on the 10000 x
10000 noise picture (see measure_sheet_memory.py), started on the X display given (see
measure-waited-input) from a program folder of its own, a new program for every try. The main
thread is held still with ptrace, as a long repaint or a busy start holds it, while the program's
other threads go on reading events with their times. Three cases, each against the same input
with the program free:
  - hand: the navigator's zoom-out button clicked, and 50 ms later the hand tool (space held)
    dragged by (420, 240); "waited" holds the main thread 300 ms from just before the press. The
    view's move is found by where a strip of the window lies in the view after the click alone.
  - scroll: the Right key (scroll right) held 0.8 s as the program's first input; "waited" holds
    the main thread from before the press until 50 ms after the release. A held key must not go
    on scrolling for the repeats that waited: only a repeat less than 100 ms old scrolls.
  - slider: the plug-in's layer opacity slider pressed at 30 % and dragged to 70 % as the
    program's first input; "waited" holds the main thread through the drag. Its bar is read 1 s
    after the main thread runs again, the button still held (moves that waited are dropped, not
    replayed), and after the release.
  - stroke: the picture zoomed out until it shows whole (1/16), a fast drag with the default brush
    zigzagging across it, 128 picture pixels a move (8 on the screen), 1500 moves 1 ms apart;
    "waited" holds the main thread from before the press until the release. Read: the time from
    the release until the screen shows every tenth point of the drag's rows painted (the turns
    and the end, which a brush's smoothing rounds, left out; or, once the program is done, as
    many as it shows then: "N of M parts shown"), and from the
    stroke's end handled until then; the screen's changes from the press until then and the
    longest time it stood still meanwhile, with the time the main thread ran and the time it
    waited, ready, for a processor during it; the main thread's CPU from the press until then; the
    picture's refreshes (Pic::recomposite_changed, counted by perf through a uprobe; "-" without
    perf) and every refresh step's CPU, whole (the provisional tail, the sheet's flush, the
    re-composite and the sheet's giving back; the stroke's end, and a paced refresh with an end
    that waited for it), with its flush's (perf; "-" without); and, once the
    view has settled, the pixels painted more than 4 pixels off the drag (chords of moves taken as
    one).
  - slow: the same as stroke with a slow drag, 300 moves 8 ms apart.
Several build folders (--build A --build B) are measured in turn; run it pinned (taskset) with
--busy loops beside the program on the same processors to see it behind."""
import argparse
import ctypes
import os
import math
import multiprocessing
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK
from Xlib import display as xdisplay
from Xlib.ext import xtest

import giving_back_perf
import measure_drag
import measure_sheet_memory

DRAG = (420, 240)
HAND_HOLD_S = 0.3
KEY_HOLD_S = 0.8
# Window points of the 1200 x 900 window's layout: the navigator's zoom-out button, and the
# opacity slider of the plug-in's layer panel (its first pixel, width, a row of its bar above
# its text, the row pressed).
ZOOM_OUT = (1147, 316)
SLIDER = (31, 196, 474, 484)
BAR = b"\x95\xb9\x95"  # the slider's bar, BGR

libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]
PTRACE_SEIZE, PTRACE_INTERRUPT, PTRACE_DETACH, WALL = 0x4206, 0x4207, 17, 0x40000000


class HeldBusy:
    """The program's main thread stopped until release()."""

    def __init__(self, pid):
        self.pid = pid
        if libc.ptrace(PTRACE_SEIZE, pid, None, None) or libc.ptrace(PTRACE_INTERRUPT, pid, None, None):
            raise measure_drag.MeasureError(f"ptrace: {os.strerror(ctypes.get_errno())}")
        os.waitpid(pid, WALL)

    def release(self):
        libc.ptrace(PTRACE_DETACH, self.pid, None, None)


class Program(measure_sheet_memory.Program):
    """The program with the picture shown at 100 %, the view the same in two looks."""

    def __init__(self, build, workdir, tablet_library, picture):
        super().__init__(build, 0, workdir, tablet_library, picture=picture)
        if not measure_drag.wait_until(self.grain_shows, 300):
            raise measure_drag.MeasureError("the picture did not show")
        self.settled()

    def grain_shows(self):
        """Whether 64 pixels across the window's middle hold the picture's grain."""
        w, h = measure_drag.WINDOW
        pixels = self.grab(self.origin[0] + w // 2, self.origin[1] + h // 2, 64, 1)
        return len({pixels[i:i + 3] for i in range(0, len(pixels), 4)}) > 20

    def at(self, point):
        return self.origin[0] + point[0], self.origin[1] + point[1]

    def whole(self):
        return self.grab(*self.origin, *measure_drag.WINDOW)

    def settled(self, limit_s=300.0):
        looks = [None]

        def same():
            time.sleep(0.5)
            looks.append(self.whole())
            return looks[-1] == looks[-2]

        if not measure_drag.wait_until(same, limit_s):
            raise measure_drag.MeasureError("the view did not settle")
        return looks[-1]

    def key(self, name, down):
        code = self.x.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.x, X.KeyPress if down else X.KeyRelease, code)
        self.x.sync()

    def button(self, down):
        xtest.fake_input(self.x, X.ButtonPress if down else X.ButtonRelease, 1)
        self.x.sync()

    def move(self, point):
        xtest.fake_input(self.x, X.MotionNotify, x=point[0], y=point[1])
        self.x.sync()


def shift(before, after):
    """How far the view moved from look `before` to look `after`: where a strip of the latter
    lies in the former; None when it lies nowhere."""
    w, h = measure_drag.WINDOW
    y = h // 2 + 100
    for x in (250, 700):  # a strip on the canvas's left for moves left, its right for moves right
        strip = after[(y * w + x) * 4:(y * w + x + 24) * 4]
        for row in range(h):
            pixels = before[row * w * 4:(row + 1) * w * 4]
            at = pixels.find(strip)
            while at >= 0 and at % 4:
                at = pixels.find(strip, at + 1)
            if at >= 0:
                return x - at // 4, y - row
    return None


def hand(p, mode):
    p.move(p.at(ZOOM_OUT))
    p.button(True)
    p.button(False)
    centre = p.at((400, 300))
    p.move(centre)
    time.sleep(0.05)
    if mode == "none":
        return p.settled()
    held = HeldBusy(p.process.pid) if mode == "waited" else None
    p.key("space", True)
    time.sleep(0.02)
    p.button(True)
    for i in range(1, 21):
        time.sleep(0.01)
        if held and i == 3:
            time.sleep(HAND_HOLD_S)
            held.release()
        p.move((centre[0] + DRAG[0] * i // 20, centre[1] + DRAG[1] * i // 20))
    p.button(False)
    p.key("space", False)
    return p.settled()


def scroll(p, mode):
    if mode == "none":
        return p.settled()
    held = HeldBusy(p.process.pid) if mode == "waited" else None
    p.key("Right", True)
    time.sleep(KEY_HOLD_S)
    p.key("Right", False)
    time.sleep(0.05)
    if held:
        held.release()
    return p.settled()


def bar_percent(p):
    left, width, row, _ = SLIDER
    pixels = p.grab(*p.at((left, row)), width, 1)
    n = 0
    while n < width and pixels[n * 4:n * 4 + 3] == BAR:
        n += 1
    return round(100 * n / width)


def slider(p, mode):
    left, width, _, y = SLIDER
    held = HeldBusy(p.process.pid) if mode == "waited" else None
    x0, x1 = left + width * 30 // 100, left + width * 70 // 100
    p.move(p.at((x0, y)))
    time.sleep(0.02)
    p.button(True)
    for i in range(1, 21):
        time.sleep(0.01)
        p.move(p.at((x0 + (x1 - x0) * i // 20, y)))
    time.sleep(0.3)
    if held:
        held.release()
    time.sleep(1.0)
    while_held = bar_percent(p)
    p.button(False)
    p.settled()
    return while_held, bar_percent(p)


# The drags: moves and the time between two; the screen pixels a move goes at 1/16 (128 of the
# picture).
FAST_DRAG, SLOW_DRAG = (1500, 0.001), (300, 0.008)
DRAG_STEP = 8
STROKE_ZOOM_OUTS = 6  # 1 -> ... -> 1/16


def drag_path(canvas, moves):
    """moves + 1 points DRAG_STEP apart zigzagging across the canvas (screen), row after row
    from its top left, the rows spread over its height."""
    left, top, right, bottom = canvas
    x0, x1 = left + 20, right - 20
    rows = math.ceil((moves + 1) / ((x1 - x0) // DRAG_STEP))
    apart = max(1, (bottom - top - 40) // rows)
    x, y, direction, path = x0, top + 20, 1, []
    while len(path) <= moves:
        path.append((x, y))
        if not x0 <= x + direction * DRAG_STEP <= x1:
            direction, y = -direction, y + apart
            continue
        x += direction * DRAG_STEP
    return path


def darkened(before, after, box):
    """The points of the box (screen) whose pixel is clearly darker after than before."""
    left, top, w, h = box
    points = set()
    for y in range(h):
        for x in range(w):
            at = (y * w + x) * 4
            if sum(before[at:at + 3]) - sum(after[at:at + 3]) > 24:
                points.add((left + x, top + y))
    return points


def near_path(path, reach):
    """The points within reach of the path's segments (its points 1 pixel apart along them)."""
    points = set()
    for (ax, ay), (bx, by) in zip(path, path[1:] or path):
        n = max(abs(bx - ax), abs(by - ay), 1)
        for k in range(n + 1):
            x, y = round(ax + (bx - ax) * k / n), round(ay + (by - ay) * k / n)
            points.update((x + dx, y + dy) for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))
    return points


def stroke(p, mode, drag=FAST_DRAG):
    measure_sheet_memory.zoomed_out(p, STROKE_ZOOM_OUTS)
    p.settled()
    path = drag_path(p.canvas, drag[0])
    left, top, right, bottom = p.canvas
    box = (left, top, right - left, bottom - top)
    before = p.grab(*box)
    binary = p.process.args[0]
    count = giving_back_perf.RecompositeCount(binary, p.process.pid)
    steps = giving_back_perf.RecompositeSteps(binary, p.process.pid, os.path.join(os.path.dirname(binary), "steps.data"))
    try:
        count.start()
        steps.start()
        return stroke_counted(p, mode, path, drag[1], box, before, count, steps)
    finally:
        count.stop()
        steps.stop()


def slow(p, mode):
    return stroke(p, mode, SLOW_DRAG)


def points_shown(before, look, box, wanted):
    """How many of the sets of points (screen) hold a pixel clearly darker in the look than before."""
    left, top, w, _ = box

    def dark(x, y):
        at = ((y - top) * w + x - left) * 4
        return 0 <= at < len(look) and sum(before[at:at + 3]) - sum(look[at:at + 3]) > 24

    return sum(any(dark(x, y) for x, y in points) for points in wanted)


def main_thread_times(pid):
    """The seconds the program's main thread has run and has waited, ready, for a processor."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        run, waited = f.read().split()[:2]
    return int(run) / 1e9, int(waited) / 1e9


def looks_until_done(box, before, wanted, limit_s, pid, sent):
    """The screen's box watched, on a connection of its own, from now until it shows every set of
    points painted, or stood still for DONE_STILL_S while the program's main thread ran less than
    DONE_CPU_S (the program is done: a stroke's end the brush left short of the release shows no
    more), or limit_s has passed: the time of each change of it and how many sets it shows, on
    the clock of time.monotonic(), and the main thread's times then (main_thread_times), sent
    through the pipe's end."""
    x = xdisplay.Display()
    root = x.screen().root
    looks, last = [], root.get_image(*box, X.ZPixmap, 0xFFFFFFFF).data
    end = time.monotonic() + limit_s
    still_since, cpu_then = time.monotonic(), measure_sheet_memory.thread_cpu_s(pid, pid)
    while time.monotonic() < end:
        look = root.get_image(*box, X.ZPixmap, 0xFFFFFFFF).data
        at = time.monotonic()
        if look != last:
            last, still_since, cpu_then = look, at, measure_sheet_memory.thread_cpu_s(pid, pid)
            looks.append((at, points_shown(before, look, box, wanted), main_thread_times(pid)))
            if looks[-1][1] == len(wanted):
                break
        elif at - still_since >= DONE_STILL_S:
            cpu = measure_sheet_memory.thread_cpu_s(pid, pid)
            if looks and cpu - cpu_then < DONE_CPU_S:
                break
            still_since, cpu_then = at, cpu
        time.sleep(0.01)
    sent.send(looks)


# The program is done once the screen stood still this long while its main thread ran less than this.
DONE_STILL_S, DONE_CPU_S = 3.0, 0.02


class Watch:
    """looks_until_done in a process of its own from start() on, so the screen is looked at while
    the drag goes on without the moves waiting for it."""

    def __init__(self, box, before, wanted, limit_s, pid):
        context = multiprocessing.get_context("fork")
        self.received, sent = context.Pipe(duplex=False)
        self.process = context.Process(target=looks_until_done, args=(box, before, wanted, limit_s, pid, sent))

    def start(self):
        self.process.start()

    def looks(self):
        looks = self.received.recv()
        self.process.join()
        return looks


def along_rows(path, margin=4):
    """The points of the path with margin moves before and after them along its row: those that a
    brush's smoothing of the turns and of the stroke's end leaves where they are."""
    return [q for i, q in enumerate(path)
            if margin <= i < len(path) - margin and path[i - margin][1] == q[1] == path[i + margin][1]]


def stroke_counted(p, mode, path, interval_s, box, before, count, steps):
    wanted = [near_path([q], 2) for q in along_rows(path)[::10]]
    p.move(path[0])
    time.sleep(0.05)
    watch = Watch(box, before, wanted, 120 + len(path) * interval_s, p.process.pid)
    watch.start()
    time.sleep(0.2)  # the first look taken
    held = HeldBusy(p.process.pid) if mode == "waited" else None
    cpu = measure_sheet_memory.thread_cpu_s(p.process.pid, p.process.pid)
    times_at_press = main_thread_times(p.process.pid)
    p.button(True)
    pressed = time.monotonic()
    for i, point in enumerate(path[1:], 1):
        while time.monotonic() < pressed + i * interval_s:
            time.sleep(0.0002)
        p.move(point)
    p.button(False)
    released = time.monotonic()
    if held:
        held.release()
    looks = watch.looks()
    # Whole: every set of points shown, or all those the screen showed when the program was done.
    whole = next((at for at, shown, _ in looks if shown == looks[-1][1]), math.nan)
    cpu = measure_sheet_memory.thread_cpu_s(p.process.pid, p.process.pid) - cpu
    recomposites = count.stop()
    recorded = steps.stop()
    off = darkened(before, p.settled() and p.grab(*box), box) - near_path(path, 4)
    # The screen's changes from the press until it shows the whole stroke, the longest time it
    # stood still meanwhile, and the time from the stroke's end handled to the whole shown.
    # The main thread's time run and time waited for a processor while the screen stood still
    # longest tell the program's own slowness from the machine's.
    partial = [at for at, shown, _ in looks if at < whole]
    changes = [(pressed, times_at_press)] + [(at, times) for at, _, times in looks if at <= whole]
    gaps = [(b[0] - a[0], b[1][0] - a[1][0], b[1][1] - a[1][1]) for a, b in zip(changes, changes[1:])]
    still, still_ran, still_waited = max(gaps, default=(math.nan, math.nan, math.nan))
    first = changes[1][0] - changes[0][0] if len(changes) > 1 else math.nan
    step_ms, flush_ms, ends = recorded or ([], [], [])
    after_end = whole - ends[-1] if ends else math.nan
    return {"whole": whole - released, "shown": f"{looks[-1][1] if looks else 0} of {len(wanted)}", "cpu": cpu, "recomposites": recomposites, "off": len(off),
            "frames": len(partial), "still": still, "still ran": still_ran, "still waited": still_waited,
            "first": first, "after end": after_end,
            "largest": max(step_ms, default=math.nan), "over 16": sum(ms > 16 for ms in step_ms) if recorded else "-",
            "largest flush": max(flush_ms, default=math.nan), "steps": len(step_ms) if recorded else "-",
            "each": " ".join(f"{ms:.1f}/{f:.1f}" for ms, f in zip(step_ms, flush_ms)) if recorded else "-"}


def attempt(args, build, picture, case, mode):
    """One try in a program of its own: what the case reads."""
    with tempfile.TemporaryDirectory(prefix="kv-waited-") as workdir:
        os.symlink(picture, os.path.join(workdir, "noise.psd"))
        p = Program(build, workdir, args.tablet_library, "noise.psd")
        try:
            return case(p, mode)
        finally:
            p.close()


def load():
    return f"load {os.getloadavg()[0]:.1f}"


def measure_case(args, build, picture, name):
    case = {"hand": hand, "scroll": scroll, "slider": slider, "stroke": stroke, "slow": slow}[name]
    unmoved = None if name in ("slider", "stroke", "slow") else attempt(args, build, picture, case, "none")
    for mode in args.mode or ("free", "waited"):
        for run in range(args.runs):
            got = attempt(args, build, picture, case, mode)
            if name in ("stroke", "slow"):
                what = (f"{got['shown']} parts shown, whole {got['whole']:.2f} s after the release, {got['after end']:.2f} s after the "
                        f"stroke's end was handled; {got['frames']} screen changes before, the first {got['first']:.2f} s "
                        f"after the press, the screen still {got['still']:.2f} s at most from the press (the main thread "
                        f"ran {got['still ran'] * 1000:.0f} ms and waited {got['still waited'] * 1000:.0f} ms for a "
                        f"processor meanwhile); main thread "
                        f"{got['cpu']:.2f} s of CPU, {got['recomposites']} refreshes, refresh steps {got['steps']}: the "
                        f"largest {got['largest']:.1f} ms of CPU, {got['over 16']} over 16 ms, the largest flush "
                        f"{got['largest flush']:.1f} ms; {got['off']} pixels off the drag; steps' CPU/flush ms: "
                        f"{got['each']}")
            elif name == "slider":
                what = f"{got[0]} % with the button held after a drag from 30 to 70 %, {got[1]} % after the release"
            else:
                what = f"the view moved {shift(unmoved, got)}" + (f" for a drag of {DRAG}" if name == "hand" else
                                                                  f" for the key held {KEY_HOLD_S} s")
            print(f"{build}: {name}, {mode}, try {run + 1}: {what}, {load()}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a build folder whose program/ is measured (repeatable)")
    parser.add_argument("--tablet", help="the preloaded pen library (default: the first build's)")
    parser.add_argument("--case", choices=["hand", "scroll", "slider", "stroke", "slow"], action="append")
    parser.add_argument("--mode", choices=["free", "waited"], action="append", help="the main thread free or held (default: both)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--busy", type=int, default=0, help="busy loops on this process's processors")
    args = parser.parse_args()
    builds = args.build or ["build"]
    args.tablet_library = os.path.abspath(args.tablet or os.path.join(builds[0], "tests", "kv_test_tablet.so"))
    def measure(picture):
        for name in args.case or ["hand", "scroll", "slider", "stroke", "slow"]:
            for build in builds:
                measure_case(args, os.path.abspath(build), picture, name)

    on_noise_picture(args, "kv-waited-picture-", measure)


def on_noise_picture(args, prefix, measure):
    """measure(picture) on the 10000 x 10000 noise picture, made in a folder of its own (prefix),
    with args.runs tries and args.busy busy loops on this process's processors said first."""
    cpus = ",".join(map(str, sorted(os.sched_getaffinity(0))))
    busy = measure_sheet_memory.Busy(args.busy, cpus)
    workdir = tempfile.mkdtemp(prefix=prefix)
    try:
        picture = os.path.join(workdir, "noise.psd")
        measure_sheet_memory.make_noise_psd(picture, 10000, measure_sheet_memory.magick_env(workdir))
        print(f"{args.runs} tries each on processors {cpus} with {args.busy} busy loops there", flush=True)
        busy.start()
        measure(picture)
    except measure_drag.MeasureError as e:
        print(f"not measured: {e}", flush=True)
        sys.exit(1)
    finally:
        busy.stop()
        shutil.rmtree(workdir, ignore_errors=True)

if __name__ == "__main__":
    main()
