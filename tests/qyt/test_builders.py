"""Builder overloads: the variants, their collisions and the traits of a class."""

import unittest

from qyt_test_support import (ANY, BOOL, DIALECT, FLAT, I32, I32_ATTR, STRING, VARIADIC_ANY, Builder, QytError, attr,
                              function_body, header_of, infer_operand_type, make_op, operand, optional_attr,
                              optional_operand, result, shared, source_of, successor, variadic_operand,
                              variadic_result)
from qyt.ops.builders import BuilderSet
from qyt.ops.traits import trait_list


def build_params(op):
    """The further parameter types of each build overload, in order."""
    return [tuple(p[0] for p in o.params) for o in BuilderSet(op).overloads]


LOAD_FORMAT = "$ptr attr-dict `:` type($ptr) `->` type($value)"
GENERIC = ("::vexo::TypeRange", "::vexo::ValueRange", "::tarn::ArrayRef<::vexo::NamedAttribute>")


class OverloadTest(unittest.TestCase):
    def test_address_of_shape_has_typed_value_and_generic_forms(self):
        op = make_op(cls="AddrOp", args=[attr("variable", FLAT)], results=[result("pointer", ANY)],
                     builders=[Builder("::vexo::Value variable")], format="$variable attr-dict `:` type($pointer)")
        self.assertEqual(build_params(op), [
            ("::vexo::Value",),
            ("::vexo::Type", "::vexo::FlatSymbolRefAttr"),
            ("::vexo::TypeRange", "::vexo::FlatSymbolRefAttr"),
            ("::vexo::Type", "::tarn::StringRef"),
            ("::vexo::TypeRange", "::tarn::StringRef"),
            GENERIC,
            ("::vexo::TypeRange", "::vexo::ValueRange", "const Properties &", GENERIC[2]),
        ])

    def test_only_variadic_result_group_has_one_typed_variant(self):
        op = make_op(cls="LoopLikeOp", results=[variadic_result("results", ANY)], format="attr-dict `:` type($results)")
        typed = [p for p in build_params(op) if p == ("::vexo::TypeRange",)]
        self.assertEqual(len(typed), 1)

    def test_collective_form_that_reads_like_the_generic_one_is_left_out(self):
        op = make_op(cls="ConstructOp", args=[variadic_operand("constituents", VARIADIC_ANY)],
                     results=[result("result", ANY)],
                     format="$constituents attr-dict `:` type($constituents) `->` type($result)")
        params = build_params(op)
        self.assertIn(("::vexo::Type", "::vexo::ValueRange"), params)
        self.assertNotIn(("::vexo::TypeRange", "::vexo::ValueRange"), params)
        self.assertIn(GENERIC, params)

    def test_operation_without_results_keeps_its_type_range_form(self):
        op = make_op(cls="YieldLikeOp", args=[operand("operand", ANY)], format="attr-dict $operand `:` type($operand)")
        params = build_params(op)
        self.assertIn(("::vexo::Value",), params)
        self.assertIn(("::vexo::TypeRange", "::vexo::Value"), params)

    def test_inferring_operation_adds_forms_without_result_types(self):
        op = make_op(cls="XorOp", args=[operand("lhs", I32), operand("rhs", I32)], results=[result("res", I32)],
                     infer=infer_operand_type(0), traits=["InferTypeOpInterface"],
                     format="$lhs `,` $rhs attr-dict `:` type($lhs) `,` type($rhs) `->` type($res)")
        params = build_params(op)
        self.assertIn(("::vexo::Value", "::vexo::Value"), params)
        self.assertIn(("::vexo::ValueRange", "::tarn::ArrayRef<::vexo::NamedAttribute>"), params)
        self.assertIn(("::vexo::ValueRange", "const ::vexo::EmptyProperties &",
                       "::tarn::ArrayRef<::vexo::NamedAttribute>"), params)
        source = source_of(op)
        typed = function_body(source, "void XorOp::build(::vexo::OpBuilder &builder, ::vexo::OperationState &state, "
                                      "::vexo::Value lhs, ::vexo::Value rhs)")
        self.assertIn("reportFatalInferReturnTypesError(state)", typed)
        generic = function_body(source, "void XorOp::build(::vexo::OpBuilder &builder, ::vexo::OperationState &state, "
                                        "::vexo::ValueRange operands, ::tarn::ArrayRef<::vexo::NamedAttribute> attributes)")
        self.assertIn('report_fatal_error("Failed to infer result type(s).")', generic)

    def test_hand_written_builder_that_collides_is_an_error(self):
        with self.assertRaisesRegex(QytError, "reads like another builder"):
            op = make_op(cls="ClashOp", args=[attr("name", STRING)],
                         builders=[Builder(("::vexo::TypeRange", "types"), ("::vexo::ValueRange", "values"))])
            BuilderSet(op)

    def test_default_arguments_count_as_collisions(self):
        op = make_op(cls="DefaultOp", args=[attr("name", STRING)],
                     builders=[Builder(("::vexo::StringAttr", "name"), ("int", "extra", "0"))])
        params = build_params(op)
        # The typed form (StringAttr) reads like the hand-written one called without its default.
        self.assertNotIn(("::vexo::StringAttr",), params)
        self.assertIn(("::vexo::TypeRange", "::vexo::StringAttr"), params)

    def test_trailing_optional_attributes_may_be_left_out(self):
        def declared(op, kind):
            return next(o for o in BuilderSet(op).overloads if o.kind == kind).declaration_params()

        # The optional attributes at the end take a null default; one before a
        # required attribute does not.
        op = make_op(cls="LoadLikeOp", args=[operand("ptr", ANY), optional_attr("name", STRING),
                                             optional_attr("align", I32_ATTR)], results=[result("value", ANY)],
                     format=LOAD_FORMAT)
        self.assertEqual(declared(op, "typed"), ["::vexo::Type value", "::vexo::Value ptr",
                                                 "::vexo::StringAttr name = {}", "::vexo::IntegerAttr align = {}"])
        self.assertEqual(declared(op, "collective")[2:], ["::vexo::StringAttr name = {}",
                                                          "::vexo::IntegerAttr align = {}"])
        header = header_of(op)
        self.assertIn("static LoadLikeOp create(::vexo::OpBuilder &builder, ::vexo::Location location, "
                      "::vexo::Type value, ::vexo::Value ptr, ::vexo::StringAttr name = {}, "
                      "::vexo::IntegerAttr align = {});", header)
        self.assertIn("void LoadLikeOp::build(::vexo::OpBuilder &builder, ::vexo::OperationState &state, "
                      "::vexo::Type value, ::vexo::Value ptr, ::vexo::StringAttr name, ::vexo::IntegerAttr align)",
                      source_of(op))
        op = make_op(cls="MixedOp", args=[optional_attr("name", STRING), attr("align", I32_ATTR),
                                          optional_attr("sym", FLAT)])
        self.assertEqual(declared(op, "typed"), ["::vexo::StringAttr name", "::vexo::IntegerAttr align",
                                                 "::vexo::FlatSymbolRefAttr sym = {}"])
        # Before a successor no default is given.
        op = make_op(cls="BranchLikeOp", args=[optional_attr("name", STRING)], successors=[successor("dest")],
                     traits=["IsTerminator"])
        self.assertEqual(declared(op, "typed"), ["::vexo::StringAttr name", "::vexo::Block *dest"])

    def test_defaults_that_would_read_like_another_builder_are_left_out(self):
        op = make_op(cls="LoadLikeOp", args=[operand("ptr", ANY), optional_attr("name", STRING)],
                     results=[result("value", ANY)], format=LOAD_FORMAT,
                     builders=[Builder(("::vexo::Type", "value"), ("::vexo::Value", "ptr"))])
        params = [(o.kind, o.declaration_params()) for o in BuilderSet(op).overloads]
        self.assertIn(("hand", ["::vexo::Type value", "::vexo::Value ptr"]), params)
        self.assertIn(("typed", ["::vexo::Type value", "::vexo::Value ptr", "::vexo::StringAttr name"]), params)
        self.assertIn(("collective", ["::vexo::TypeRange resultTypes", "::vexo::Value ptr",
                                      "::vexo::StringAttr name = {}"]), params)

    def test_each_build_has_two_creates(self):
        op = make_op(cls="AddrOp", args=[attr("variable", FLAT)], results=[result("pointer", ANY)],
                     format="$variable attr-dict `:` type($pointer)")
        header = header_of(op)
        self.assertEqual(header.count("static void build("), header.count("static AddrOp create(::vexo::OpBuilder &builder, ::vexo::Location location"))
        self.assertEqual(header.count("static void build("), header.count("static AddrOp create(::vexo::ImplicitLocOpBuilder &builder"))
        source = source_of(op)
        create = function_body(source, "AddrOp AddrOp::create(::vexo::OpBuilder &builder, ::vexo::Location location, ::vexo::Type pointer")
        self.assertIn("::vexo::OperationState state(location, getOperationName());", create)
        self.assertIn("return ::tarn::dyn_cast<AddrOp>(op);", create)

    def test_generic_build_converts_attributes_without_an_emitter(self):
        op = make_op(cls="AddrOp", args=[attr("variable", FLAT)], results=[result("pointer", ANY)],
                     format="$variable attr-dict `:` type($pointer)")
        body = function_body(source_of(op), "void AddrOp::build(::vexo::OpBuilder &builder, ::vexo::OperationState &state, "
                                            "::vexo::TypeRange resultTypes, ::vexo::ValueRange operands, "
                                            "::tarn::ArrayRef<::vexo::NamedAttribute> attributes)")
        self.assertIn("if (!attributes.empty())", body)
        self.assertIn("noEmitter", body)
        self.assertIn('report_fatal_error("Property conversion failed.")', body)

    def test_segment_sizes_set_by_typed_builder(self):
        op = make_op(cls="BrOp", segmented=True,
                     args=[operand("cond", BOOL), optional_operand("maybe", ANY), variadic_operand("rest", VARIADIC_ANY)],
                     successors=[successor("dest")],
                     format="$cond (`,` $maybe^ `:` type($maybe))? `,` $rest `:` type($rest) `->` $dest attr-dict")
        body = function_body(source_of(op), "void BrOp::build(::vexo::OpBuilder &builder, ::vexo::OperationState &state, "
                                            "::vexo::Value cond, ::vexo::Value maybe, ::vexo::ValueRange rest, ::vexo::Block *dest)")
        self.assertIn("operandSegmentSizes = {1, (maybe ? 1 : 0), static_cast<int32_t>(rest.size())};", body)
        self.assertIn("if (maybe)", body)


