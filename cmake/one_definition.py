#!/usr/bin/env python3
"""Fails when two static libraries define one thing: the same strong symbol, or members of one
class (a class being a name with a constructor, destructor, vtable or type info).

A program linking both libraries keeps one object of each symbol and drops the other without a
word, so two classes of one name end up sharing a vtable or a constructor. Inline and template
code is weak and legitimately lives in every library that uses it, so only strong text and data
symbols count.

Usage: one_definition.py LIBRARY...   (exit 1 and one line per clash when any is found)
"""
import os
import subprocess
import sys

STRONG = set("TDRB")  # text, data, read-only data, zero-filled data


def demangled_symbols(library):
    """(kind letter, demangled name) of every symbol defined in the library."""
    out = subprocess.run(["nm", "--defined-only", "-C", library], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and len(parts[1]) == 1:
            yield parts[1], parts[2]


def split_member(name):
    """(qualifier, last name) of a function's demangled name, or None for what has no class."""
    if "{lambda" in name or "(anonymous namespace)" in name or "{unnamed" in name:
        return None
    at = name.find("::operator")
    if at < 0:
        depth = 0
        end = len(name)
        for i, c in enumerate(name):
            if c == "<":
                depth += 1
            elif c == ">":
                depth -= 1
            elif c == "(" and depth == 0:
                end = i
                break
        head = name[:end]
        depth = 0
        at = -1
        for i in range(len(head) - 1, 0, -1):
            c = head[i]
            if c == ">":
                depth += 1
            elif c == "<":
                depth -= 1
            elif c == ":" and head[i - 1] == ":" and depth == 0:
                at = i - 1
                break
        if at < 0:
            return None
        return head[:at], head[at + 2:]
    return name[:at], name[at + 2:]


def main(libraries):
    strong_in = {}   # strong symbol -> libraries
    members_in = {}  # qualifier -> libraries holding a strong member
    classes = set()
    for lib in libraries:
        label = os.path.basename(lib)
        for kind, name in demangled_symbols(lib):
            for prefix in ("vtable for ", "typeinfo for "):
                if name.startswith(prefix):
                    classes.add(name[len(prefix):])
            member = split_member(name)
            if member:
                qualifier, last = member
                if last == qualifier.rsplit("::", 1)[-1] or last == "~" + qualifier.rsplit("::", 1)[-1]:
                    classes.add(qualifier)
            if kind in STRONG:
                strong_in.setdefault(name, set()).add(label)
                if member:
                    members_in.setdefault(member[0], set()).add(label)
    clashes = []
    for name, libs in strong_in.items():
        if len(libs) > 1:
            clashes.append(f"{name} is defined in {', '.join(sorted(libs))}")
    for qualifier, libs in members_in.items():
        if qualifier in classes and len(libs) > 1:
            clashes.append(f"class {qualifier} has members defined in {', '.join(sorted(libs))}")
    for line in sorted(clashes):
        print(f"one definition: {line}", file=sys.stderr)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
