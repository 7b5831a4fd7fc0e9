#!/usr/bin/env python3
"""Fails when two units that one target compiles in unity batches define one file-local name.

A unity batch is one translation unit, so a name each .cpp keeps to itself (an anonymous
namespace's or a static one, a constant, a type or an alias defined in the .cpp, a macro left
defined at its end) meets the other units' names of the batch. Which units share a batch
changes whenever a unit is added, so two units of one target may never define one such name,
whichever batches they fall in today. Units that compile alone (SKIP_UNITY_BUILD_INCLUSION) are
not listed.

The reading is lexical: comments, strings and preprocessor lines are set aside, then the
declarations at namespace scope are read for the name each defines. A name counts with the
named namespaces around it (anonymous ones add nothing), so prodfind::kColumns and vx::kColumns
are apart. Functions count by name, not signature: an overload in another unit still changes
what a call of the batch finds.

Usage: unity_names.py MANIFEST...   (each manifest: the target's name, then one unit a line;
exit 1 and one line per clash when any is found)
"""
import re
import sys


TYPE_KEYS = {"struct", "class", "union", "enum"}


# Each alternative starts with one of a few characters, which the look-ahead tries first.
LEXICAL = re.compile(r"""(?=[\#/"'uULR])(?:
    (?P<pre>(?<![^\n \t])\#(?:\\\n|[^\n])*)
  | (?P<line>//[^\n]*)
  | (?P<block>/\*.*?(?:\*/|\Z))
  | (?P<raw>\b(?:u8|u|U|L)?R"(?P<delim>[^(\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<str>"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?<![\w'])'(?:\\.|[^'\\\n])+')
)""", re.VERBOSE | re.DOTALL)
DIRECTIVE = re.compile(r"#\s*(define|undef)\s+([A-Za-z_]\w*)")


def strip_source(text):
    """The text with comments, string and character literals blanked and preprocessor lines
    removed, its line breaks kept; also the macros it leaves defined, with their lines."""
    macros = {}

    def blank(m):
        kind = m.lastgroup if m.lastgroup != "delim" else "raw"
        chunk = m.group(0)
        breaks = "\n" * chunk.count("\n")
        if kind == "pre":
            d = DIRECTIVE.match(chunk.lstrip())
            if d:
                if d.group(1) == "define":
                    macros[d.group(2)] = text.count("\n", 0, m.start()) + 1
                else:
                    macros.pop(d.group(2), None)
            return breaks
        if kind in ("str", "raw"):
            return ' "" ' + breaks
        if kind == "chr":
            return " 0 "
        return " " + breaks

    return LEXICAL.sub(blank, text), macros


TOKEN = re.compile(r"[A-Za-z_]\w*|\.?\d(?:[\w.']|[eEpP][+-])*|::|->|\.\.\.|\"\"|[^\s]")


def tokens(text):
    """(kind, value, line) of each token: kind "id", "str" or "op"."""
    result = []
    for line, chunk in enumerate(text.split("\n"), 1):
        for value in TOKEN.findall(chunk):
            c = value[0]
            result.append(("id" if (c.isalpha() or c == "_") else "str" if c == '"' else "op", value, line))
    return result


CLOSING = {"(": ")", "[": "]", "{": "}"}


def skip_group(toks, i):
    """The index past the bracket group opened at toks[i]."""
    depth = 0
    while i < len(toks):
        v = toks[i][1]
        if v in CLOSING:
            depth += 1
        elif v in (")", "]", "}"):
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def skip_angles(toks, i):
    """The index past the template argument list opened at toks[i] ('<')."""
    depth = 0
    while i < len(toks):
        v = toks[i][1]
        if v == "<":
            depth += 1
        elif v == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif v in CLOSING:
            i = skip_group(toks, i)
            continue
        elif v in (";", "{", "}"):
            return i
        i += 1
    return i