class OverloadCommentTest(unittest.TestCase):
    """Each overload in the header says what it needs and what it infers."""

    @staticmethod
    def comments(op):
        lines = header_of(op).splitlines()
        return [lines[i - 1].strip() for i, line in enumerate(lines) if line.strip().startswith("static void build(")]

    def test_inferring_operation_with_a_value_form(self):
        op = make_op(cls="NamedXorOp", args=[operand("lhs", I32), operand("rhs", I32), attr("label", STRING)],
                     results=[result("res", I32)], infer=infer_operand_type(1), traits=["InferTypeOpInterface"],
                     format="$lhs `,` $rhs attr-dict `:` type($lhs) `,` type($rhs) `->` type($res)")
        fatal = "; a null operand or a failed inference ends the process."
        self.assertEqual(self.comments(op), [
            "// Needs the type of each result; attributes as attribute handles.",
            "// Needs all result types in one range; attributes as attribute handles.",
            "// Needs the type of each result; label as plain values.",
            "// Needs all result types in one range; label as plain values.",
            "// Generic: result types, operands and attributes by name; the inherent ones go into the properties.",
            "// Generic: result types, operands, the properties and the discardable attributes.",
            "// Infers the result type: the type of operand 1 (rhs); attributes as attribute handles" + fatal,
            "// Infers the result type: the type of operand 1 (rhs); label as plain values" + fatal,
            "// Generic; infers the result type: the type of operand 1 (rhs). Takes the operands and attributes by "
            "name; the inherent ones go into the properties" + fatal,
            "// Generic; infers the result type: the type of operand 1 (rhs). Takes the operands, the properties and "
            "the discardable attributes" + fatal,
        ])

    def test_hand_written_and_shared_builders_and_no_results(self):
        op = make_op(cls="SinkOp", args=[operand("value", ANY)], format="$value attr-dict `:` type($value)",
                     builders=[Builder("::vexo::Type type"), Builder("::vexo::Value a", "::vexo::Value b",
                                                                      body=shared("buildSink"))])
        self.assertEqual(self.comments(op)[:3], ["// Written by hand.", "// Built by buildSink().", "// No results."])
        shared_body = function_body(source_of(op), "void SinkOp::build(::vexo::OpBuilder &builder, "
                                                   "::vexo::OperationState &state, ::vexo::Value a, ::vexo::Value b)")
        self.assertRegex(shared_body, r'if \(!a\)\n\s*::vexo::detail::reportFatalNullBuildValue\(state, "a"\);')
        self.assertLess(shared_body.index("reportFatalNullBuildValue(state, \"b\")"), shared_body.index("buildSink("))

    def test_inferring_builds_check_for_null_operands_first(self):
        op = make_op(cls="XorOp", args=[operand("lhs", I32), operand("rhs", I32)], results=[result("res", I32)],
                     infer=infer_operand_type(0), traits=["InferTypeOpInterface"],
                     format="$lhs `,` $rhs attr-dict `:` type($lhs) `,` type($rhs) `->` type($res)")
        source = source_of(op)
        for signature in ["::vexo::Value lhs, ::vexo::Value rhs)",
                          "::vexo::ValueRange operands, ::tarn::ArrayRef<::vexo::NamedAttribute> attributes)"]:
            body = function_body(source, "void XorOp::build(::vexo::OpBuilder &builder, ::vexo::OperationState "
                                         "&state, " + signature)
            self.assertLess(body.index("::vexo::detail::checkOperandsForInference(state);"),
                            body.index("inferReturnTypes("))


