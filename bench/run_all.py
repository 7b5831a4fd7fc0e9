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

The repetitions of a program's cases run in shuffled order (the benchmark library's random
interleaving), so that a change of the machine's speed between one start and the next falls on
every size alike; a case's growth is given with its spread, from the variation of its runs at the
first and the last size. With --instructions each program also runs once more under a counter of
the instructions it and its children execute (perf stat where the processor's counter can be read,
else valgrind's cachegrind, about fifty times slower: the limit grows with it), which the machine's
speed does not move.

    bench/run_all.py [--bin build-bench/bin] [--limit 60] [--out folder] [--instructions] [name ...]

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


def environment(scratch):
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.setdefault("BENCHMARK_ENABLE_RANDOM_INTERLEAVING", "true")
    env["TMPDIR"] = scratch
    return env


def run_in(program, limit, out, scratch):
    start = time.monotonic()
    env = environment(scratch)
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


def perf_counts():
    """Whether perf stat reads the processor's instruction counter here."""
    if not shutil.which("perf"):
        return False
    done = subprocess.run(["perf", "stat", "-x,", "-e", "instructions:u", "true"], capture_output=True, text=True)
    return done.returncode == 0 and "<not" not in done.stderr


def instructions(program, limit, use_perf):
    """Instructions the program and its children executed (None when it failed or ran past the
    limit), and how they were counted."""
    scratch = tempfile.mkdtemp(prefix=program.name + "-count-")
    try:
        if use_perf:
            command = ["perf", "stat", "-x,", "-e", "instructions:u", "-o", os.path.join(scratch, "perf.txt"),
                       str(program)]
        else:
            if not shutil.which("valgrind"):
                return None, "no counter (perf or valgrind)"
            command = ["valgrind", "--tool=cachegrind", "--cache-sim=no", "--trace-children=yes",
                       "--cachegrind-out-file=" + os.path.join(scratch, "cg.%p"), str(program)]
        try:
            done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  env=environment(scratch), timeout=limit, start_new_session=True)
        except subprocess.TimeoutExpired:
            return None, "stopped after %d s" % limit
        if done.returncode != 0:
            return None, "exit %d" % done.returncode
        total = 0
        if use_perf:
            for line in Path(scratch, "perf.txt").read_text().splitlines():
                fields = line.split(",")
                if len(fields) > 2 and fields[2].startswith("instructions") and fields[0].isdigit():
                    total += int(fields[0])
            return total, "perf"
        for f in Path(scratch).glob("cg.*"):
            for line in f.read_text(errors="replace").splitlines():
                if line.startswith("summary:"):
                    total += int(line.split()[1])
        return total, "cachegrind"
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
LINE = re.compile(r"^(BM_\S+)\s+([\d.]+) (ns|us|ms|s)\s+([\d.]+) (ns|us|ms|s)\s+\d+")
NOT_SIZES = ("iterations:", "repeats:", "min_time:", "min_warmup_time:", "real_time", "process_time", "manual_time", "threads:")


CV_LINE = re.compile(r"^(BM_\S+)_cv\s+([\d.]+) %\s+([\d.]+) %")


def case_key(name):
    parts = name.split("/")
    return parts[0], tuple(p for p in parts[1:] if not p.startswith(NOT_SIZES))


def cases(text):
    """(family, args, cpu ms, cv) of every plain run of the output and of every median of runs
    (a case run several times is taken by its median, printed after its runs, and its spread by
    the variation of its processor times, 0 for a single run); no other aggregates."""
    out = []
    spread = {}
    for line in text.splitlines():
        c = CV_LINE.match(line.strip())
        if c:
            spread[case_key(c.group(1))] = float(c.group(3)) / 100.0
            continue
        m = LINE.match(line.strip())
        if not m:
            continue
        name = m.group(1)
        if re.search(r"_(mean|stddev|cv)$", name):
            continue
        name = re.sub(r"_median$", "", name)
        out.append(case_key(name) + (float(m.group(4)) * UNITS[m.group(5)],))
    return [(family, args, ms, spread.get((family, args), 0.0)) for family, args, ms in out]


def number(arg):
    value = arg.rsplit(":", 1)[-1]
    return int(value) if value.isdigit() else None


def growth(text):
    """Rows (case, sizes, cpu ms, growth per 10x first to last, its spread, growth per 10x of the
    last step). The spread is what the variation of the runs at the first and the last size makes
    of the growth: a ratio of two medians moves by about the root of the sum of their squared
    variations, and the growth by that over the decades between them."""
    by_family = {}
    for family, args, ms, cv in cases(text):
        by_family.setdefault(family, []).append((args, (ms, cv)))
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
        for args, figure in runs:
            key = args[:best] + args[best + 1:]
            series.setdefault(key, {})[number(args[best])] = figure
        for key, points in series.items():
            sizes = sorted(points)
            if len(sizes) < 2:
                continue
            name = "/".join((family,) + tuple(a for a in key)) or family

            def per10(a, b):
                if points[a][0] <= 0 or points[b][0] <= 0:
                    return float("nan")
                return (points[b][0] / points[a][0]) ** (1.0 / math.log10(b / a))

            whole = per10(sizes[0], sizes[-1])
            spread = whole * math.hypot(points[sizes[0]][1], points[sizes[-1]][1]) / math.log10(sizes[-1] / sizes[0])
            rows.append((name, sizes, [points[n][0] for n in sizes], whole, spread, per10(sizes[-2], sizes[-1])))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default="build-bench/bin", help="folder of the bench_* programs")
    parser.add_argument("--limit", type=float, default=60, help="seconds a program may run")
    parser.add_argument("--out", help="folder that keeps each program's output")
    parser.add_argument("--instructions", action="store_true",
                        help="also count each program's instructions (perf stat, else cachegrind)")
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
    use_perf = args.instructions and perf_counts()
    for program in programs:
        print("==== %s" % program.name, flush=True)
        load = os.getloadavg()[0]
        seconds, cpu, peak, outcome, text = run(program, args.limit, out)
        load = max(load, os.getloadavg()[0])
        print("==== %s: %.1f s, processor %.1f s, peak memory %.0f MiB, load %.0f, %s\n"
              % (program.name, seconds, cpu, peak, load, outcome), flush=True)
        counted = ""
        if args.instructions:
            count, how = instructions(program, args.limit * (1 if use_perf else 60), use_perf)
            counted = "%.3f G" % (count / 1e9) if count is not None else how
            print("==== %s: %s instructions (%s)\n" % (program.name, counted, how if count is not None else "-"),
                  flush=True)
        rows.append((program.name, seconds, cpu, peak, load, outcome, counted))
        growths += [(program.name,) + g for g in growth(text)]
    width = max(len(r[0]) for r in rows)
    print("%-*s %9s %10s %9s %5s  %-14s %s" % (width, "program", "seconds", "processor", "peak MiB", "load",
                                               "outcome", "instructions" if args.instructions else ""))
    for name, seconds, cpu, peak, load, outcome, counted in rows:
        print("%-*s %9.1f %10.1f %9.0f %5.0f  %-14s %s" % (width, name, seconds, cpu, peak, load, outcome, counted))
    if growths:
        print("\ngrowth per 10x of size, by processor time (first to last size, with its spread; last step)")
        for program, name, sizes, ms, whole, spread, last in growths:
            print("%s %s  %s  %s ms  %.1f +- %.1f  %.1f" % (program, name, "/".join(str(n) for n in sizes),
                                                            " / ".join("%.3g" % t for t in ms), whole, spread, last))
    sys.exit(0 if all(r[5] == "ok" for r in rows) else 1)


if __name__ == "__main__":
    main()
