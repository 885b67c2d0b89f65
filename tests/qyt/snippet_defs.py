"""A small definition file whose operations carry C++ text of every kind
that qyt copies into generated code (predicates, a type_from transform, an
inline inference, a dialect's inference rule, extra declarations), handed
over directly, through a helper of the file and through a constant; shared
by the test of the `#line` directives and the compile check.

`definitions(helper)` is the file's text; `helper` is the C++ function that
the first predicate calls, so that a caller can misspell it."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
QYT = os.path.normpath(os.path.join(HERE, "..", "..", "qyt", "qyt.py"))
DEFS_DIR = os.path.join(HERE, "defs")

TEMPLATE = '''\
from qyt.ops import *

from test_dialect import *

# The test dialect with an inference rule of its own.
dialect = Dialect("qytest", "vexo::qytest", "TestOps", inference_rules={"element_of": (
    "the element type of operand i's type",
    "::vexo::@RULE@($_self)")})

subsystem = Subsystem("SnippetOps", dialect, header_includes=HEADER_INCLUDES, source_includes=SOURCE_INCLUDES)
define = subsystem.add

NOT_EMPTY = "!getInputs().empty() && @HELPER@(op)"


def family(cls, name, decls):
    return Op(cls, name, args=[variadic_operand("inputs", AnyType)],
              predicates=[Predicate("the inputs are given", NOT_EMPTY),
                          Predicate(f"{cls} holds", "(@COMPOSED@" + " != nullptr)")],
              format="$inputs attr-dict `:` type($inputs)", extra_decls=decls)


define(family("FirstOp", "snip.first", """\\
  int firstHelper();
  @DECLARED@ secondHelper();
"""))
define(family("SecondOp", "snip.second",
              "  int thirdHelper();\\n"))
define(family("ThirdOp", "snip.third",
              "  int thirdHelper();\\n"))
define(Op("SnipElementOp", "snip.element",
          args=[operand("vector", IntegerVector), operand("element", AnyType)],
          relations=[type_from("element", "vector",
                               "::tarn::cast<::vexo::VectorType>($_self).@ELEMENT@()")],
          format="$vector `,` $element attr-dict `:` type($vector)"))
define(Op("InferredOp", "snip.inferred",
          results=[result("result", AnyType)],
          format="attr-dict",
          infer=InferRule(
              "inferredReturnTypes.assign(1, ::vexo::IntegerType::get(context, 1));\\n"
              "return ::tarn::@SUCCESS@();")))
define(Op("RuledOp", "snip.ruled",
          args=[operand("vector", IntegerVector)],
          results=[result("result", AnyType)],
          format="$vector attr-dict `:` type($vector) `->` type($result)",
          infer=infer_rule("element_of", 0)))
'''

# The correct spelling of each placeholder.
CORRECT = {"HELPER": "static_cast<bool>", "COMPOSED": "op", "DECLARED": "int",
           "ELEMENT": "getElementType", "SUCCESS": "success", "RULE": "getElementTypeOrSelf"}


def definitions(**spelling):
    text = TEMPLATE
    for name, correct in CORRECT.items():
        text = text.replace(f"@{name}@", spelling.get(name, correct))
    return text


def line_of(text, needle):
    """The 1-based line of `text` that holds `needle`."""
    for number, line in enumerate(text.splitlines(), start=1):
        if needle in line:
            return number
    raise AssertionError(f"{needle!r} is not in the text")


def generate(folder, text, relative=False):
    """Writes `text` as SnippetOps.py in `folder` and runs `qyt ops` on it;
    returns (defs path, header path, source path). With `relative`, as the
    build does: the outputs go to `folder`/build and the `#line` directives
    name files relative to `folder`."""
    defs = os.path.join(folder, "SnippetOps.py")
    with open(defs, "w", encoding="utf-8") as f:
        f.write(text)
    out = os.path.join(folder, "build") if relative else folder
    os.makedirs(out, exist_ok=True)
    header = os.path.join(out, "SnippetOps.h")
    source = os.path.join(out, "SnippetOps.cpp")
    subprocess.run([sys.executable, "-B", QYT, "ops", "--defs", defs, "-I", DEFS_DIR, "--out-header", header,
                    "--out-source", source, "--header-include", "SnippetOps.h"]
                   + (["--line-root", folder] if relative else []), check=True)
    return defs, header, source
