"""What the models of written XML files (tax files, payment files) share: a file read as a tree of (name, text or children), the
expected tree compared with it path by path, the refusal a model can predict instead of a
file, and the values the tax files write alike (dates, a partner's registration number). A model gives run() its expected(case); each case on standard input is {"seed", ...,
"outcome"} with "outcome" {"file": path} or {"error": code, "message": text}. Prints one line
per disagreement, "seed N: ...", then "checks N".
"""
import json
import sys
import xml.etree.ElementTree as ET

# An element with xsi:nil="true".
NIL = object()
XSI_NIL = "{http://www.w3.org/2001/XMLSchema-instance}nil"


class Refused(Exception):
    """A refused run: its error number (None: whatever it has) and a text its message names
    (the document, or the code)."""

    def __init__(self, code, named):
        super().__init__(code)
        self.code = code
        self.named = named


def date_text(d):
    return "%04d-%02d-%02d" % (d // 10000, d // 100 % 100, d % 100)


def registration(card, vat_as_lt=False):
    """A partner's registration number: the digits of its code when its VAT number is a
    Lithuanian one, its whole code without a VAT number, nothing when it has a VAT number but
    no code. vat_as_lt: the own company, whose number is taken as Lithuanian."""
    v = (card["vat"].strip() if card else "") or "ND"
    if vat_as_lt:
        v = "LT" + v[2:]
    r = card["register"][:35] if card else ""
    if v.startswith("LT"):
        r = "".join(ch for ch in r if ch.isdigit())
    r = r or "ND"
    if v == "ND":
        return r
    return "" if r == "ND" else r[:11]


def flatten(nodes, prefix=""):
    out = []
    counts = {}
    for name, value in nodes:
        counts[name] = counts.get(name, 0) + 1
        path = "%s/%s[%d]" % (prefix, name, counts[name])
        if isinstance(value, list):
            out.append((path, None))
            out.extend(flatten(value, path))
        else:
            out.append((path, "xsi:nil" if value is NIL else value))
    return out


def read_file(path, containers):
    """The file's tree; an element named in containers is a list even when empty."""
    def walk(e):
        kids = list(e)
        if kids or e.tag.split("}")[-1] in containers:
            return [(k.tag.split("}")[-1], walk(k)) for k in kids]
        if e.get(XSI_NIL) == "true":
            return NIL
        return e.text or ""

    return walk(ET.parse(path).getroot())


class Checks:
    def __init__(self):
        self.count = 0
        self.failures = []

    def check(self, seed, ok, text):
        self.count += 1
        if not ok:
            self.failures.append("seed %d: %s" % (seed, text))

    def compare(self, case, expected, containers):
        seed = case["seed"]
        outcome = case["outcome"]
        shown = json.dumps(outcome, ensure_ascii=False)
        try:
            want = expected(case)
        except Refused as r:
            self.check(seed, "error" in outcome and r.code in (None, outcome["error"]) and r.named in outcome["message"],
                       "expected refusal %s naming %s, got %s" % (r.code, r.named, shown))
            return
        if "error" in outcome:
            self.check(seed, False, "expected a file, got %s" % shown)
            return
        got = flatten(read_file(outcome["file"], containers))
        want = flatten(want)
        got_map = dict(got)
        for path, value in want:
            # A callable value is a rule the text must keep.
            self.check(seed, path in got_map and (value(got_map[path]) if callable(value) else got_map[path] == value),
                       "%s: expected %r, got %r" % (path, value, got_map.get(path, "(missing)")))
        want_paths = {p for p, _ in want}
        extra = [p for p, _ in got if p not in want_paths]
        self.check(seed, not extra, "unexpected elements %s" % extra[:5])
        self.check(seed, [p for p, _ in got if p in want_paths] == [p for p, _ in want], "element order differs")


def run(expected, containers=(), also=None):
    """also(case, check): further checks of a case the model can make once expected(case) ran
    (check(ok, text) counts one)."""
    checks = Checks()
    for case in json.load(sys.stdin):
        checks.compare(case, expected, set(containers))
        if also is not None and "file" in case["outcome"]:
            also(case, lambda ok, text, seed=case["seed"]: checks.check(seed, ok, text))
    for f in checks.failures:
        print(f)
    print("checks %d" % checks.count)