class Reader:
    """The file-local definitions of one unit: (qualified name, line)."""

    def __init__(self, toks):
        self.toks = toks
        self.found = []

    def add(self, scope, name, line, alias=None):
        self.found.append(("::".join([s for s in scope if s] + [name]), line, alias))

    def read(self):
        self.scope_list(0, [], False)
        return self.found

    def scope_list(self, i, scope, local):
        """Reads the declarations of a namespace body from toks[i] up to its closing brace."""
        toks = self.toks
        while i < len(toks):
            v = toks[i][1]
            if v == "}":
                return i + 1
            if v == ";":
                i += 1
                continue
            if v == "namespace":
                j = i + 1
                names = []
                while j < len(toks) and toks[j][1] not in ("{", "=", ";"):
                    if toks[j][0] == "id" and toks[j][1] != "inline":
                        names.append(toks[j][1])
                    j += 1
                if j < len(toks) and toks[j][1] == "{":
                    if names:
                        i = self.scope_list(j + 1, scope + names, local)
                    else:
                        i = self.scope_list(j + 1, scope + [""], True)
                    continue
                while j < len(toks) and toks[j][1] != ";":  # a namespace alias
                    j += 1
                i = j + 1
                continue
            if v == "extern" and i + 1 < len(toks) and toks[i + 1][0] == "str":
                if i + 2 < len(toks) and toks[i + 2][1] == "{":
                    i = self.scope_list(i + 3, scope, local)
                    continue
            i = self.declaration(i, scope, local)
        return i

    def declaration(self, i, scope, local):
        """Reads one declaration at namespace scope; the index past it."""
        toks = self.toks
        # A macro's call standing for a declaration (TEST(…), Q_DECLARE_METATYPE(…)) is passed over.
        if (toks[i][0] == "id" and re.fullmatch(r"[A-Z][A-Z0-9_]*", toks[i][1]) and i + 1 < len(toks)
                and toks[i + 1][1] == "("):
            j = skip_group(toks, i + 1)
            if j < len(toks) and toks[j][1] == "{":
                return skip_group(toks, j)
            return j
        if toks[i][1] in ("static_assert", "friend", "using", "typedef"):
            j = i
            while j < len(toks) and toks[j][1] != ";":
                j += 1
            if toks[i][1] == "using" and i + 2 < len(toks) and toks[i + 1][0] == "id" and toks[i + 2][1] == "=":
                # An alias may stand again for the same type.
                self.add(scope, toks[i + 1][1], toks[i + 1][2], " ".join(t[1] for t in toks[i + 3:j]))
            j = i
            last = None
            while j < len(toks) and toks[j][1] != ";":
                if toks[j][0] == "id":
                    last = toks[j]
                j = skip_group(toks, j) if toks[j][1] in CLOSING and toks[i][1] != "typedef" else j + 1
            if toks[i][1] == "typedef" and last:
                self.add(scope, last[1], last[2], " ".join(t[1] for t in toks[i + 1:j] if t is not last))
            return j + 1
        flags = set()
        type_key = None
        type_name = None
        last_id = None
        qualified = False
        recorded = False     # the current declarator's name is taken
        in_init = False      # past the declarator's "=": its initialiser
        paren = None         # the name before the first parameter list, (name, line, qualified)
        names = []
        first = True
        while i < len(toks):
            kind, v, line = toks[i]
            if in_init:
                if v == ",":
                    in_init = False
                    recorded = False
                    last_id = None
                elif v == ";":
                    i += 1
                    break
                elif v in CLOSING:
                    i = skip_group(toks, i)
                    continue
                elif v == "}":
                    return i
                i += 1
                continue
            if v == "[" and i + 1 < len(toks) and toks[i + 1][1] == "[":
                i = skip_group(toks, i)
                continue
            if v == "template" and first:
                i += 1
                if i < len(toks) and toks[i][1] == "<":
                    i = skip_angles(toks, i)
                    flags.add("template")
                    continue
                while i < len(toks) and toks[i][1] != ";":  # an explicit instantiation
                    i += 1
                return i + 1
            first = False
            if v == ";":
                if last_id and not recorded and paren is None and type_key is None:
                    names.append((last_id, line, qualified))
                i += 1
                break
            if v == "}":
                return i  # an unbalanced closing brace ends the body it belongs to
            if kind == "id":
                if v in ("static", "const", "constexpr", "constinit", "extern", "inline"):
                    if paren is None:
                        flags.add(v)
                elif v in TYPE_KEYS and type_key is None and last_id is None:
                    type_key = v
                elif v in ("class", "struct") and type_key == "enum":
                    flags.add("scoped")
                elif v == "operator":
                    while i < len(toks) and toks[i][1] != "(":
                        i += 1
                    if i + 2 < len(toks) and toks[i + 1][1] == ")" and toks[i + 2][1] == "(":
                        i += 2
                    if paren is None:
                        paren = (None, line, True)
                    i = skip_group(toks, i)
                    continue
                elif v not in ("unsigned", "signed", "volatile", "mutable", "thread_local", "typename", "auto",
                               "noexcept", "override", "final"):
                    qualified = i > 0 and toks[i - 1][1] == "::"
                    # The type's name comes straight after its key (an enum's base type is none).
                    if (type_key in TYPE_KEYS and type_name is None and toks[i - 1][1] in TYPE_KEYS | {"::"}
                            and not (i + 1 < len(toks) and toks[i + 1][1] == "::")):
                        type_name = (v, line, qualified)
                    last_id = v
                i += 1
                continue
            if v == "<" and last_id is not None and paren is None:
                i = skip_angles(toks, i)
                continue
            if v == "(":
                if paren is None and type_key is None and last_id not in (None, "decltype", "alignas"):
                    if i + 1 < len(toks) and toks[i + 1][1] in ("*", "&"):
                        inner = [t for t in toks[i:skip_group(toks, i)] if t[0] == "id"]
                        if inner:
                            names.append((inner[-1][1], inner[-1][2], False))
                            recorded = True
                    else:
                        paren = (last_id, line, qualified)
                i = skip_group(toks, i)
                continue
            if v in ("=", ","):
                if paren is None and last_id and not recorded:
                    names.append((last_id, line, qualified))
                # An initialiser follows "=", the next declarator ",".
                recorded = in_init = v == "="
                if v == ",":
                    last_id = None
                i += 1
                continue
            if v == "[":
                if paren is None and last_id and not recorded:
                    names.append((last_id, line, qualified))
                    recorded = True
                i = skip_group(toks, i)
                continue
            if v == ":" and paren is not None:
                # A constructor's initialiser list: names with their bracketed arguments.
                i += 1
                while i < len(toks) and toks[i][1] != "{":
                    if toks[i][1] in ("(", "<"):
                        i = skip_group(toks, i) if toks[i][1] == "(" else skip_angles(toks, i)
                        continue
                    if (toks[i][0] == "id" or toks[i][1] == ">") and i + 1 < len(toks) and toks[i + 1][1] == "{":
                        i = skip_group(toks, i + 1)
                        continue
                    i += 1
                continue
            if v == "{":
                body_end = skip_group(toks, i)
                if type_key in TYPE_KEYS and paren is None:
                    if type_name and not type_name[2]:
                        self.add(scope, type_name[0], type_name[1])
                    if type_key == "enum" and "scoped" not in flags:
                        for name, eline in enumerators(toks, i + 1, body_end - 1):
                            self.add(scope, name, eline)
                    type_key = "defined"
                    last_id = None
                    i = body_end
                    continue
                if paren is not None:
                    # A function's body.
                    name, fline, q = paren
                    if name and not q and (local or "static" in flags):
                        self.add(scope, name, fline)
                    return body_end
                if last_id and not recorded:
                    names.append((last_id, line, qualified))
                    recorded = True
                i = body_end
                continue
            i += 1
        if "extern" in flags or type_key is not None:
            return i
        if paren is not None:
            # A declaration of a function, or a variable with its arguments in brackets: the
            # latter is taken when it is a constant or file-local.
            name, pline, q = paren
            if name and not q and ("const" in flags or "constexpr" in flags) and (local or "static" in flags):
                pass
            return i
        for name, line, q in names:
            if not q:
                # A variable a .cpp defines: a second one of its name clashes in a batch, and in
                # any build unless both are file-local.
                self.add(scope, name, line)
        return i


