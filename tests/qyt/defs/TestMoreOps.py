# A second subsystem of the qyt test dialect: it shares a checker with the
# first, has operations without properties, a custom directive, an
# operation without generated default builders, and members delegated to
# shared functions.
from qyt.ops import *

from test_dialect import *

subsystem = Subsystem("TestMoreOps", dialect, header_includes=HEADER_INCLUDES, source_includes=SOURCE_INCLUDES)
define = subsystem.add

# No properties; the type of its operand is printed.
define(Op("YieldLikeOp", "qytest.yield",
          args=[operand("operand", AnyType)],
          traits=["IsTerminator"],
          format="attr-dict $operand `:` type($operand)"))

# No properties and a hand-written parser.
define(Op("BareOp", "qytest.bare", hand=["parse"]))

# Attributes read and written by hand-written helpers.
define(Op("PairOp", "qytest.pair",
          args=[attr("first", I32Attr), optional_attr("second", I32Attr)],
          format="custom<Pair>($first, $second) attr-dict"))

# Built only through the one builder it lists.
define(Op("JumpOp", "qytest.jump",
          args=[variadic_operand("dest_args", VariadicAny)],
          successors=[successor("dest")],
          traits=["IsTerminator"],
          format="$dest (`(` $dest_args^ `:` type($dest_args) `)`)? attr-dict",
          builders=[Builder(("Block *", "dest"), ("ValueRange", "destArgs", "{}"))],
          default_builders=False))

# A family whose check, syntax and one builder are shared C++ functions
# (written once in TestDialect.cpp) and whose result types come from named
# inference rules: no C++ per operation.
def binary(cls, name, rule):
    return Op(cls, name, args=[operand("lhs", IntegerOrVector), operand("rhs", IntegerOrVector)],
              results=[result("result", AnyType)],
              traits=PURE + ["InferTypeOpInterface"], infer=rule,
              verify=shared("verifySameOperandTypes", "lhs", "rhs"),
              parse=shared("parseBinaryArrow"), print=shared("printBinaryArrow"),
              builders=[Builder("Value both", body=shared("buildFromOneValue"))])


for op in rows(binary, [
        ("CompareOp", "qytest.compare", infer_rule("bool_like", 0)),
        ("MinOp", "qytest.min", infer_rule("operand_type", 1, reset=True)),
]):
    define(op)

define(Op("ElementOp", "qytest.element",
          args=[operand("vector", IntegerOrVector)],
          results=[result("element", AnyType)],
          traits=PURE + ["InferTypeOpInterface"], infer=infer_rule("element_type", 0),
          format="$vector attr-dict `:` type($vector)"))
