# Operations of the qyt test dialect, one per feature of the generated
# pattern: attributes and properties, optional and variadic groups, segment
# sizes, enum attributes with availability, inferred results, a region and
# a hand-written parser.
from qyt.ops import *

from test_dialect import *

subsystem = Subsystem("TestOps", dialect, header_includes=HEADER_INCLUDES, source_includes=SOURCE_INCLUDES)
define = subsystem.add

# One required flat symbol reference, one result; a hand-written builder.
define(Op("AddressOfOp", "qytest.addressof",
          args=[attr("variable", FlatSymbolRef)],
          results=[result("pointer", AnyType)],
          traits=PURE,
          format="$variable attr-dict `:` type($pointer)",
          builders=[Builder("::vexo::StringAttr name")]))

# Optional and enum attributes whose declaration order differs from their
# name order; a region with a constraint.
define(Op("ModuleLikeOp", "qytest.module",
          args=[optional_attr("sym_name", String), attr("model", ModeAttr), optional_attr("flags", FlagsAttr)],
          regions=[region("body", sized_region(1))],
          traits=["NoTerminator", "NoRegionArguments", "SingleBlock", "OpInvariants"],
          availability=Availability(capabilities=[["Shader"]]),
          format="($sym_name^)? $model attr-dict-with-keyword $body"))

# Required enum attributes (one a bit set) merged into availability, an
# optional operand group, a result inferred from an operand.
define(Op("ReduceOp", "qytest.reduce",
          args=[attr("scope", ModeAttr), attr("flags", FlagsAttr), operand("value", Integer),
                optional_operand("cluster_size", Int32)],
          results=[result("result", Integer)],
          traits=PURE + ["InferTypeOpInterface"],
          infer=infer_rule("operand_type", 0),
          availability=Availability(min_version="V_1_1", max_version="V_1_2",
                                    capabilities=[["Groups", "Kernel"]], extensions=[["SPV_TEST_alpha"]]),
          format="$scope $flags $value (`cluster_size` `(` $cluster_size^ `)`)? attr-dict `:` type($value) "
                 "(`,` type($cluster_size)^)? `->` type($result)"))

# A single operand before a variadic group.
define(Op("AccessOp", "qytest.access",
          args=[operand("base", AnyType), variadic_operand("indices", VariadicInteger)],
          results=[result("result", AnyType)],
          traits=PURE,
          format="$base `[` $indices `]` attr-dict `:` type($base) (`,` type($indices)^)? `->` type($result)"))

# Operand segment sizes: two variadic groups after a single one, two successors.
define(Op("CondBranchOp", "qytest.cond_br",
          args=[operand("condition", Bool), optional_attr("weights", I32Array),
                variadic_operand("true_args", VariadicAny), variadic_operand("false_args", VariadicAny)],
          successors=[successor("true_dest"), successor("false_dest")],
          segmented=True,
          traits=["IsTerminator"],
          format="$condition `,` $true_dest (`(` $true_args^ `:` type($true_args) `)`)? `,` "
                 "$false_dest (`(` $false_args^ `:` type($false_args) `)`)? attr-dict"))

# One type for operands and result, read once; the result inferred.
same, same_relations = all_types_match("lhs", "rhs", "result")
define(Op("AddOp", "qytest.add",
          args=[operand("lhs", IntegerOrVector), operand("rhs", IntegerOrVector)],
          results=[result("result", IntegerOrVector)],
          predicates=[same], relations=same_relations,
          traits=PURE + ["IsCommutative", "InferTypeOpInterface"],
          infer=infer_rule("operand_type", 1),
          format="operands attr-dict `:` type($result)"))

# A result type the parser never reads: inferred.
define(Op("EqualOp", "qytest.equal",
          args=[operand("lhs", Integer), operand("rhs", Integer)],
          results=[result("result", AnyType)],
          relations=[same_type("rhs", "lhs")],
          traits=PURE + ["InferTypeOpInterface"],
          infer=infer_rule("fixed", "i1"),
          format="$lhs `,` $rhs attr-dict `:` type($lhs)"))

# A result type computed from an operand type that the parser tests first.
element_of, element_relation = types_match_with(
    "result type to be the element type of the vector", "element", "vector",
    "::tarn::cast<::vexo::VectorType>($_self).getElementType()")
define(Op("ExtractOp", "qytest.extract",
          args=[operand("vector", IntegerVector)],
          results=[result("element", Integer)],
          predicates=[element_of], relations=[element_relation],
          traits=PURE,
          format="$vector attr-dict `:` type($vector)"))

# A hand-written parser and verifier; a variadic operand group and an
# optional result.
define(Op("CallLikeOp", "qytest.call",
          args=[attr("callee", FlatSymbolRef), optional_attr("count", PositiveI32Attr),
                variadic_operand("args", VariadicAny), attr("label", String),
                optional_attr("function_type", FunctionTypeAttr)],
          results=[optional_result("result", AnyType)],
          hand=["parse", "verify"]))
