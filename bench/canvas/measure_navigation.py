#!/usr/bin/python3
"""Where navigation drags leave the real program's view, on the 10000 x 10000 noise picture at
100 % (see measure_sheet_memory.py), started on the X display given (see measure-navigation) from
a program folder of its own, a new program for every try. The pointer's moves are XTest requests
sent from here at their times; the view's angle, zoom and centre once a drag has settled are
printed by a script of the program's script menu (the program runs with KOVRAL_DEBUG set). Cases:
  - rotate: the rotate tool dragged along an arc about the canvas's centre, 120 degrees clockwise
    in 360 moves 3 ms apart (the view ends at -120 degrees: the rotate bar reads -240);
  - zoom: the zoom tool dragged from 100 to 350 pixels right of the canvas's centre in 50 moves
    10 ms apart (the view ends at 350 %);
  - hand, space: the hand tool, or space held, dragged by (420, 240) in 20 moves 10 ms apart; the
    view's move halfway (the main thread stopped 50 ms after the tenth move, the window compared
    with its look before the drag) and after the release;
  - opening: the space-bar hand dragged by (420, 240) 2 s (--opening) after the program started on
    the picture, while it opens it.
Modes: "free"; "waited", the main thread held 300 ms from just before the press (the press and
the first moves wait); "ended", held from the halfway move through the release and 300 ms after
(the drag's last moves and its release wait). Several build folders (--build A --build B) are measured in turn; run
it pinned (taskset) with --busy loops beside the program on the same processors."""
import argparse
import math
import os
import shutil
import subprocess
import tempfile
import time

import measure_drag
import measure_waited_input

SCRIPTS = {
    "state": 'void test() {\n  kv_canvas c = get_active_canvas();\n  kv_point o = get_origin(c);\n'
             '  kv_dputs("view " + to_s(get_rotate(c)) + " " + to_s(get_scale(c)) + " " + to_s(o.x) + " " + '
             'to_s(o.y) + " " + to_s(get_width(c)) + " " + to_s(get_height(c)));\n}\n',
    "hand": "void test() { kv_cmd(3120); }\n",  # the tool commands 0x8C30, 0x8C31, 0x8C32
    "zoom": "void test() { kv_cmd(3121); }\n",
    "rotate": "void test() { kv_cmd(3122); }\n",
}
SCRIPT_MENU = (572, 10)
DRAG = (420, 240)
HOLD_S = 0.3


