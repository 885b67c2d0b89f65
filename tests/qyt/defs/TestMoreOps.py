# A second subsystem of the qyt test dialect: it shares a checker with the
# first, has operations without properties, a custom directive and an
# operation without generated default builders.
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
          builders=[Builder(("::vexo::Block *", "dest"), ("::vexo::ValueRange", "destArgs", "{}"))],
          default_builders=False))
