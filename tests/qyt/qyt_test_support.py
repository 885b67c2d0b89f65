"""Shared helpers of qyt's Python tests: the qyt package on the path, a small
dialect, and the generated text of single operations."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
QYT_ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "qyt"))
if QYT_ROOT not in sys.path:
    sys.path.insert(0, QYT_ROOT)

from qyt.ops import *  # noqa: E402,F401,F403
from qyt.ops import emit_ops  # noqa: E402
from qyt.ops.cpp import Writer  # noqa: E402

I32 = signless_integer(32).numbered(1)
ANY = any_type().numbered(2)
VARIADIC_ANY = variadic_of(any_type(), 3)
BOOL = bool_type().numbered(4)
VECTOR = vector_of(integer(32), [2, 4]).numbered(5)
FLAT = flat_symbol_ref_attr().numbered(1)
STRING = string_attr().numbered(2)
I32_ARRAY = i32_array_attr().numbered(3)
I32_ATTR = signless_integer_attr(32).numbered(4)
MODE = enum_attr("valid Mode", "::vexo::t::ModeAttr", "::vexo::t::Mode",
                 availability=("capabilities", "min_version")).numbered(5)
FLAGS = enum_attr("valid Flags", "::vexo::t::FlagsAttr", "::vexo::t::Flags", bit_enum=True,
                  availability=("capabilities", "extensions", "min_version")).numbered(6)

DIALECT = Dialect("t", "vexo::t", "TOps", version_enum="::vexo::spirv::Version",
                  capability_enum="::vexo::spirv::Capability", extension_enum="::vexo::spirv::Extension",
                  availability_namespace="::vexo::spirv", default_min_version="V_1_0",
                  default_max_version="V_1_6")


def make_op(**kwargs):
    kwargs.setdefault("cls", "TestOp")
    kwargs.setdefault("name", "t.test")
    cls = kwargs.pop("cls")
    name = kwargs.pop("name")
    if "format" not in kwargs and "parse" not in kwargs and "parse" not in kwargs.get("hand", ()):
        kwargs["format"] = "attr-dict"
    op = Op(cls, name, **kwargs)
    Subsystem("TOps", DIALECT).add(op)
    return op


def source_of(op):
    """The generated source text of one operation's members."""
    w = Writer()
    emit_ops.OpEmitter(op, DIALECT).define(w)
    return w.text()


def header_of(op):
    w = Writer()
    emit_ops.OpEmitter(op, DIALECT).declare(w)
    return w.text()


def function_body(text, signature_start):
    """The text of the function whose definition starts with `signature_start`."""
    start = text.index(signature_start)
    depth = 0
    for i in range(text.index("{", start), len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start:i + 1]
    raise AssertionError("unbalanced braces")


def positions(text, *snippets):
    """The position of each snippet in `text` (each must occur)."""
    out = []
    for snippet in snippets:
        index = text.find(snippet)
        if index < 0:
            raise AssertionError(f"{snippet!r} not found in:\n{text}")
        out.append(index)
    return out