class Program(measure_waited_input.Program):
    """The program with the scripts above in its menu, its debug text in a file."""

    def __init__(self, build, workdir, picture, shown=True):
        folder = os.path.join(workdir, "program")
        built = os.path.join(build, "program")
        os.makedirs(os.path.join(folder, "script", "menu"))
        shutil.copy2(os.path.join(built, "kovral"), folder)
        for name in ("kv_devu_qt.so", "icon"):
            os.symlink(os.path.join(built, name), os.path.join(folder, name))
        with open(os.path.join(folder, "script", "menu", "list.txt"), "w") as f:
            f.write("".join(f"{name}.nas  test #{name}\r\n" for name in SCRIPTS))
        for name, text in SCRIPTS.items():
            with open(os.path.join(folder, "script", "menu", name + ".nas"), "w") as f:
                f.write(text)
        self.log_path = os.path.join(workdir, "debug.txt")
        self.log = open(self.log_path, "w")
        env = dict(os.environ, KOVRAL_DEBUG="1", LD_LIBRARY_PATH=os.path.join(build, "src", "platform"))
        env.pop("QT_QPA_PLATFORM", None)
        self.started = time.monotonic()
        self.process = subprocess.Popen([os.path.join(folder, "kovral"), picture], cwd=workdir, env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.log)
        try:
            self._show(0)
            if shown:
                self.shown()
        except BaseException:
            self.close()
            raise

    def shown(self):
        if not measure_drag.wait_until(self.grain_shows, 300):
            raise measure_drag.MeasureError("the picture did not show")
        self.settled()

    def close(self):
        self.process.kill()
        self.process.wait()
        self.log.close()

    def script(self, name):
        """Runs the script menu's entry `name`."""
        measure_drag.xdotool("windowfocus", "--sync", self.window)
        measure_drag.xdotool("mousemove", *self.at(SCRIPT_MENU))
        measure_drag.xdotool("click", "1")
        if not measure_drag.wait_until(lambda: self._popups() > 0, 10):
            raise measure_drag.MeasureError("the script menu did not open")
        time.sleep(0.2)
        measure_drag.xdotool("key", "--delay", "50", *["Down"] * (list(SCRIPTS).index(name) + 1), "Return")
        if not measure_drag.wait_until(lambda: self._popups() == 0, 10):
            raise measure_drag.MeasureError("the script menu did not close")
        time.sleep(0.5)  # a press at once after the menu's popup went may not reach the canvas

    def state(self):
        """The view's angle (radians), zoom, centre and size, as the state script prints them."""
        def lines():
            with open(self.log_path) as f:
                return [line.split()[1:] for line in f.read().split("\n") if line.startswith("view ")]

        told = len(lines())
        for _ in range(3):  # a busy machine may lose the menu's keys: tried again
            self.script("state")
            if measure_drag.wait_until(lambda: len(lines()) > told, 10):
                return [float(v) for v in lines()[-1]]
        raise measure_drag.MeasureError("the state script printed nothing")

    def centre(self):
        """The canvas's centre in window points (where the view's W/2, H/2 lies): its left and top
        edges where the longest run of the picture's grain begins across the window's middle."""
        _, _, _, _, w, h = self.state()
        look = self.whole()
        ww, wh = measure_drag.WINDOW

        def grain_start(offsets):
            """Where the longest run of pixels that differ from the one before begins (three alike
            in a row end a run)."""
            best, start, alike = (0, 0), None, 0
            for i in range(1, len(offsets)):
                differs = look[offsets[i]:offsets[i] + 3] != look[offsets[i - 1]:offsets[i - 1] + 3]
                alike = 0 if differs else alike + 1
                if differs and start is None:
                    start = i
                if start is not None and (alike == 3 or i == len(offsets) - 1):
                    if i - start > best[1] - best[0]:
                        best = (start, i)
                    start = None
            return best[0]

        left = grain_start([((wh // 2) * ww + i) * 4 for i in range(ww)])
        top = grain_start([(i * ww + left + int(w) // 2) * 4 for i in range(wh)])
        return left + int(w) // 2, top + int(h) // 2


def path_moves(p, points, interval):
    """Moves the pointer through the window points, each at its time."""
    begin = time.monotonic()
    for i, point in enumerate(points):
        while time.monotonic() < begin + (i + 1) * interval:
            time.sleep(0.0005)
        p.move(p.at(point))


def pressed_drag(p, points, interval, mode, halfway=None):
    """A press at the first point, moves through the others, the release at the last. "waited":
    the main thread held HOLD_S from before the press (the press and two moves wait); "ended":
    held while the second half of the moves and the release are sent, and HOLD_S after.
    `halfway`: the index after whose move the window's look is taken, 50 ms later with the main
    thread stopped; None for none."""
    p.move(p.at(points[0]))
    time.sleep(0.05)
    held = measure_waited_input.HeldBusy(p.process.pid) if mode == "waited" else None
    p.button(True)
    sent = [1]

    def send_to(n):
        path_moves(p, points[sent[0]:n], interval)
        sent[0] = n

    if held:
        time.sleep(0.02)
        send_to(3)
        time.sleep(HOLD_S)
        held.release()
    look = None
    half = len(points) // 2 if halfway is None else halfway
    send_to(half + 1)
    if halfway is not None:
        time.sleep(0.05)
        stopped = measure_waited_input.HeldBusy(p.process.pid)
        look = p.whole()
        stopped.release()
    held = measure_waited_input.HeldBusy(p.process.pid) if mode == "ended" else None
    send_to(len(points))
    p.button(False)
    if held:
        time.sleep(HOLD_S)
        held.release()
    return look


def turn(p, mode):
    p.script("rotate")
    p.settled()
    cx, cy = p.centre()
    steps = 360
    points = [(round(cx + 250 * math.cos(math.radians(120 * i / steps))),
               round(cy + 250 * math.sin(math.radians(120 * i / steps)))) for i in range(steps + 1)]
    pressed_drag(p, points, 0.003, mode)
    p.settled()
    angle = math.degrees(p.state()[0])
    return f"the view turned to {math.remainder(angle, 360):.1f} degrees for -120"


def zoom(p, mode):
    p.script("zoom")
    p.settled()
    cx, cy = p.centre()
    points = [(cx + 100 + 250 * i // 50, cy) for i in range(51)]
    pressed_drag(p, points, 0.01, mode)
    p.settled()
    return f"the view zoomed to {100 * p.state()[1]:.1f} % for 350 %"


def hand_points(p):
    cx, cy = p.centre()
    start = (cx - DRAG[0] // 2, cy - DRAG[1] // 2)
    return [(start[0] + DRAG[0] * i // 20, start[1] + DRAG[1] * i // 20) for i in range(21)]


def moved_by(p, before):
    state = p.state()
    return round((before[2] - state[2]) * state[1], 1), round((before[3] - state[3]) * state[1], 1)


def pan(p, mode, space):
    if not space:
        p.script("hand")
    look = p.settled()
    points = hand_points(p)
    before = p.state()
    if space:
        p.key("space", True)
        time.sleep(0.02)
    half = pressed_drag(p, points, 0.01, mode, halfway=10)
    if space:
        p.key("space", False)
    p.settled()
    return f"halfway {measure_waited_input.shift(look, half)} of (210, 120), at the end {moved_by(p, before)} of {DRAG}"


def opening(args, build, picture, workdir):
    p = Program(build, workdir, picture, shown=False)
    try:
        time.sleep(max(0.0, p.started + args.opening - time.monotonic()))
        w, h = measure_drag.WINDOW
        start = (w // 2 - 200, h // 2 - 100)
        late = time.monotonic() - p.started
        p.key("space", True)
        time.sleep(0.02)
        p.move(p.at(start))
        p.button(True)
        path_moves(p, [(start[0] + DRAG[0] * i // 20, start[1] + DRAG[1] * i // 20) for i in range(1, 21)], 0.01)
        p.button(False)
        p.key("space", False)
        if not measure_drag.wait_until(p.grain_shows, 300):
            raise measure_drag.MeasureError("the picture did not show")
        shown = time.monotonic() - p.started
        p.settled()
        state = p.state()
        # The picture opens centred: its centre (5000, 5000) at 100 %.
        moved = (round((5000 - state[2]) * state[1], 1), round((5000 - state[3]) * state[1], 1))
        return f"dragged {late:.1f} s after the start, shown after {shown:.1f} s, the view moved {moved} of {DRAG}"
    finally:
        p.close()


def attempt(args, build, picture, case, mode):
    with tempfile.TemporaryDirectory(prefix="kv-navigation-") as workdir:
        os.symlink(picture, os.path.join(workdir, "noise.psd"))
        if case == "opening":
            return opening(args, build, "noise.psd", workdir)
        p = Program(build, workdir, "noise.psd")
        try:
            if case == "rotate":
                return turn(p, mode)
            if case == "zoom":
                return zoom(p, mode)
            return pan(p, mode, case == "space")
        finally:
            p.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a build folder whose program/ is measured (repeatable)")
    parser.add_argument("--case", choices=["rotate", "zoom", "hand", "space", "opening"], action="append")
    parser.add_argument("--mode", choices=["free", "waited", "ended"], action="append")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--opening", type=float, default=2.0, help="seconds from the start to the opening's drag")
    parser.add_argument("--busy", type=int, default=0, help="busy loops on this process's processors")
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in args.build or ["build"]]

    def measure(picture):
        for case in args.case or ["rotate", "zoom", "hand", "space", "opening"]:
            for mode in (["free"] if case == "opening" else args.mode or ["free", "waited"]):
                for build in builds:
                    for run in range(args.runs):
                        got = attempt(args, build, picture, case, mode)
                        print(f"{build}: {case}, {mode}, try {run + 1}: {got}, {measure_waited_input.load()}",
                              flush=True)

    measure_waited_input.on_noise_picture(args, "kv-navigation-picture-", measure)

if __name__ == "__main__":
    main()
