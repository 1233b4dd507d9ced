#!/usr/bin/env python3
"""List every function defined in src/ that nothing in src/ calls.

A function counts as called when its name appears anywhere in src/ other than in its
own declarations and definitions, and outside its own body: a direct call, a pointer
taken for a table (a menu's function, a hook, a mod binding), or its name as a word of a
string (a table of names looked up by text). Names are matched as words, so overloads
and same-named members count together: the list errs towards missing a function rather
than naming a called one.

A function whose definition has a comment directly above it whose line starts with
`// uncalled:` (its reason may wrap onto the next comment lines) is kept on purpose and
left out of the list.

Usage: scripts/unwired.py [--root TREE] [--folder src/level ...] [--all]
Prints one line per function, "path:line: name", and exits 1 when any is listed.
"""

import argparse
import os
import re
import sys

KEYWORDS = set(
    """alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t
    class co_await co_return co_yield concept const consteval constexpr constinit
    const_cast continue decltype default delete do double dynamic_cast else enum explicit
    export extern false float for friend goto if inline int long mutable namespace new
    noexcept not nullptr operator or private protected public register reinterpret_cast
    requires return short signed sizeof static static_assert static_cast struct switch
    template this thread_local throw true try typedef typeid typename union unsigned using
    virtual void volatile wchar_t while override final defined""".split()
)

# Called by the language or the runtime, never by name in our code.
IMPLICIT = {"main", "operator"}

