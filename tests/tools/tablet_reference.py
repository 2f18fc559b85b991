#!/usr/bin/env python3
"""An independent transcription of the tablet's hold-back, smoothing and correction, written
from the written rules in the order they are given, for comparison with the C++ tablet.

Input (stdin): cases, each from a line "case plain|correction level_index strength S" (echoed
to the output), then one command a line:
  "p x y pressure"  append a packet (also its recorded position and pressure)
  "d"               drain
  "a"               (correction mode) advance the correction without handing out, then drain
  "up"              lift the pen and drain
Draining: plain mode hands out packets while next_packet succeeds and prints "out x y p" for
each; correction mode runs collect_corrected and prints "settled ..." and "tentative ..." lines.
"""
import math
import sys

PLAIN = [
    [], [(10, 1)], [(10, 3), (20, 2), (30, 1)], [(10, 5), (20, 3), (30, 2), (50, 1)],
    [(10, 7), (20, 5), (30, 3), (50, 2), (70, 1)], [(10, 10), (20, 7), (30, 5), (50, 3), (70, 2)],
    [(10, 15), (20, 10), (30, 8), (50, 6), (70, 4), (100, 2)],
    [(10, 20), (20, 15), (30, 10), (50, 8), (70, 5), (100, 3), (150, 2)],
    [(10, 25), (20, 18), (30, 14), (50, 12), (70, 9), (100, 7), (150, 5), (200, 4)],
    [(10, 40), (20, 30), (30, 20), (50, 15), (70, 10), (100, 8), (150, 6), (200, 5), (300, 4)],
    [(10, 60), (20, 40), (30, 30), (50, 20), (70, 15), (100, 10), (150, 8), (200, 6), (300, 5), (400, 4)],
    [(10, 80), (20, 60), (30, 40), (50, 30), (70, 20), (100, 15), (150, 10), (200, 8), (300, 6), (400, 5),
     (500, 4)],
    [(10, 100), (20, 80), (30, 60), (50, 40), (70, 30), (100, 20), (150, 15), (200, 10), (300, 8), (400, 6),
     (500, 5), (600, 4)],
    [(10, 120), (20, 100), (30, 80), (50, 60), (70, 40), (100, 30), (150, 20), (200, 15), (300, 10), (400, 8),
     (500, 6), (600, 5), (700, 4)],
    [(10, 150), (20, 120), (30, 100), (50, 80), (70, 60), (100, 40), (150, 30), (200, 20), (300, 15), (400, 10),
     (500, 8), (600, 6), (700, 5), (800, 4)],
]
CORRECTION_A = [1.0, 1.0, 1.0, 0.9, 0.76, 0.62, 0.5, 0.42, 0.35, 0.3, 0.26, 0.23, 0.21, 0.195, 0.17]
CORRECTION = [
    [], [(10, 1)], [(10, 3), (20, 2), (30, 1)], [(10, 9), (20, 6), (30, 4), (40, 2), (50, 1)],
    [(10, 14), (20, 9), (30, 5), (50, 2), (70, 1)], [(10, 22), (20, 16), (30, 10), (50, 5), (70, 2)],
    [(10, 30), (20, 22), (30, 16), (50, 10), (70, 5), (100, 2)],
    [(10, 40), (20, 30), (30, 22), (50, 16), (70, 10), (100, 5), (150, 2)],
    [(10, 53), (20, 40), (30, 30), (50, 22), (70, 16), (100, 10), (150, 5), (200, 4)],
    [(10, 70), (20, 53), (30, 40), (50, 30), (70, 22), (100, 16), (150, 10), (200, 5), (300, 4)],
    [(10, 90), (20, 70), (30, 53), (50, 40), (70, 30), (100, 22), (150, 16), (200, 10), (300, 5), (400, 4)],
    [(10, 120), (20, 90), (30, 70), (50, 53), (70, 40), (100, 30), (150, 22), (200, 16), (300, 10), (400, 5),
     (500, 4)],
    [(10, 150), (20, 120), (30, 90), (50, 70), (70, 53), (100, 40), (150, 30), (200, 22), (300, 16), (400, 10),
     (500, 5), (600, 4)],
    [(10, 180), (20, 150), (30, 120), (50, 90), (70, 70), (100, 53), (150, 40), (200, 30), (300, 22), (400, 16),
     (500, 10), (600, 5), (700, 4)],
    [(10, 220), (20, 180), (30, 150), (50, 120), (70, 90), (100, 70), (150, 53), (200, 40), (300, 30), (400, 22),
     (500, 16), (600, 10), (700, 5), (800, 4)],
]
STRENGTH = {0: (0, 0.9, 1), 2: (2, 0.95, 2), 3: (3, 1.0, 4), 4: (4, 1.05, 6), 5: (5, 1.06, 8),
            6: (6, 1.07, 10), 7: (7, 1.08, 8), 8: (8, 1.08, 15)}


