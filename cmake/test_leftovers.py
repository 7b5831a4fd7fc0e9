#!/usr/bin/env python3
"""Fails when the tests leave files in the build folder that the build did not make.

A test writes only into its own temporary folder (a picture it keeps for a person goes there, see
tests/support/Screenshots.h); a file it drops into the build folder, beside the programs or in the
folder CTest runs it in, stays there for every later run to trip on. `snapshot` lists the build
folder's files once the build is done, before the tests; `check`, after them, names every file
that was not listed, whatever test or order left it (the suite runs in parallel and shuffled).

What CTest itself keeps there is not the tests' (its logs and timings under Testing/, the cases it
finds in a program before it runs them); nor is the test server's template, which the first test
program that starts a server makes and every later one copies, a cache of the build folder.

Usage: test_leftovers.py snapshot BUILD_DIR | test_leftovers.py check BUILD_DIR
       (check: exit 1 and one line per file left)
"""
import os
import sys

LISTING = ".vx-build-files"
NOT_THE_TESTS = ("Testing/", "pg-template/")


def discovered_cases(path):
    """The file in which CTest keeps the cases it found in a program (gtest_discover_tests)."""
    return path.endswith("_tests.cmake")


def files_of(build):
    found = set()
    for folder, dirs, files in os.walk(build):
        rel = os.path.relpath(folder, build)
        for name in files:
            path = name if rel == "." else os.path.join(rel, name)
            if path != LISTING:
                found.add(path)
    return found


def main(argv):
    if len(argv) != 3 or argv[1] not in ("snapshot", "check"):
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    build = argv[2]
    listing = os.path.join(build, LISTING)
    if argv[1] == "snapshot":
        with open(listing, "w", encoding="utf-8") as out:
            out.writelines(p + "\n" for p in sorted(files_of(build)))
        return 0
    with open(listing, encoding="utf-8") as made:
        before = set(line.rstrip("\n") for line in made)
    left = sorted(p for p in files_of(build) - before
                  if not p.startswith(NOT_THE_TESTS) and not discovered_cases(p))
    for path in left:
        print(f"{os.path.join(build, path)}: left in the build folder by the tests")
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
