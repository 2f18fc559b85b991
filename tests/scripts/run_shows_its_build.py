#!/usr/bin/env python3
"""./scripts/run over a throwaway build folder (KV_BUILD_DIR) configured from a small project with
the two targets the script builds, its program printing the files it is given:

- a first run shows each step's [n/N] line while the build still runs: a step waits until the
  test has seen a line, and fails when none comes;
- a second run shows nothing of the build, only what the program prints;
- a source that does not compile shows the compiler's message, and the program does not start.

The script's package check hears that every package is installed, so the test installs nothing.
Usage: run_shows_its_build.py <path of scripts/run>"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# A step waits this long for the test to see a line before it fails the build.
WAIT_LIMIT_S = 120
STEP_LINE = re.compile(r"^\[(\d+)/(\d+)\] ")

PROJECT = """cmake_minimum_required(VERSION 3.16)
project(small C)
file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
add_executable(kovral ${sources})
set_target_properties(kovral PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/program)
add_custom_command(OUTPUT first COMMAND ${CMAKE_COMMAND} -E touch first)
add_custom_command(OUTPUT second COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wait-for-line ${WAIT_LIMIT_S}
                   COMMAND ${CMAKE_COMMAND} -E touch second DEPENDS first)
add_custom_target(kv_devu_qt DEPENDS second)
"""

PROGRAM = """#include <stdio.h>
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        printf("program: %s\\n", argv[i]);
    return 0;
}
"""

# Waits for the file the test makes once it has seen a step's line.
WAIT_FOR_LINE = """seen="$(dirname "$0")/seen"
for _ in $(seq "$(($1 * 10))"); do
  [ -e "$seen" ] && exit 0
  sleep 0.1
done
echo "no step's line came while the build ran" >&2
exit 1
"""


def run(script, env, argument, on_line=lambda line: None):
    """Runs the script with one argument; its exit status and its output lines (both streams)."""
    process = subprocess.Popen([script, argument], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True)
    lines = []
    for line in process.stdout:
        lines.append(line.rstrip("\n"))
        on_line(lines[-1])
    return process.wait(), lines


def main():
    script = sys.argv[1]
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        source, build, stubs = folder / "source", folder / "build", folder / "stubs"
        for made in (source, stubs):
            made.mkdir()
        (source / "CMakeLists.txt").write_text(PROJECT.replace("${WAIT_LIMIT_S}", str(WAIT_LIMIT_S)))
        (source / "main.c").write_text(PROGRAM)
        (source / "wait-for-line").write_text(WAIT_FOR_LINE)
        dpkg_query = stubs / "dpkg-query"
        dpkg_query.write_text("#!/bin/sh\nprintf 'install ok installed'\n")
        dpkg_query.chmod(0o755)
        subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja"], check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, KV_BUILD_DIR=str(build), PATH=f"{stubs}:{os.environ['PATH']}")
        seen = source / "seen"

        def see(line):
            if STEP_LINE.match(line):
                seen.touch()

        status, lines = run(script, env, "first.psd", see)
        steps = [tuple(map(int, STEP_LINE.match(line).groups())) for line in lines if STEP_LINE.match(line)]
        if status != 0 or lines[-1:] != ["program: first.psd"]:
            faults.append(f"the first run ends with the program: status {status}, {lines}")
        if len(steps) < 4 or steps != [(n, len(steps)) for n in range(1, len(steps) + 1)]:
            faults.append(f"the first run shows every step's line once, in order: {lines}")
        if any("no work to do" in line or "Re-checking" in line for line in lines):
            faults.append(f"the first run shows only the steps: {lines}")
        if faults:
            return report(faults)   # the runs below would each wait for a line in vain

        status, lines = run(script, env, "second.psd")
        if status != 0 or lines != ["program: second.psd"]:
            faults.append(f"a run with nothing to build shows only the program: status {status}, {lines}")

        (source / "broken.c").write_text("int broken(void) { return }\n")
        status, lines = run(script, env, "third.psd")
        if status == 0 or "program: third.psd" in lines:
            faults.append(f"a failed build does not start the program: status {status}, {lines}")
        if not any("broken.c" in line and "error" in line for line in lines):
            faults.append(f"a failed build shows the compiler's message: {lines}")
    return report(faults)


def report(faults):
    for fault in faults:
        print("FAIL:", fault)
    print("scripts/run's build output:", "wrong" if faults else "as it goes, quiet once built")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
