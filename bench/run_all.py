#!/usr/bin/env python3
"""Runs every benchmark program of a Release build (`make bench`) one after another and prints,
for each, its own output and then its time by the clock and its peak memory; a table of all of
them closes the run. A program that runs longer than the limit is stopped and marked so.

    bench/run_all.py [--bin build-bench/bin] [--limit 60] [--out folder] [name ...]

names: only the programs whose names hold one of them (BtrieveBench, Post ...). With --out,
each program's output is also kept in <folder>/<program>.txt. The exit status is 1 when a
program failed or ran past the limit."""

import argparse
import os
import signal
import subprocess
import sys
import time
from pathlib import Path


def run(program, limit, out):
    start = time.monotonic()
    child = subprocess.Popen([str(program)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             start_new_session=True)
    text = []
    timed_out = False
    os.set_blocking(child.stdout.fileno(), False)
    while True:
        chunk = child.stdout.read()
        if chunk:
            text.append(chunk)
            sys.stdout.buffer.write(chunk)
            sys.stdout.flush()
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() - start > limit:
            timed_out = True
            os.killpg(child.pid, signal.SIGKILL)
            pid, status, usage = os.wait4(child.pid, 0)
            break
        time.sleep(0.05)
    rest = child.stdout.read()
    if rest:
        text.append(rest)
        sys.stdout.buffer.write(rest)
    child.returncode = 0  # reaped by wait4 above
    seconds = time.monotonic() - start
    peak_mib = usage.ru_maxrss / 1024.0
    if timed_out:
        outcome = "stopped after %d s" % limit
    elif os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0:
        outcome = "ok"
    elif os.WIFEXITED(status):
        outcome = "exit %d" % os.WEXITSTATUS(status)
    else:
        outcome = "signal %d" % os.WTERMSIG(status)
    if out:
        (out / (program.name + ".txt")).write_bytes(b"".join(text))
    return seconds, peak_mib, outcome


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default="build-bench/bin", help="folder of the bench_* programs")
    parser.add_argument("--limit", type=float, default=60, help="seconds a program may run")
    parser.add_argument("--out", help="folder that keeps each program's output")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    folder = Path(args.bin)
    programs = sorted(p for p in folder.glob("bench_*") if p.is_file() and os.access(p, os.X_OK))
    if args.names:
        programs = [p for p in programs if any(n in p.name for n in args.names)]
    if not programs:
        sys.exit("no benchmark programs in %s (make bench builds them)" % folder)
    out = Path(args.out) if args.out else None
    if out:
        out.mkdir(parents=True, exist_ok=True)
    rows = []
    for program in programs:
        print("==== %s" % program.name, flush=True)
        seconds, peak, outcome = run(program, args.limit, out)
        print("==== %s: %.1f s, peak memory %.0f MiB, %s\n" % (program.name, seconds, peak, outcome), flush=True)
        rows.append((program.name, seconds, peak, outcome))
    width = max(len(r[0]) for r in rows)
    print("%-*s %9s %10s  %s" % (width, "program", "seconds", "peak MiB", "outcome"))
    for name, seconds, peak, outcome in rows:
        print("%-*s %9.1f %10.0f  %s" % (width, name, seconds, peak, outcome))
    sys.exit(0 if all(r[3] == "ok" for r in rows) else 1)


if __name__ == "__main__":
    main()
