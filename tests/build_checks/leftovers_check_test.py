#!/usr/bin/env python3
"""The check of the tests' leftovers, tried on a small build folder of its own: files that appear
after the snapshot are named, each with its path, in a folder of the programs and deeper; what
CTest keeps (its logs, the cases it found) and the test server's template are not; a file gone
since the snapshot is nothing left. Once the leftovers go, the check passes.

Usage: leftovers_check_test.py test_leftovers.py   (exit 1 naming what went wrong)
"""
import os
import subprocess
import sys
import tempfile

script = sys.argv[1]
faults = []


def run(mode, build):
    r = subprocess.run([sys.executable, script, mode, build], capture_output=True, text=True)
    return r.returncode, r.stdout.splitlines()


def write(build, rel):
    path = os.path.join(build, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("x\n")


with tempfile.TemporaryDirectory() as build:
    for made in ("bin/vexador", "bin/test_debts", "tests/CTestTestfile.cmake", "build.ninja"):
        write(build, made)
    rc, out = run("snapshot", build)
    if rc != 0 or out:
        faults.append(f"snapshot: exit {rc}, said {out}")
    left = ["bin/DrCrCard.png", "tests/report-pages/page-1.png", "main-window.png"]
    for rel in left + ["Testing/Temporary/LastTest.log", "pg-template/1234/PG_VERSION",
                       "tests/layout/test_layout[1]_tests.cmake"]:
        write(build, rel)
    os.remove(os.path.join(build, "bin/test_debts"))
    rc, out = run("check", build)
    expected = sorted(f"{os.path.join(build, rel)}: left in the build folder by the tests" for rel in left)
    if rc != 1:
        faults.append(f"check with leftovers: exit {rc}, not 1")
    if sorted(out) != expected:
        faults.append("check with leftovers said:\n  " + "\n  ".join(out) + "\nnot:\n  " + "\n  ".join(expected))
    for rel in left:
        os.remove(os.path.join(build, rel))
    rc, out = run("check", build)
    if rc != 0 or out:
        faults.append(f"check without leftovers: exit {rc}, said {out}")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
