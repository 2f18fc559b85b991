"""The main thread's CPU time that the sheet spends giving its memory back, from perf.

perf samples the thread's own CPU clock (task-clock, a fixed period, frame-pointer call chains:
the program built with -fno-omit-frame-pointer) and, through uprobes on the program's copy,
records each call and return of the sheet's ways into giving back and of the stroke's end.
  - A sample is giving back when its call chain holds one of those ways in: a function of
    paint::c_paper named give_back_*, release_* or make_room, or be_bitmap's release_*. Their
    sum is the CPU time of giving back; each c_paper or be_bitmap function in such chains gets
    the samples that hold it (a function's share includes what it calls, so shares overlap).
  - A step is one outermost call of a way in, from its entry to its return: a stroke's end,
    an undo's share, an idle tick's share, a slice while painting or while blocks come back.
    Its CPU time is the samples taken between, times the period.
  - A stroke's end is a call of Pic::end_paint, measured the same way.
The kernel's handling of a probe (a trap at each call and return) is the measure's own cost:
its samples are counted apart, in no step and not giving back. A function inlined at some call
has no call of its own there: the samples of giving back that fall in no step are counted apart
too, and stay near zero when the steps see every call. Where perf lost records, the step open
then is left out."""
import os
import re
import subprocess
import time

# Probes are the machine's, their names too: each measuring process has its own.
GROUP = f"kvsheet{os.getpid()}"
# Event names are perf's across groups: each run of a tool names its own.
RECOMPOSITE_PROBE = f"kvrecomposite{os.getpid()}:recomposite{os.getpid()}"
# The sheet's ways into giving back (any that a build has): those a call chain may hold, and the
# outer ones, which the probes see (each inner one is called from an outer one alone: probing it
# too would only slow the program down). The stroke's end.
WAY_IN = re.compile(r"^paint::(c_paper::(give_back_\w+|release_\w+|make_room)|be_bitmap::release_\w+)(\(|$)")
OUTER_WAY_IN = re.compile(r"^paint::c_paper::(give_back_\w+|release_waiting_over|make_room)\([^)]*\)$")
STROKE_END = re.compile(r"^paint::Pic::end_paint\(\)$")
# The kernel's handling of a probe: the probes' own cost, not the program's.
PROBING = re.compile(r"uprobe|uretprobe|handle_swbp")
FRAME = re.compile(r"^paint::(?:c_paper|be_bitmap)::(\w+)(?:\(|$)")
HEADER = re.compile(r"\s(\d+)\s+\d+\.\d+:\s+(\S+?):(?:\s|$)")


class PerfError(Exception):
    pass


def _perf(*args, **kwargs):
    return subprocess.run(["perf", *args], capture_output=True, text=True, **kwargs)




def functions(binary):
    """{mangled: demangled} of the binary's functions."""
    out = subprocess.run(["nm", "--defined-only", binary], capture_output=True, text=True, check=True).stdout
    mangled = [line.split()[2] for line in out.splitlines() if len(line.split()) == 3 and line.split()[1] in "tTwW"]
    names = subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True, text=True,
                           check=True).stdout.splitlines()
    return dict(zip(mangled, names))


def functions_named(binary, pattern):
    """The mangled names of the binary's functions whose demangled name matches the pattern, their
    compiler's clones left out (name.cold, a part of the function entered by a jump; name.localalias,
    its own address under another name): a probe on the function itself sees every call."""
    return [m for m, d in functions(binary).items() if pattern.match(d) and "." not in m]


RECOMPOSITE_CHANGED = re.compile(r"^paint::Pic::recomposite_changed\(")
RECOMPOSITE_ALL = re.compile(r"^paint::Pic::recomposite_all\(\)$")
# A stroke's whole refresh: the provisional tail drawn, then Pic::recomposite_changed (the sheet's
# flush, the re-composite and a slice of the sheet's giving back); a paced one with what follows it
# in the same call (a stroke's end that waited for it); and the stroke's end, its last refresh
# and the paint's end.
STROKE_REFRESH = re.compile(r"^paint::BrushEngine::(refresh_picture(_now)?\(|end_stroke(_in_frames)?\(\))")
# The sheet's flush, a part of a re-composite: the whole sheet's or the tiles opened since the last.
SHEET_FLUSH = re.compile(r"^paint::Pic::flush_sheet(_edits)?\(")


class RecompositeCount:
    """The calls of Pic::recomposite_changed (a stroke's refresh) in the program from start() to
    stop(), by perf through a uprobe; "-" where perf cannot."""

    def __init__(self, binary, pid):
        self.process = None
        found = functions_named(binary, RECOMPOSITE_CHANGED)
        added = _perf("probe", "-q", "-x", binary, "--no-demangle", "-a", f"{RECOMPOSITE_PROBE}={found[0]}") if found else None
        self.ok = bool(added) and added.returncode == 0
        self.pid = pid

    def start(self):
        if self.ok:
            self.process = subprocess.Popen(["perf", "stat", "-x,", "-e", RECOMPOSITE_PROBE, "-p", str(self.pid)],
                                            stderr=subprocess.PIPE, text=True)
            time.sleep(0.5)  # perf attaches

    def stop(self):
        if not self.process:
            return "-"
        self.process.send_signal(2)
        out = self.process.communicate()[1]
        self.process = None
        _perf("probe", "-q", "-d", RECOMPOSITE_PROBE)
        for line in out.splitlines():
            if RECOMPOSITE_PROBE in line and line.split(",")[0].isdigit():
                return int(line.split(",")[0])
        return "-"