class DefaultBuildersSwitchTest(unittest.TestCase):
    """`default_builders=False`: the listed builders are all the class has."""

    JUMP = dict(cls="JumpOp", args=[variadic_operand("args", VARIADIC_ANY)], successors=[successor("dest")],
                format="$dest (`(` $args^ `:` type($args) `)`)? attr-dict",
                builders=[Builder(("::vexo::Block *", "dest"), ("::vexo::ValueRange", "destArgs", "{}"))])
    LISTED = "::vexo::Block *dest, ::vexo::ValueRange destArgs"

    def test_only_the_listed_builder_and_its_creates_remain(self):
        header = header_of(make_op(default_builders=False, **self.JUMP))
        declared = [line.strip() for line in header.splitlines() if "static void build(" in line or " create(" in line]
        self.assertEqual(declared, [
            f"static void build(::vexo::OpBuilder &builder, ::vexo::OperationState &state, {self.LISTED} = {{}});",
            f"static JumpOp create(::vexo::OpBuilder &builder, ::vexo::Location location, {self.LISTED} = {{}});",
            f"static JumpOp create(::vexo::ImplicitLocOpBuilder &builder, {self.LISTED} = {{}}) {{",
            "return create(builder, builder.getLoc(), dest, destArgs);",
        ])

    def test_source_defines_the_creates_and_no_build(self):
        source = source_of(make_op(default_builders=False, **self.JUMP))
        self.assertNotIn("::build(", source)
        create = function_body(source, f"JumpOp JumpOp::create(::vexo::OpBuilder &builder, ::vexo::Location location, "
                                       f"{self.LISTED})")
        self.assertIn("build(builder, state, dest, destArgs);", create)
        self.assertEqual(source.count("JumpOp::create("), 1)

    def test_by_default_the_same_definition_has_the_generated_forms(self):
        params = build_params(make_op(**self.JUMP))
        self.assertIn(("::vexo::Block *", "::vexo::ValueRange"), params)
        self.assertIn(("::vexo::ValueRange", "::vexo::Block *"), params)
        self.assertIn(GENERIC, params)

    def test_definition_errors(self):
        cases = [
            ("no builders", dict(cls="EmptyOp", default_builders=False),
             r"t\.test \(EmptyOp\): default_builders=False needs the builders the operation has"),
            ("builders that read alike",
             dict(cls="TwinOp", default_builders=False,
                  builders=[Builder(("::vexo::Value", "a")), Builder(("::vexo::Value", "b"), ("int", "n", "0"))]),
             r"hand-written builder \(::vexo::Value, int\) reads like another builder"),
        ]
        for label, kwargs, message in cases:
            with self.subTest(label), self.assertRaisesRegex(QytError, message):
                BuilderSet(make_op(**kwargs))


