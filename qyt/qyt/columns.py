"""Values of a definition are handed over by name beyond the fourth.

A family's table names its columns when its rows are wider than four values
(`rows(make, ("cls", "name", ...), table)`), and a call in a definition file
names every argument after the fourth (`atomic(cls, name, props, operands,
result_constraint=..., ...)`): a long list of bare values says nothing of
which is which. `check_module` refuses a call that passes more than four
values by position to the callee's named parameters; the values that a
callee takes as one list (`*params`: the C++ parameter declarations of a
`Builder`, the value names of `shared`, the tests of a shape rule) name
themselves and do not count.
"""

import ast
import functools
import inspect

from .errors import QytError

# The widest row, and the most values by position of a call, that may go
# without naming them.
UNNAMED_COLUMNS = 4


def _callee(node):
    """The callee of a call as written (`atomic`, `GL.op`), and its dotted
    name as a list (None for a callee that is no dotted name)."""
    written, parts = ast.unparse(node), []
    while isinstance(node, ast.Attribute):
        parts.append(node.attr)
        node = node.value
    if not isinstance(node, ast.Name):
        return written, None
    parts.append(node.id)
    return written, tuple(reversed(parts))


def _resolve(parts, namespace):
    """What the dotted name `parts` is in `namespace`; None when that is not
    known there (a local, an attribute of `self`)."""
    if parts is None:
        return None
    found = namespace.get(parts[0])
    for part in parts[1:]:
        found = getattr(found, part, None)
    return found


def _named_by_position(callee, count):
    """How many of `count` positional values go to named parameters of
    `callee` (all of them when its signature is not known)."""
    try:
        parameters = inspect.signature(callee).parameters.values()
    except (TypeError, ValueError):
        return count
    if not any(p.kind is inspect.Parameter.VAR_POSITIONAL for p in parameters):
        return count
    named = [p for p in parameters if p.kind in (inspect.Parameter.POSITIONAL_ONLY,
                                                  inspect.Parameter.POSITIONAL_OR_KEYWORD)]
    return min(count, len(named))


def check_module(path, namespace):
    """Raises a QytError naming the first call of the file at `path` (in
    line order) that passes more than four values by position; `namespace`
    is what running the file defined, which tells what each callee is."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    for line, callee, parts, count in _long_calls(path, source):
        found = _resolve(parts, namespace)
        if found is None or _named_by_position(found, count) > UNNAMED_COLUMNS:
            raise QytError(f"{path}:{line}: {callee}(...) is given {count} values by position; name those after "
                           f"the fourth, {callee}(a, b, c, d, name=value, ...)")


@functools.lru_cache(maxsize=None)
def _long_calls(path, source):
    """(line, callee as written, its dotted name, count) of every call of `source` with more
    than four positional values, in line order."""
    try:
        tree = ast.parse(source, path)
    except SyntaxError:
        return ()  # running the file reports it
    calls = []
    for node in ast.walk(tree):
        if isinstance(node, ast.Call):
            count = sum(not isinstance(a, ast.Starred) for a in node.args)
            if count > UNNAMED_COLUMNS:
                calls.append((node.lineno, node.col_offset) + _callee(node.func) + (count,))
    return tuple((line, callee, parts, count) for line, _, callee, parts, count in sorted(calls))
