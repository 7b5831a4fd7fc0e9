#!/usr/bin/env python3
"""Runs every benchmark program of a Release build (`make bench`) one after another and prints,
for each, its own output and then its time by the clock, its processor time (user and system,
its children's included), its peak memory and the machine's load; a table of all of them
closes the run, then the growth per 10x of size of every case the programs print in the
benchmark library's form (a case's size is its argument that varies most, from its first to
its last size, by processor time). A program that runs longer than the limit is stopped and
marked so. Programs with windows run on the offscreen platform unless one is set. Each program
gets a temporary folder of its own (TMPDIR), removed when it ends, so that one stopped at the
limit leaves no books behind.

    bench/run_all.py [--bin build-bench/bin] [--limit 60] [--out folder] [name ...]

names: only the programs whose names hold one of them (BtrieveBench, Post ...). With --out,
each program's output is also kept in <folder>/<program>.txt. The exit status is 1 when a
program failed or ran past the limit."""

import argparse
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def run(program, limit, out):
    scratch = tempfile.mkdtemp(prefix=program.name + "-")
    try:
        return run_in(program, limit, out, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run_in(program, limit, out, scratch):
    start = time.monotonic()
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["TMPDIR"] = scratch
    child = subprocess.Popen([str(program)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             start_new_session=True, env=env)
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
    cpu = usage.ru_utime + usage.ru_stime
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
    return seconds, cpu, peak_mib, outcome, b"".join(text).decode("utf-8", "replace")


UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
LINE = re.compile(r"^(BM_\S+)\s+([\d.]+) (ns|us|ms|s)\s+([\d.]+) (ns|us|ms|s)\s+\d+")
NOT_SIZES = ("iterations:", "repeats:", "min_time:", "min_warmup_time:", "real_time", "process_time", "manual_time", "threads:")


def cases(text):
    """(family, args, cpu ms) of every plain run of the output and of every median of runs
    (a case run several times is taken by its median, printed after its runs); no other
    aggregates."""
    out = []
    for line in text.splitlines():
        m = LINE.match(line.strip())
        if not m:
            continue
        name = m.group(1)
        if re.search(r"_(mean|stddev|cv)$", name):
            continue
        name = re.sub(r"_median$", "", name)
        parts = name.split("/")
        args = tuple(p for p in parts[1:] if not p.startswith(NOT_SIZES))
        out.append((parts[0], args, float(m.group(4)) * UNITS[m.group(5)]))
    return out


def number(arg):
    value = arg.rsplit(":", 1)[-1]
    return int(value) if value.isdigit() else None


def growth(text):
    """Rows (case, sizes, cpu ms, growth per 10x first to last, growth per 10x of the last step)."""
    by_family = {}
    for family, args, ms in cases(text):
        by_family.setdefault(family, []).append((args, ms))
    rows = []
    for family, runs in by_family.items():
        width = max(len(a) for a, _ in runs)
        runs = [(a, ms) for a, ms in runs if len(a) == width]
        # The size: of the numeric arguments that vary, the one that reaches the largest value
        # (a count of journals or layouts beside a count of lines is a choice); one that takes
        # 0, or only 0 and 1, is a choice, never a size.
        best, reach = None, (0, 1.0)
        for i in range(width):
            values = [number(a[i]) for a, _ in runs]
            if None in values or min(values) < 1 or max(values) <= 1 or max(values) == min(values):
                continue
            if (max(values), max(values) / min(values)) > reach:
                best, reach = i, (max(values), max(values) / min(values))
        if best is None:
            continue
        series = {}
        for args, ms in runs:
            key = args[:best] + args[best + 1:]
            series.setdefault(key, {})[number(args[best])] = ms
        for key, points in series.items():
            sizes = sorted(points)
            if len(sizes) < 2:
                continue
            name = "/".join((family,) + tuple(a for a in key)) or family

            def per10(a, b):
                if points[a] <= 0 or points[b] <= 0:
                    return float("nan")
                return (points[b] / points[a]) ** (1.0 / math.log10(b / a))

            rows.append((name, sizes, [points[n] for n in sizes], per10(sizes[0], sizes[-1]),
                         per10(sizes[-2], sizes[-1])))
    return rows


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
    growths = []
    for program in programs:
        print("==== %s" % program.name, flush=True)
        load = os.getloadavg()[0]
        seconds, cpu, peak, outcome, text = run(program, args.limit, out)
        load = max(load, os.getloadavg()[0])
        print("==== %s: %.1f s, processor %.1f s, peak memory %.0f MiB, load %.0f, %s\n"
              % (program.name, seconds, cpu, peak, load, outcome), flush=True)
        rows.append((program.name, seconds, cpu, peak, load, outcome))
        growths += [(program.name,) + g for g in growth(text)]
    width = max(len(r[0]) for r in rows)
    print("%-*s %9s %10s %9s %5s  %s" % (width, "program", "seconds", "processor", "peak MiB", "load", "outcome"))
    for name, seconds, cpu, peak, load, outcome in rows:
        print("%-*s %9.1f %10.1f %9.0f %5.0f  %s" % (width, name, seconds, cpu, peak, load, outcome))
    if growths:
        print("\ngrowth per 10x of size, by processor time (first to last size; last step)")
        for program, name, sizes, ms, whole, last in growths:
            print("%s %s  %s  %s ms  %.1f  %.1f" % (program, name, "/".join(str(n) for n in sizes),
                                                  " / ".join("%.3g" % t for t in ms), whole, last))
    sys.exit(0 if all(r[5] == "ok" for r in rows) else 1)


if __name__ == "__main__":
    main()
