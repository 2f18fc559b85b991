#!/usr/bin/env python3
"""An independent transcription of the vector-stroke fit and the freehand curve fitter.

Writes the recorded strokes (x y pressure per line) and, for each, the path the stroke fit makes
at zoom 1 (in.x in.y out.x out.y anchor.x anchor.y and the four pressures per item) and the
pieces the freehand fitter makes of the same points (eight 24.8 fixed-point ints per piece).
The C++ tests compare their output with these files. Two mends of the program are transcribed
too: a run ends at the score's capacity, and a freehand piece of more than 5 points whose ends
meet (a closed loop, which cannot be split) is halved like one that covers too little.
    vec_fit_reference.py OUTPUT_FOLDER
"""
import math
import sys

SCORE_DEPTH = 9
CAPACITY = 2001


def fixed(v):
    return int(v * 256)  # truncation toward zero


def unit(x, y):
    n = math.sqrt(x * x + y * y)
    return (x, y) if n == 0 else (x / n, y / n)


def mirror(a, b, q):
    """q reflected across the perpendicular bisector of a-b (q itself when a equals b)."""
    ux, uy = b[0] - a[0], b[1] - a[1]
    n = math.hypot(ux, uy)
    if n == 0:
        return q
    ux, uy = ux / n, uy / n
    mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    d = (q[0] - mx) * ux + (q[1] - my) * uy
    return (q[0] - 2 * d * ux, q[1] - 2 * d * uy)


class Stroke:
    def __init__(self):
        self.pts = []  # [fx, fy, x, y, pressure, tx, ty]
        self.state = 0
        self.p0 = self.p1 = self.p2 = (0.0, 0.0)
        self.pressure = 0.0

    def append(self, x, y, pr):
        self.pts.append([fixed(x), fixed(y), x, y, pr, 0.0, 0.0])

    def split(self, c, pa, pb, levels):
        a, b, cc, d = c
        for r in range(levels):
            ab = mid(a, b); bc = mid(b, cc); cd = mid(cc, d)
            abc = mid(ab, bc); bcd = mid(bc, cd); m = mid(abc, bcd)
            pm = (pa + pb) / 2
            self.split((a, ab, abc, m), pa, pm, levels - r - 1)
            a, b, cc, pa = m, bcd, cd, pm
        self.append(a[0], a[1], pa)

    def add(self, x, y, pr):
        X = (x, y)
        if self.state == 0:
            self.p1, self.pressure, self.p0, self.state = X, pr, (x - 1, y - 1), 1
            return
        if self.state == 1:
            self.p2, self.state = X, 2
            return
        if self.state == 2:
            self.p0, self.state = mirror(self.p1, self.p2, X), 3
        p0, p1, p2 = self.p0, self.p1, self.p2
        d0 = unit(p1[0] - p0[0], p1[1] - p0[1])
        d1 = unit(p2[0] - p1[0], p2[1] - p1[1])
        d2 = unit(X[0] - p2[0], X[1] - p2[1])
        t1 = unit(d0[0] + d1[0], d0[1] + d1[1])
        t2 = unit(d1[0] + d2[0], d1[1] + d2[1])
        alpha = fold(abs(math.atan2(p0[1] - p1[1], p0[0] - p1[0]) - math.atan2(p2[1] - p1[1], p2[0] - p1[0])))
        beta = fold(abs(math.atan2(p1[1] - p2[1], p1[0] - p2[0]) - math.atan2(X[1] - p2[1], X[0] - p2[0])))
        F = 0.3889 * min(dist(p1, p0), dist(p2, p1))
        G = 0.3889 * min(dist(X, p2), dist(p2, p1))
        if 0 < alpha < math.pi / 2:
            F = F * alpha / (math.pi / 2)
        if 0 < beta < math.pi / 2:
            G = G * beta / (math.pi / 2)
        c = (p1, (p1[0] + F * t1[0], p1[1] + F * t1[1]), (p2[0] - G * t2[0], p2[1] - G * t2[1]), p2)
        self.split(c, self.pressure, pr, 3)
        self.p0, self.p1, self.p2, self.pressure = p1, p2, X, pr

    def finish(self):
        if self.state != 3:
            return
        e = mirror(self.p2, self.p1, self.p0)
        self.add(e[0], e[1], 1.0)
        self.append(e[0], e[1], 1.0)
        self.state = 0


def mid(a, b):
    return ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)