class RecompositeSteps:
    """The main thread's refresh steps from start() to stop(): each outermost call of
    BrushEngine::refresh_picture (a stroke's whole refresh: its provisional tail, the sheet's
    flush, the re-composite and the giving back; within BrushEngine::refresh_picture_now, with
    the stroke's end that follows it there), the stroke's end (BrushEngine::end_stroke and
    end_stroke_in_frames), Pic::recomposite_changed (a refresh of another
    way in) and Pic::recomposite_all (a stroke's end, among others) with its processor time and
    that of the sheet's flush within it (Pic::flush_sheet_edits or Pic::flush_sheet), the samples
    of the thread's clock (perf, every period_us) between each call and its return, and the times
    the stroke's end (Pic::end_paint) was called, on the clock of time.monotonic(). stop() answers
    (the steps' CPU ms, their flushes' CPU ms, the end's times), or None where perf cannot."""

    def __init__(self, binary, tid, path, period_us=100):
        self.binary, self.tid, self.path, self.period_ms = binary, tid, path, period_us / 1000
        self.group, self.process, self.events = f"kvsteps{os.getpid()}", None, ["-e", f"task-clock/period={period_us * 1000}/"]
        probed = ((RECOMPOSITE_CHANGED, "in", "out"), (RECOMPOSITE_ALL, "in", "out"), (STROKE_END, "end", None),
                  (SHEET_FLUSH, "fin", "fout"), (STROKE_REFRESH, "in", "out"))
        for k, (pattern, way_in, way_out) in enumerate(probed):
            # An event name each function and each run of this tool: perf refuses a name taken,
            # in any group (another measurement running beside this one), and a pattern may match
            # several functions (overloads, a refresh and the stroke's end around it).
            for j, mangled in enumerate(functions_named(self.binary, pattern)):
                for kind, suffix in ((way_in, ""), (way_out, "%return"))[:2 if way_out else 1]:
                    event = f"{kind}{os.getpid()}_{k}_{j}"
                    if _perf("probe", "-q", "-x", binary, "--no-demangle", "-a", f"{self.group}:{event}={mangled}{suffix}").returncode:
                        continue
                    self.events += ["-e", f"{self.group}:{event}" + ("__return" if suffix else "")]

    def start(self):
        self.process = subprocess.Popen(["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-m", "16M", "-o", self.path,
                                         "-t", str(self.tid), *self.events],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        end = time.monotonic() + 30
        while not os.path.exists(self.path) and self.process.poll() is None and time.monotonic() < end:
            time.sleep(0.05)
        time.sleep(0.5)  # perf attaches

    def stop(self):
        try:
            if not self.process or self.process.poll() is not None:
                return None
            self.process.send_signal(2)
            self.process.communicate(timeout=120)
            out = subprocess.run(["perf", "script", "-i", self.path, "-F", "time,event"],
                                 capture_output=True, text=True).stdout
        finally:
            _perf("probe", "-q", "-d", f"{self.group}:*")
        steps, flushes, ends, depth, samples, flushing, flush_samples = [], [], [], 0, 0, 0, 0
        for line in out.splitlines():
            found = re.match(r"\s*(\d+\.\d+):\s+(\S+?):?\s*$", line) or re.match(r"\s*(\d+\.\d+):\s+(\S+?):\s", line)
            if not found:
                continue
            at, event = float(found.group(1)), found.group(2).split(":")[-1]
            if event.startswith("end"):
                ends.append(at)
            elif event.startswith("in"):
                depth, samples = depth + 1, samples if depth else 0
                flushing, flush_samples = (flushing, flush_samples) if depth > 1 else (0, 0)
            elif event.startswith("out") and depth:
                depth -= 1
                if not depth:
                    steps.append(samples * self.period_ms)
                    flushes.append(flush_samples * self.period_ms)
            elif event.startswith("fin"):
                flushing += 1
            elif event.startswith("fout") and flushing:
                flushing -= 1
            elif event.startswith("task-clock"):
                samples += depth > 0
                flush_samples += depth > 0 and flushing > 0
        return steps, flushes, ends


def symbols(binary):
    """{mangled: demangled} of the functions of the binary that are probed."""
    return {m: d for m, d in functions(binary).items() if OUTER_WAY_IN.match(d) or STROKE_END.match(d)}


class Recording:
    """perf record of one thread, with probes on the binary's ways into giving back."""

    def __init__(self, binary, tid, path, period_us):
        self.binary, self.path, self.period_ns = binary, path, period_us * 1000
        self.probes = {}   # event name: (function, is stroke end)
        events = ["-e", f"task-clock/period={self.period_ns}/"]
        for k, (mangled, name) in enumerate(sorted(symbols(binary).items(), key=lambda s: s[1])):
            short = FRAME.match(name).group(1) if FRAME.match(name) else "end_paint"
            for kind, suffix in (("in", ""), ("out", "%return")):
                event = f"{kind}{os.getpid()}_{k}"
                added = _perf("probe", "-x", binary, "--no-demangle", "-a", f"{GROUP}:{event}={mangled}{suffix}")
                if added.returncode:
                    self.close()
                    raise PerfError(f"no probe on {name}: {added.stderr.strip()}")
                event += "__return" if suffix else ""   # perf names a return so
                self.probes[event] = (short, bool(STROKE_END.match(name)))
                events += ["-e", f"{GROUP}:{event}"]   # a trace event: every one recorded
        self.process = subprocess.Popen(["perf", "record", "-q", "-m", "16M", "-o", path, "-g", "-t", str(tid), *events],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        # perf writes its file's header once it records.
        end = time.monotonic() + 30
        while not os.path.exists(path) and self.process.poll() is None and time.monotonic() < end:
            time.sleep(0.05)
        if self.process.poll() is not None or not os.path.exists(path):
            self.close()
            raise PerfError(f"perf record did not start: {self.process.communicate()[1].strip()}")

    def stop(self):
        self.process.send_signal(2)
        _, err = self.process.communicate(timeout=120)
        if self.process.returncode not in (0, -2):
            raise PerfError(f"perf record failed: {err.strip()}")

    def close(self):
        _perf("probe", "-d", f"{GROUP}:*")

    def samples(self):
        """(event, [function names of the chain's c_paper and be_bitmap frames], chain holds a way
        in, chain is the kernel handling a probe) of every sample in time order; ("lost", [],
        False, False) where perf lost records."""
        out = subprocess.run(["perf", "script", "-i", self.path, "--show-lost-events", "-F",
                              "comm,tid,time,event,ip,sym"], capture_output=True, text=True, check=True).stdout
        event, frames, way_in, probing = None, [], False, False
        for line in out.splitlines() + [""]:
            if "PERF_RECORD_LOST" in line:
                yield "lost", [], False, False
                continue
            header = HEADER.search(line) if line and not line[0].isspace() else None
            if header:
                event, frames, way_in, probing = header.group(2).split(":")[-1], [], False, False
            elif line.strip() and event:
                sym = line.split(None, 1)[1].rsplit(" (", 1)[0] if " " in line.strip() else ""
                way_in = way_in or bool(WAY_IN.match(sym))
                probing = probing or bool(PROBING.search(sym))
                found = FRAME.match(sym)
                if found:
                    frames.append(found.group(1))
            elif event:
                yield event, frames, way_in, probing
                event = None


def figures(recording):
    """The giving back's CPU seconds, its share per function, its steps' CPU ms (the longest
    with its way in, the count over 20 ms), the samples of giving back in no step, the longest
    stroke end's CPU ms, the probes' own cost and the records perf lost (a step open then is
    left out)."""
    period_ms = recording.period_ns / 1e6
    giving, apart, probing_cost, lost, shares = 0, 0, 0, 0, {}
    depth, step, steps, way = {False: 0, True: 0}, {False: 0, True: 0}, {False: [], True: []}, {}
    for event, frames, way_in, probing in recording.samples():
        if event == "lost":
            lost += 1
            depth = {False: 0, True: 0}
            continue
        if probing:
            probing_cost += 1
            continue
        if event in recording.probes:
            name, stroke_end = recording.probes[event]
            if event.startswith("in"):
                if depth[stroke_end] == 0:
                    step[stroke_end], way[stroke_end] = 0, name
                depth[stroke_end] += 1
            elif depth[stroke_end] > 0:
                depth[stroke_end] -= 1
                if depth[stroke_end] == 0:
                    steps[stroke_end].append((step[stroke_end] * period_ms, way[stroke_end]))
            continue
        for stroke_end in (False, True):
            step[stroke_end] += depth[stroke_end] > 0
        if not way_in:
            continue
        giving += 1
        apart += depth[False] == 0
        for name in set(frames):
            shares[name] = shares.get(name, 0) + 1
    longest = max(steps[False], default=(0.0, "-"))
    return {"giving s": giving * period_ms / 1000, "steps": len(steps[False]), "longest step ms": longest[0],
            "longest step way": longest[1], "steps over 20 ms": sum(ms > 20 for ms, _ in steps[False]),
            "outside steps ms": apart * period_ms, "probes ms": probing_cost * period_ms, "lost": lost,
            "longest end ms": max((ms for ms, _ in steps[True]), default=0.0),
            "shares s": {name: n * period_ms / 1000 for name, n in shares.items()}}


def enable():
    """Lets perf see the thread's call chains and the probes work (as root)."""
    with open("/proc/sys/kernel/perf_event_paranoid", "w") as f:
        f.write("-1")
    if not os.path.exists("/sys/kernel/tracing/uprobe_events"):
        subprocess.run(["mount", "-t", "tracefs", "nodev", "/sys/kernel/tracing"], check=True)
