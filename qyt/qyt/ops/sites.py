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