def dist(a, b):
    return math.sqrt((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2)


def fold(a):
    return 2 * math.pi - a if a > math.pi else a


def halve_fixed(c):
    h = lambda u, v: int((u + v) / 2) if (u + v) >= 0 else -((-(u + v)) // 2)
    x0, y0, x1, y1, x2, y2, x3, y3 = c
    abx, aby = h(x0, x1), h(y0, y1)
    bcx, bcy = h(x1, x2), h(y1, y2)
    cdx, cdy = h(x2, x3), h(y2, y3)
    abcx, abcy = h(abx, bcx), h(aby, bcy)
    bcdx, bcdy = h(bcx, cdx), h(bcy, cdy)
    mx, my = h(abcx, bcdx), h(abcy, bcdy)
    return (x0, y0, abx, aby, abcx, abcy, mx, my), (mx, my, bcdx, bcdy, cdx, cdy, x3, y3)


def in_box(c, pts):
    xs, ys = c[0::2], c[1::2]
    lx, hx, ly, hy = min(xs), max(xs), min(ys), max(ys)
    return [p for p in pts if lx <= p[0] <= hx and ly <= p[1] <= hy]


def count_pruned(c, pts, levels, expected):
    sel = in_box(c, pts)
    if levels == 0 or not sel:
        return len(sel)
    l, r = halve_fixed(c)
    left = count_pruned(l, sel, levels - 1, expected / 2)
    if expected > 20 and 0.2 * expected > left:
        return left
    return left + count_pruned(r, sel, levels - 1, expected / 2)


def fit_bezier(run):
    m = len(run)
    first, last = run[0], run[-1]
    P0, P3 = (first[2], first[3]), (last[2], last[3])
    if m <= 2:
        return (P0, P0, P3, P3, first[4], last[4], 0)
    h = dist(P3, P0)
    u0 = (h / 240 * 0.5 * first[5], h / 240 * 0.5 * first[6])
    u3 = (-(h / 240) * 0.5 * last[5], -(h / 240) * 0.5 * last[6])
    pts = [(p[0], p[1]) for p in run[:CAPACITY]]
    best = None

    def consider(i, j):
        nonlocal best
        c1 = (P0[0] + i * u0[0], P0[1] + i * u0[1])
        c2 = (P3[0] + j * u3[0], P3[1] + j * u3[1])
        fx = (fixed(P0[0]), fixed(P0[1]), fixed(c1[0]), fixed(c1[1]), fixed(c2[0]), fixed(c2[1]),
              fixed(P3[0]), fixed(P3[1]))
        score = count_pruned(fx, pts, SCORE_DEPTH, len(pts))
        if not score > 0:
            return
        reach = dist(c1, P0) + dist(P3, c2)
        if best is None or score > best[0] or (score == best[0] and reach > best[1]):
            best = (score, reach, i, j, c1, c2)

    for i in range(20, 221, 20):
        for j in range(20, 221, 20):
            consider(i, j)
    if best is not None:
        bi, bj = best[2], best[3]
        for i in (bi + 5, bi + 10, bi + 15):
            for j in (bj + 5, bj + 10, bj + 15):
                consider(i, j)
    if best is None:
        return None
    return (P0, best[4], best[5], P3, first[4], last[4], best[0])


def to_path(stroke):
    pts = stroke.pts
    n = len(pts)
    for _ in range(100):
        for order in (range(1, n - 1), range(n - 2, 0, -1)):
            for i in order:
                a, p, b = pts[i - 1], pts[i], pts[i + 1]
                w = 0.0001
                p[2] = w * a[2] + (1 - 2 * w) * p[2] + w * b[2]
                p[3] = w * a[3] + (1 - 2 * w) * p[3] + w * b[3]
                w = 0.00001
                p[4] = w * a[4] + (1 - 2 * w) * p[4] + w * b[4]
    for i in range(1, n - 1):
        pts[i][0], pts[i][1] = fixed(pts[i][2]), fixed(pts[i][3])
    for i in range(1, n - 1):
        a = unit(pts[i][2] - pts[i - 1][2], pts[i][3] - pts[i - 1][3])
        b = unit(pts[i + 1][2] - pts[i][2], pts[i + 1][3] - pts[i][3])
        pts[i][5], pts[i][6] = unit(a[0] + b[0], a[1] + b[1])
    pts[0][5], pts[0][6] = unit(pts[1][2] - pts[0][2], pts[1][3] - pts[0][3])
    pts[-1][5], pts[-1][6] = unit(pts[-1][2] - pts[-2][2], pts[-1][3] - pts[-2][3])
    above = [i for i in range(n) if pts[i][4] > 100]
    k, l = (above[0], above[-1]) if above else (0, n - 1)
    work = pts[k:l]
    if len(work) < 3:
        work = []
    beziers = []
    n = len(work)
    last = n - 1
    end = 0
    off = min(n // 10, 100)
    while end < last:
        if off != end and off < n:
            b = 0.01
            fitted = None
            while off < n:
                full = off - end >= CAPACITY
                if full:
                    off = end + CAPACITY
                fitted = fit_bezier(work[end:off])
                if full or (fitted is not None and fitted[6] / (off - end) < b):
                    break
                off += 5
                b += (4 if n - end < 40 else 2) / n
            if fitted is not None:
                beziers.append(fitted)
            end = off
        off = min(end + 10, last)
    if not beziers:
        return None

    def nearest_pressure(q):
        best, pr = None, 0
        for p in pts:
            d = (p[2] - q[0]) ** 2 + (p[3] - q[1]) ** 2
            if best is None or d < best:
                best, pr = d, p[4]
        return pr if pr > 0.02 else 0.02

    items = [[(0.0, 0.0), (0.0, 0.0), beziers[0][0], [beziers[0][4], 1.0, 1.0, 1.0]]]
    for P0, c1, c2, P3, pr0, pr3, _ in beziers:
        tail = items[-1]
        tail[1] = c1
        for k, t in ((1, 0.25), (2, 0.5), (3, 0.75)):
            tail[3][k] = nearest_pressure(quarter(P0, c1, c2, P3, t))
        items.append([c2, (0.0, 0.0), P3, [pr3, 1.0, 1.0, 1.0]])
    while len(items) > 3 and dist(items[0][2], items[1][2]) * 1.0 < 5:
        items.pop(0)
    while len(items) > 3 and dist(items[-1][2], items[-2][2]) < 5 / 1.0:
        items.pop()
    return items


def quarter(p0, c1, c2, p3, t):
    """The point at t = 1/4, 1/2 or 3/4 by halving at 1/2 once or twice."""
    ab, bc, cd = mid(p0, c1), mid(c1, c2), mid(c2, p3)
    abc, bcd = mid(ab, bc), mid(bc, cd)
    m = mid(abc, bcd)
    if t == 0.5:
        return m
    a, b, c, d = (p0, ab, abc, m) if t == 0.25 else (m, bcd, cd, p3)
    ab, bc, cd = mid(a, b), mid(b, c), mid(c, d)
    return mid(mid(ab, bc), mid(bc, cd))


# The freehand curve fitter.

def cv_fit(raw):
    pts = []
    for x, y, pr in raw:
        p = [int(x * 256), int(y * 256), 0.0, 0.0]
        if pts and pts[-1][0] == p[0] and pts[-1][1] == p[1]:
            continue
        pts.append(p)
    n = len(pts)
    if n < 2:
        return []
    for i in range(n):
        if i == 0:
            pts[i][2], pts[i][3] = unit(pts[1][0] - pts[0][0], pts[1][1] - pts[0][1])
        elif i == n - 1:
            pts[i][2], pts[i][3] = unit(pts[n - 1][0] - pts[n - 2][0], pts[n - 1][1] - pts[n - 2][1])
        else:
            a = unit(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1])
            b = unit(pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1])
            pts[i][2], pts[i][3] = unit(a[0] + b[0], a[1] + b[1])
    out = []
    rs, re = 0, n
    while rs < n - 1:
        piece = cv_span(pts, rs, re)
        if piece is None:
            break
        count, covered, control = piece
        closed = abs(control[6] - control[0]) <= 2 and abs(control[7] - control[1]) <= 2
        if count > 5 and (closed or covered < count * 19 // 20):
            re = (re + rs) // 2
            continue
        out.append(control)
        rs, re = re - 1, n
    return out


def cv_controls(q, r, chord, a, b):
    return [q[0], q[1], q[0] + a * chord * q[2] / 100, q[1] + a * chord * q[3] / 100,
            r[0] - b * chord * r[2] / 100, r[1] - b * chord * r[3] / 100, r[0], r[1]]


def cv_half(u, v):
    s = u + v
    return s // 2 if s >= 0 else -((-s) // 2)


def cv_covered(control, pts, levels):
    """refine (levels) of a piece holding pts; its covered count."""
    node = {"c": control, "pts": pts, "kids": None}
    refine(node, levels)
    return covered(node)


def refine(node, levels):
    for i in range(1, levels):
        split(node, i)
        if covered(node) < len(node["pts"]) // 2:
            return


def split(node, i):
    c = node["c"]
    if i == 0 or (abs(c[6] - c[0]) <= 2 and abs(c[7] - c[1]) <= 2):
        return
    if node["kids"] is None:
        h = cv_half
        m01 = (h(c[0], c[2]), h(c[1], c[3])); m12 = (h(c[2], c[4]), h(c[3], c[5])); m23 = (h(c[4], c[6]), h(c[5], c[7]))
        m012 = (h(m01[0], m12[0]), h(m01[1], m12[1])); m123 = (h(m12[0], m23[0]), h(m12[1], m23[1]))
        md = (h(m012[0], m123[0]), h(m012[1], m123[1]))
        kids = []
        for cc in ([c[0], c[1], m01[0], m01[1], m012[0], m012[1], md[0], md[1]],
                   [md[0], md[1], m123[0], m123[1], m23[0], m23[1], c[6], c[7]]):
            kids.append({"c": cc, "pts": in_box(cc, node["pts"]), "kids": None})
        node["kids"] = kids
    for k in node["kids"]:
        refine(k, i - 1)


def covered(node):
    if node["kids"] is None:
        return len(node["pts"])
    return covered(node["kids"][0]) + covered(node["kids"][1])


def cv_span(pts, rs, re):
    count = re - rs
    if count < 3:
        return None
    q, r = pts[rs], pts[re - 1]
    chord = math.hypot(r[0] - q[0], r[1] - q[1])
    span = [(p[0], p[1]) for p in pts[rs:min(len(pts), re)]]
    best = None

    def attempt(a, b):
        nonlocal best
        control = [int(v) for v in cv_controls(q, r, chord, a, b)]
        cov = cv_covered(control, span, 6)
        if best is not None and best[1] >= cov:
            return
        best = (count, cov, control, a, b)

    k = 100
    while k >= 0:
        attempt(k, k)
        if best is not None and best[3] == k and best[4] == k:
            c = cv_controls(q, r, chord, k, k)
            lx, hx = int(min(c[0::2])), int(max(c[0::2]))
            ly, hy = int(min(c[1::2])), int(max(c[1::2]))
            inside = sum(1 for p in span if lx <= p[0] <= hx and ly <= p[1] <= hy)
            if inside < count * 9 // 10:
                return best[:3]
        off = 0
        while off < k:
            attempt(k, off)
            attempt(off, k)
            off += 5
        k -= 5
    return None if best is None else best[:3]


def recorded_strokes():
    circle = [(200 + 100 * math.cos(i * 2 * math.pi / 48), 200 + 100 * math.sin(i * 2 * math.pi / 48),
               1500 + 500 * math.sin(i * 0.3)) for i in range(49)]
    zigzag = []
    for i in range(33):
        corner, along = i // 8, (i % 8) / 8
        y = 40 * along if corner % 2 == 0 else 40 * (1 - along)
        zigzag.append((30 + 60 * corner + 60 * along, 100 + y, 2500))
    spiral = [(250 + (10 + 1.5 * i) * math.cos(i * 0.25), 250 + (10 + 1.5 * i) * math.sin(i * 0.25),
               1000 + 20 * i) for i in range(60)]
    line = [(20 + 0.75 * i, 300 - 0.25 * i, 2000 + (i % 3) * 10) for i in range(40)]
    return {"circle": circle, "zigzag": zigzag, "spiral": spiral, "slow_line": line}


def main():
    out = sys.argv[1]
    for name, raw in recorded_strokes().items():
        with open(f"{out}/{name}.points", "w") as f:
            for x, y, p in raw:
                f.write(f"{x!r} {y!r} {p!r}\n")
        stroke = Stroke()
        for x, y, p in raw[:-1]:
            stroke.add(x, y, p)
        stroke.finish()
        items = to_path(stroke) if stroke.pts else None
        with open(f"{out}/{name}.path", "w") as f:
            for it in items or []:
                vals = [it[0][0], it[0][1], it[1][0], it[1][1], it[2][0], it[2][1]] + it[3]
                f.write(" ".join(repr(float(v)) for v in vals) + "\n")
        with open(f"{out}/{name}.pieces", "w") as f:
            for control in cv_fit(raw):
                f.write(" ".join(str(v) for v in control) + "\n")


if __name__ == "__main__":
    main()
