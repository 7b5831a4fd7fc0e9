#!/usr/bin/env python3
"""Fails when a unit writes a file other than through vx::WholeFile, or makes a folder other than
through vx::makeFolders.

A file the user or another program reads must appear whole or not at all, so every writer goes
through src/platform/files (WholeFile, writeWholeFile, copyWholeFile); the record manager keeps its
own stores. What the program makes is its owner's and their group's only, whatever the umask: the
files through WholeFile, the folders through makeFolders (platform/files/OwnerOnly.h).
A writer is a file opened for writing (QFile or a file descriptor), a stream or C file opened
for writing, or a Qt writer given a file name instead of a device. A buffer in memory is no file:
a QBuffer opened for writing passes. The few units that must write in place list the reason
below, and only the construct named there passes in them.

Usage: file_writers.py SOURCE_ROOT   (exit 1 and one line per writer found)
"""
import os
import re
import sys

# Folders whose units are the writers' own layer.
OWN_LAYERS = ("platform/files/", "platform/btrieve/")

# unit (relative to SOURCE_ROOT) -> (pattern of the one construct allowed, why)
IN_PLACE = {
    "ledger/DBF2TGL.cpp": (r"file_\.open\(QIODevice::ReadWrite\)",
                           "the ledger exchange file takes each row's result in its own column, in place"),
    "data/FaultLog.cpp": (r"log\.open\(QIODevice::Append",
                          "the fault log grows by whole lines; a line lost to a failure loses no data"),
    "data/FaultLog.cpp": (r"log\.open\(QIODevice::Append",
                          "the fault log grows a line at a time, each line written whole"),
    "platform/workbook/Workbook.cpp": (r"workbook_new\(scratchName",
                                       "the spreadsheet library writes a private scratch file, committed through WholeFile"),
}

OPEN_FOR_WRITING = re.compile(
    r"(?P<obj>[A-Za-z_][\w.>-]*?)(?:\.|->)open\(\s*(?:[^;]*?)QIODevice::(?:WriteOnly|ReadWrite|Append|Truncate)")
OTHER_WRITERS = [
    re.compile(r"std::(?:w?ofstream|w?fstream)\b"),
    re.compile(r"\bfopen\s*\([^;]*\"[wa]"),
    re.compile(r"\b(?:::)?open\s*\([^;]*O_(?:WRONLY|RDWR|CREAT|TRUNC)"),
    re.compile(r"\bcreat\s*\("),
    re.compile(r"\bQPdfWriter\s+\w+\s*\(\s*(?!&)"),
    re.compile(r"\bQTextDocumentWriter\s+\w+\s*\(\s*(?!&)"),
    re.compile(r"\bQSaveFile\b"),
    re.compile(r"\bworkbook_new\s*\("),
    re.compile(r"\bsetOutputFileName\s*\("),
    re.compile(r"QFile::copy\s*\("),
    re.compile(r"\b(?:std::filesystem|fs)::copy(?:_file)?\s*\("),
]
FOLDER_MAKERS = [
    re.compile(r"(?:\.|->)mkpath\s*\("),
    re.compile(r"(?:\.|->|::|\b)mkdir\s*\("),
    re.compile(r"\bcreate_director(?:y|ies)\s*\("),
]
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def buffers_of(text):
    """Names declared as QBuffer in the unit (members and locals alike)."""
    return set(re.findall(r"\bQBuffer\s+(\w+)", text))


def writers(path, rel, text):
    text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    allowed = IN_PLACE.get(rel)
    buffers = buffers_of(text)
    found = []
    for m in OPEN_FOR_WRITING.finditer(text):
        obj = re.split(r"\.|->", m.group("obj"))[-1]
        if obj in buffers:
            continue
        found.append((m.start(), m.group(0)))
    for pattern in OTHER_WRITERS:
        for m in pattern.finditer(text):
            found.append((m.start(), m.group(0)))
    folders = []
    for pattern in FOLDER_MAKERS:
        for m in pattern.finditer(text):
            folders.append((m.start(), m.group(0)))
    for at, what in sorted(found):
        if allowed and re.search(allowed[0], text[at:at + 200]):
            continue
        line = text.count("\n", 0, at) + 1
        yield "%s:%d: writes a file without WholeFile: %s" % (path, line, what.strip().split("\n")[0])
    for at, what in sorted(folders):
        line = text.count("\n", 0, at) + 1
        yield "%s:%d: makes a folder without makeFolders: %s" % (path, line, what.strip())


def main():
    root = os.path.abspath(sys.argv[1])
    faults = []
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            if rel.startswith(OWN_LAYERS):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                faults.extend(writers(path, rel, f.read()))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