class Packet:
    def __init__(self, x, y, p):
        self.x, self.y, self.p = x, y, p
        self.ox, self.oy = x, y


# Lines y = m x + b, or vertical x = c.
def line_from_points(p1, p2):
    if p1[0] == p2[0]:
        return ("v", p1[0])
    m = (p2[1] - p1[1]) / (p2[0] - p1[0])
    return ("s", m, p1[1] - m * p1[0])


def perpendicular_through(line, p):
    if line[0] == "v":
        return ("s", 0.0, p[1] - 0.0 * p[0])
    if line[1] == 0.0:
        return ("v", p[0])
    m = -1.0 / line[1]
    return ("s", m, p[1] - m * p[0])


def intersect(a, b):
    if a[0] == "v" and b[0] == "v":
        return (0.0, 0.0)
    if a[0] == "v":
        return (a[1], b[1] * a[1] + b[2])
    if b[0] == "v":
        return (b[1], b[1] * a[1] + a[2])
    if a[1] != b[1]:
        x = -(a[2] - b[2]) / (a[1] - b[1])
        return (x, a[1] * x + a[2])
    return (0.0, a[2])


def bisector(a, b):
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    return perpendicular_through(line_from_points(a, b), mid)


def distance(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    return math.sqrt(dx * dx + dy * dy)


def angle_of(x, y):
    c = min(1.0, max(-1.0, x / math.sqrt(x * x + y * y)))
    a = math.acos(c)
    return 2 * math.pi - a if y < 0 else a


def angle_difference_about(p1, p2, c):
    x1, y1 = p1[0] - c[0], p1[1] - c[1]
    x2, y2 = p2[0] - c[0], p2[1] - c[1]
    if (x1 == 0 and y1 == 0) or (x2 == 0 and y2 == 0):
        return 0.0
    return angle_of(x2, y2) - angle_of(x1, y1)


class Tablet:
    def __init__(self, correction, index, strength, s):
        self.correction = correction
        self.index = min(max(index, 0), 14)
        self.strength = min(max(strength, 0), 8)
        self.S = float(s)
        self.p = []
        self.r = 0
        self.pen_down = True
        self.in_stroke = True

    def rules(self):
        return (CORRECTION if self.correction else PLAIN)[self.index]

    def a(self):
        return CORRECTION_A[self.index] if self.correction else 1.0

    def need_more(self):
        p, n, r = self.p, len(self.p), self.r
        if n == 0:
            return True
        d = 0.0
        for i in range(r, n - 1):
            d += distance((p[i].x, p[i].y), (p[i + 1].x, p[i + 1].y))
        if not self.pen_down:
            return False
        pending = n - r - 3
        for dist, count in self.rules():
            if dist > d and pending < count:
                return True
        return False

    def smooth3(self, a, b, c):
        b.x = 0.01 * a.x + 0.98 * b.x + 0.01 * c.x
        b.y = 0.01 * a.y + 0.98 * b.y + 0.01 * c.y
        b.p = 0.01 * a.p + 0.98 * b.p + 0.01 * c.p
        k = self.S * 0.0003
        b.x = k * b.ox + (1 - k) * b.x
        b.y = k * b.oy + (1 - k) * b.y

    def next_packet(self):
        p = self.p
        if self.r > 0 and self.in_stroke:
            if self.need_more() or self.r >= len(p):
                return None
            for _ in range(50):
                s = max(self.r - 1, 0)
                i = len(p) - 3
                while i >= s:
                    self.smooth3(p[i], p[i + 1], p[i + 2])
                    i -= 1
                i = s
                while i <= len(p) - 3:
                    self.smooth3(p[i], p[i + 1], p[i + 2])
                    i += 1
        elif self.r >= len(p):
            return None
        out = p[self.r]
        self.r += 1
        return out

    def correct_corner(self, q0, q1, q2, q3, e):
        a1 = angle_difference_about((q1.x, q1.y), (q3.x, q3.y), (q2.x, q2.y))
        a2 = angle_difference_about((q0.x, q0.y), (q2.x, q2.y), (q1.x, q1.y))
        b01 = bisector((q0.x, q0.y), (q1.x, q1.y))
        b13 = bisector((q1.x, q1.y), (q3.x, q3.y))
        # Collinear points: parallel bisectors meet nowhere, and no corner is bent.
        parallel = b13[0] == "v" if b01[0] == "v" else (b13[0] == "s" and b01[1] == b13[1])
        if abs(a1) > 0.34514567727426926 and abs(a2) > 2.761165418194154:
            X = intersect(b01, b13)
            rho = distance((q0.x, q0.y), X)
            d = distance((q2.x, q2.y), X)
            # A centre a million pixels away or more: a straight line, where rounding alone
            # would move q2.
            if not parallel and d > 0 and rho > 0 and rho < 1e6:
                t = rho / d
                if 2.0 / 3.0 < t < 1.5:
                    q2.x = e * (X[0] + (q2.x - X[0]) * t) + (1 - e) * q2.x
                    q2.y = e * (X[1] + (q2.y - X[1]) * t) + (1 - e) * q2.y
        k = self.S * 0.00002
        q1.y = k * q1.oy + (1 - k) * q1.y
        q1.x = k * q1.ox + (1 - k) * q1.x

    def correction_step(self):
        p = self.p
        if self.r > 0 and self.in_stroke:
            if self.need_more() or self.r >= len(p):
                return None
            reps, F, G = STRENGTH.get(self.strength, (1, 0.9, 1))
            a = self.a()
            for _ in range(reps):
                e = a * a * a * a * F
                i = len(p) - 4
                while i >= max(self.r - 1, 0):
                    self.correct_corner(p[i], p[i + 1], p[i + 2], p[i + 3], e)
                    i -= 1
                i = max(self.r - 1, 0)
                while i < len(p) - 3:
                    self.correct_corner(p[i + 3], p[i + 2], p[i + 1], p[i], e)
                    i += 1
                for _ in range(7):
                    w = G * a * 0.0002
                    k = self.S * 0.00002
                    for i in self.sweep(max(self.r - 1, 0)):
                        b = p[i + 1]
                        b.x = (1 - 2 * w) * b.x + w * p[i].x + w * p[i + 2].x
                        b.y = (1 - 2 * w) * b.y + w * p[i].y + w * p[i + 2].y
                        b.x = (1 - k) * b.x + k * b.ox
                        b.y = (1 - k) * b.y + k * b.oy
            for _ in range(5):
                w = a * 0.05
                for i in self.sweep(max(len(p) - 4, self.r - 1, 0)):
                    b = p[i + 1]
                    b.p = (1 - 2 * w) * b.p + w * p[i].p + w * p[i + 2].p
        elif self.r >= len(p):
            return None
        out = p[self.r]
        self.r += 1
        return out

    def sweep(self, start):
        """Backward from n - 3 down to start, then forward from start while i < n - 2."""
        i = len(self.p) - 3
        while i >= start:
            yield i
            i -= 1
        i = start
        while i < len(self.p) - 2:
            yield i
            i += 1

    def collect_corrected(self, keep):
        settled, tentative = [], []
        while True:
            q = self.correction_step()
            if q is None:
                break
            settled.append(q)
        kept_index, kept_r = self.index, self.r
        for level in range(self.index - 1, 0, -1):
            self.index = level
            while True:
                q = self.correction_step()
                if q is None:
                    break
                tentative.append(q)
        while self.r < len(self.p):
            tentative.append(self.p[self.r])
            self.r += 1
        self.index = kept_index
        self.r = kept_r if keep else self.r
        return settled, tentative

    def advance_corrected(self):
        entry = self.r
        while self.correction_step() is not None:
            pass
        kept_index = self.index
        for level in range(self.index - 1, 0, -1):
            self.index = level
            while self.correction_step() is not None:
                pass
        self.index = kept_index
        self.r = entry


def emit(tag, q):
    print(f"{tag} {q.x!r} {q.y!r} {q.p!r}")


def drain(t):
    if t.correction:
        settled, tentative = t.collect_corrected(True)
        for q in settled:
            emit("settled", q)
        for q in tentative:
            emit("tentative", q)
    else:
        while True:
            q = t.next_packet()
            if q is None:
                break
            emit("out", q)


def main():
    t = None
    for line in sys.stdin.read().split("\n"):
        f = line.split()
        if not f:
            continue
        if f[0] == "case":
            print(line)
            t = Tablet(f[1] == "correction", int(f[2]), int(f[3]), f[4])
            continue
        if f[0] == "p":
            t.p.append(Packet(float(f[1]), float(f[2]), float(f[3])))
            continue
        if f[0] == "a":
            t.advance_corrected()
        elif f[0] == "up":
            t.pen_down = False
        drain(t)


if __name__ == "__main__":
    main()
