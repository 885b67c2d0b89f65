"""Where a definition stands: the file and line that made it.

Messages about two definitions that clash name both places. A site is the
innermost module-level statement outside qyt itself that is running when the
definition is made: the line that calls `type_checker(...)` or
`define(...)`, even when a helper function of the definition files does the
work.
"""

import ast
import functools
import os
import sys
import sysconfig

_QYT_PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Module-level code of the standard library (a test runner, runpy) is never
# a definition site.
_STDLIB = os.path.abspath(sysconfig.get_paths()["stdlib"])


class Site:
    def __init__(self, path, line):
        self.path = path
        self.line = line

    def __str__(self):
        return f"{self.path}:{self.line}"


def definition_site():
    frame = sys._getframe(1)
    while frame is not None:
        path = os.path.abspath(frame.f_code.co_filename)
        if frame.f_code.co_name == "<module>" and not path.startswith((_QYT_PACKAGE + os.sep, _STDLIB + os.sep)):
            return Site(frame.f_code.co_filename, frame.f_lineno)
        frame = frame.f_back
    return None


def snippet_site(text):
    """Where a definition wrote the C++ text `text` that qyt copies into
    generated code: the line of the file on which that text begins.

    The text is looked for among the string literals of the statements
    running outside qyt, innermost first, so that text handed through a
    helper of the definition files is found where it is written; then
    anywhere in the innermost definition file (a constant defined earlier).
    Text that no literal holds (an f-string, text put together by a helper)
    stands at the innermost definition line that is running. None when no
    definition file is running (a test that builds the model itself)."""
    frames = []
    frame = sys._getframe(1)
    while frame is not None:
        path = os.path.abspath(frame.f_code.co_filename)
        if not path.startswith((_QYT_PACKAGE + os.sep, _STDLIB + os.sep)) and os.path.isfile(path):
            frames.append((frame.f_code.co_filename, frame.f_lineno))
        frame = frame.f_back
    if not frames:
        return None
    for path, line in frames:
        statement = _statement_at(path, line)
        if statement is not None:
            within = [start for at, start in _literal_starts(path, text) if statement[0] <= at <= statement[1]]
            if within:
                return Site(path, within[0])
    path, line = frames[0]
    starts = _literal_starts(path, text)
    before = [start for at, start in starts if at <= line]
    if before:
        return Site(path, before[-1])
    if starts:
        return Site(path, starts[0][1])
    return Site(path, line)


def _statement_at(path, line):
    """The first and last line of the innermost statement of `path` that holds `line`."""
    best = None
    for first, last in _parsed(path)[1]:
        if first <= line <= last and (best is None or last - first < best[1] - best[0]):
            best = (first, last)
    return best


def _literal_starts(path, text):
    """(line of the literal, line on which its text begins) for each literal `text` of `path`."""
    return _parsed(path)[0].get(text, [])


def _parsed(path):
    try:
        stamp = os.stat(path).st_mtime_ns
    except OSError:
        return {}, []
    return _literals_and_statements(os.path.abspath(path), stamp)


@functools.lru_cache(maxsize=None)
def _literals_and_statements(path, stamp):
    try:
        with open(path, encoding="utf-8") as f:
            source = f.read()
        tree = ast.parse(source, path)
    except (OSError, SyntaxError):
        return {}, []
    lines = source.splitlines()
    literals, statements = {}, []
    for node in ast.walk(tree):
        if isinstance(node, ast.stmt):
            statements.append((node.lineno, node.end_lineno))
        elif isinstance(node, ast.Constant) and isinstance(node.value, str):
            # A triple-quoted literal that opens with a backslash at the end
            # of its line begins its text on the next line.
            opening = lines[node.lineno - 1][node.col_offset:].lstrip("rRuU")
            start = node.lineno + 1 if opening in ('"""\\', "'''\\") else node.lineno
            literals.setdefault(node.value, []).append((node.lineno, start))
    return {text: sorted(found) for text, found in literals.items()}, statements


def literal_lines(path, text):
    """The lines of `path` that hold the string literal `text`, in order."""
    try:
        stamp = os.stat(path).st_mtime_ns
    except OSError:
        return []
    return _string_literals(os.path.abspath(path), stamp).get(text, [])


@functools.lru_cache(maxsize=None)
def _string_literals(path, stamp):
    """Every string literal of the file at `path` (as of `stamp`, its
    modification time) with the lines that hold it."""
    try:
        with open(path, encoding="utf-8") as f:
            tree = ast.parse(f.read(), path)
    except (OSError, SyntaxError):
        return {}
    found = {}
    for node in ast.walk(tree):
        if isinstance(node, ast.Constant) and isinstance(node.value, str):
            found.setdefault(node.value, []).append(node.lineno)
    return {text: sorted(lines) for text, lines in found.items()}