TOKEN = re.compile(
    r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<string>"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')
  | (?P<pre>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<num>\d[\w.']*)
  | (?P<scope>::|->)
  | (?P<punct>[{}()\[\];=<>,:~*&])
  | (?P<space>\s+)
  | (?P<other>.)
    """,
    re.S | re.M | re.X,
)
WORD = re.compile(r"[A-Za-z_]\w*")


def tokens(text):
    """Yields (kind, value, line) for the code; comments and whitespace are dropped, a
    string yields its words as 'use' tokens, a #define line yields its words likewise."""
    line = 1
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        value = m.group(kind) if kind != "raw" else m.group(0)
        if kind in ("string", "raw"):
            for w in WORD.findall(value):
                yield "word", w, line
            yield "string", "", line
        elif kind == "pre":
            if re.match(r"\s*#\s*define\b", value):
                for w in WORD.findall(value)[2:]:
                    yield "word", w, line
        elif kind in ("ident", "scope", "punct", "num", "other"):
            yield kind, value, line
        line += value.count("\n")


class Scope:
    __slots__ = ("decl", "owner")

    def __init__(self, decl, owner=None):
        self.decl = decl  # namespace or class body: statements there declare things
        self.owner = owner  # the function whose body this is, if any


def scan(path, text, defs, uses):
    lines = text.split("\n")
    stack = [Scope(True)]
    stmt = []  # tokens of the current statement at a declaring scope
    paren = 0
    owners = []

    def enclosing():
        return {s.owner for s in stack if s.owner}

    def declared_name(st):
        """The name a declaring statement declares as a function, with its line, or None."""
        depth = 0
        for i, (kind, value, ln) in enumerate(st):
            if kind == "punct" and value == "(":
                if depth == 0 and i > 0:
                    pk, pv, pl = st[i - 1]
                    if pk == "ident" and pv not in KEYWORDS:
                        before = st[i - 2] if i > 1 else None
                        if before and before[1] == "~":
                            return None
                        if before and before[1] == "::" and i > 2 and st[i - 3][1] == pv:
                            return None  # a constructor
                        return pv, pl, i - 1
                depth += 1
            elif kind == "punct" and value == ")":
                depth -= 1
            elif kind == "punct" and value == "=" and depth == 0:
                return None  # a variable with an initializer
        return None

    def flush(ends_with_body):
        """Records a finished declaring statement: its declared name is no use; all its
        other words are uses (initializers, default arguments, member initializers)."""
        found = declared_name(stmt)
        skip = -1
        if found:
            name, ln, skip = found
            if ends_with_body:
                first = stmt[0][2]
                defs.append((name, path, ln, marked(first)))
        here = enclosing()
        for i, (kind, value, ln) in enumerate(stmt):
            if i != skip and kind in ("ident", "word") and value not in here:
                uses.add(value)
        return found[0] if (found and ends_with_body) else None

    def marked(first_line):
        # the comment block directly above; a long reason wraps onto more comment lines
        i = first_line - 2
        while i >= 0 and lines[i].lstrip().startswith("//"):
            if lines[i].lstrip().startswith("// uncalled:"):
                return True
            i -= 1
        return False

    for kind, value, ln in tokens(text):
        top = stack[-1]
        if not top.decl:
            if kind in ("ident", "word"):
                if value not in owners_set[0]:
                    uses.add(value)
            elif value == "{":
                stack.append(Scope(False))
            elif value == "}":
                stack.pop()
                if len(stack) and stack[-1].decl:
                    owners_set[0] = enclosing()
            continue
        # a declaring scope
        if value == "(" and kind == "punct":
            paren += 1
        elif value == ")" and kind == "punct":
            paren -= 1
        if paren > 0 or value not in ("{", "}", ";"):
            if kind != "string":
                stmt.append((kind, value, ln))
            continue
        if value == ";":
            flush(False)
            stmt = []
        elif value == "}":
            flush(False)
            stmt = []
            if len(stack) > 1:
                stack.pop()
        else:  # "{"
            words = [v for k, v, _ in stmt if k == "ident"]
            has_eq = any(k == "punct" and v == "=" for k, v, _ in stmt)
            is_type = any(w in ("namespace", "class", "struct", "union") for w in words)
            has_call = any(k == "punct" and v == "(" for k, v, _ in stmt)
            if (is_type and not has_eq and not has_call) or (
                words[:1] == ["extern"] and len(words) == 1
            ):
                for k, v, _ in stmt:
                    if k == "word":
                        uses.add(v)
                stack.append(Scope(True))
            elif words and words[-1] == "enum" or "enum" in words and not has_call:
                flush(False)
                stack.append(Scope(False))
            else:
                owner = flush(True)
                stack.append(Scope(False, owner))
            owners_set[0] = enclosing()
            stmt = []


owners_set = [set()]


def source_files(root, folders):
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith((".cpp", ".hpp", ".h", ".cc")):
                    yield os.path.join(dirpath, name)


def type_names(text):
    return set(re.findall(r"\b(?:class|struct|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)", text))


def unwired(root, only=None):
    """Returns [(path relative to root, line, name)] of every unwired function, and
    whether any defined function was found at all."""
    defs, uses, types = [], set(), set()
    for path in source_files(root, ["src"]):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        types |= type_names(text)
        owners_set[0] = set()
        scan(os.path.relpath(path, root), text, defs, uses)
    result = []
    for name, path, line, keep in defs:
        if keep or name in uses or name in types or name in IMPLICIT:
            continue
        if only and not any(path.startswith(o.rstrip("/") + "/") for o in only):
            continue
        result.append((path, line, name))
    # one line per name: overloads and a header's inline copy are the same wiring question
    seen, unique = set(), []
    for path, line, name in sorted(result):
        if name not in seen:
            seen.add(name)
            unique.append((path, line, name))
    return unique, bool(defs)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                    help="the tree whose src/ is read (default: this script's tree)")
    ap.add_argument("--folder", action="append",
                    help="list only functions defined under this folder (e.g. src/level); "
                    "may be given more than once")
    ap.add_argument("--count", action="store_true", help="print only the count per folder")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    if not os.path.isdir(os.path.join(root, "src")):
        print(f"unwired: no src/ in {root}", file=sys.stderr)
        return 2
    found, any_defs = unwired(root, args.folder)
    if not any_defs:
        print(f"unwired: no function definitions found in {root}/src", file=sys.stderr)
        return 2
    if args.count:
        per = {}
        for path, _, _ in found:
            folder = os.path.dirname(path)
            per[folder] = per.get(folder, 0) + 1
        for folder in sorted(per):
            print(f"{folder}: {per[folder]}")
        print(f"total: {len(found)}")
    else:
        for path, line, name in found:
            print(f"{path}:{line}: {name}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