def enumerators(toks, i, end):
    expect = True
    while i < end:
        v = toks[i][1]
        if expect and toks[i][0] == "id":
            yield v, toks[i][2]
            expect = False
        elif v == ",":
            expect = True
        elif v in CLOSING:
            i = skip_group(toks, i)
            continue
        i += 1


def file_locals(path):
    """(name, line) of each file-local definition and each macro the unit leaves defined."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text, macros = strip_source(f.read())
    found = Reader(tokens(text)).read()
    found += [("#define " + name, line, None) for name, line in macros.items()]
    return found


def main(manifests):
    clashes = []
    for manifest in manifests:
        with open(manifest, encoding="utf-8") as f:
            lines = [l.strip() for l in f if l.strip()]
        target, units = lines[0], lines[1:]
        where = {}
        for unit in units:
            seen = set()
            for name, line, alias in file_locals(unit):
                if name in seen:
                    continue  # an overload or a redefinition within one unit is the compiler's to judge
                seen.add(name)
                where.setdefault(name, []).append((unit, line, alias))
        for name, places in sorted(where.items()):
            if len({alias for _, _, alias in places}) == 1 and places[0][2] is not None:
                continue  # one alias for one type, which a batch may hold twice
            if len(places) > 1:
                at = ", ".join(f"{unit}:{line}" for unit, line, _ in places)
                clashes.append(f"{target}: {name} is file-local in {at}")
    for line in clashes:
        print(f"unity names: {line}", file=sys.stderr)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