class TraitTest(unittest.TestCase):
    def test_structural_traits_come_first_then_invariants_and_bytecode(self):
        op = make_op(cls="AddrOp", args=[attr("variable", FLAT)], results=[result("pointer", ANY)],
                     traits=["ConditionallySpeculatable", "AlwaysSpeculatableImplTrait", "MemoryEffectOpInterface"],
                     format="$variable attr-dict `:` type($pointer)")
        self.assertEqual(trait_list(op, DIALECT), [
            "::vexo::OpTrait::ZeroRegions", "::vexo::OpTrait::OneResult",
            "::vexo::OpTrait::OneTypedResult<::vexo::Type>::Impl", "::vexo::OpTrait::ZeroSuccessors",
            "::vexo::OpTrait::ZeroOperands", "::vexo::OpTrait::OpInvariants", "::vexo::BytecodeOpInterface::Trait",
            "::vexo::ConditionallySpeculatable::Trait", "::vexo::OpTrait::AlwaysSpeculatableImplTrait",
            "::vexo::MemoryEffectOpInterface::Trait"])

    def test_counts_and_segments(self):
        op = make_op(cls="BrOp", segmented=True,
                     args=[operand("cond", BOOL), variadic_operand("a", VARIADIC_ANY), variadic_operand("b", VARIADIC_ANY)],
                     successors=[successor("t"), successor("f")], traits=["IsTerminator"],
                     format="$cond `,` $t `(` $a `:` type($a) `)` `,` $f `(` $b `:` type($b) `)` attr-dict")
        traits = trait_list(op, DIALECT)
        self.assertEqual(traits[:7], [
            "::vexo::OpTrait::ZeroRegions", "::vexo::OpTrait::ZeroResults", "::vexo::OpTrait::NSuccessors<2u>::Impl",
            "::vexo::OpTrait::AtLeastNOperands<1u>::Impl", "::vexo::OpTrait::AttrSizedOperandSegments",
            "::vexo::OpTrait::OpInvariants", "::vexo::BytecodeOpInterface::Trait"])

    def test_traits_before_invariants_keep_their_place(self):
        op = make_op(cls="RegionOp", traits=["SingleBlock", "OpInvariants", "IsTerminator"])
        traits = trait_list(op, DIALECT)
        self.assertLess(traits.index("::vexo::OpTrait::SingleBlock"), traits.index("::vexo::OpTrait::OpInvariants"))
        self.assertNotIn("::vexo::BytecodeOpInterface::Trait", traits)  # no properties

    def test_unknown_trait_is_an_error(self):
        with self.assertRaisesRegex(QytError, "unknown trait 'Pure'"):
            trait_list(make_op(cls="X", traits=["Pure"]), DIALECT)


if __name__ == "__main__":
    unittest.main()
