"""Members delegated to shared C++ functions, named inference rules, the
table of known traits and the short type names of builder parameters."""

import unittest

from qyt_test_support import (ANY, DIALECT, FLAT, I32, VARIADIC_ANY, VECTOR, Builder, Dialect, HasParent, InferRule,
                              QytError, SingleBlockImplicitTerminator, attr, function_body, header_of, infer_rule,
                              operand, optional_operand, result, shared, source_of, variadic_operand)
from qyt_test_support import make_op as make_formatted_op
from qyt.ops import Subsystem
from qyt.ops import emit_ops
from qyt.ops.builders import BuilderSet
from qyt.ops.traits import trait_list

INFER = "::tarn::LogicalResult TestOp::inferReturnTypes("


def make_op(**kwargs):
    """An operation whose syntax is of no concern: written by hand unless the
    case gives a shared one."""
    if "parse" not in kwargs and "format" not in kwargs:
        kwargs["hand"] = list(kwargs.get("hand", ())) + ["parse"]
    kwargs.pop("format", None)
    return make_formatted_op(format=None, **kwargs)


def declarations(op):
    return emit_ops.OpEmitter(op, DIALECT).shared_declarations()


def chain_op(**kwargs):
    return make_op(args=[operand("base", ANY), variadic_operand("indices", VARIADIC_ANY), attr("callee", FLAT)],
                   results=[result("result", ANY)], **kwargs)


class SharedMemberTest(unittest.TestCase):
    def test_verify_calls_the_function_with_the_named_values(self):
        op = chain_op(verify=shared("verifyChain", "base", "indices", "callee", "result"))
        self.assertIn("::tarn::LogicalResult TestOp::verify() {\n"
                      "  return verifyChain(getOperation(), getBase(), getIndices(), getCalleeAttr(), getResult());\n"
                      "}", source_of(op))
        self.assertEqual(declarations(op), [
            "::tarn::LogicalResult verifyChain(::vexo::Operation *op, ::vexo::Value base, ::vexo::ValueRange indices, "
            "::vexo::FlatSymbolRefAttr callee, ::vexo::Value result);"])
        # The member is declared like a hand-written one and runs after the invariants.
        self.assertIn("::tarn::LogicalResult verify();", header_of(op))
        self.assertIn("if (::tarn::succeeded(verifyInvariantsImpl()) && ::tarn::succeeded(verify()))",
                      function_body(source_of(op), "::tarn::LogicalResult TestOp::verifyInvariants()"))

    def test_verify_regions_parse_print_and_infer(self):
        op = make_op(args=[operand("value", I32)], results=[result("result", I32)],
                     traits=["InferTypeOpInterface"], verify_regions=shared("verifyBody"),
                     parse=shared("parsePair"), print=shared("printPair"), infer=shared("inferPair"))
        source = source_of(op)
        self.assertIn("::tarn::LogicalResult TestOp::verifyRegions() {\n  return verifyBody(getOperation());\n}", source)
        self.assertIn("::tarn::ParseResult TestOp::parse(::vexo::OpAsmParser &parser, ::vexo::OperationState &result) {\n"
                      "  return parsePair(parser, result);\n}", source)
        self.assertIn("void TestOp::print(::vexo::OpAsmPrinter &printer) {\n  printPair(getOperation(), printer);\n}",
                      source)
        self.assertIn("  return inferPair(context, location, operands, attributes, properties, regions, "
                      "inferredReturnTypes);", function_body(source, INFER))
        self.assertIn("::tarn::LogicalResult verifyRegions();", header_of(op))
        self.assertEqual(declarations(op), [
            "::tarn::LogicalResult verifyBody(::vexo::Operation *op);",
            "::tarn::ParseResult parsePair(::vexo::OpAsmParser &parser, ::vexo::OperationState &state);",
            "void printPair(::vexo::Operation *op, ::vexo::OpAsmPrinter &printer);",
            "::tarn::LogicalResult inferPair(" + emit_ops.INFER_PARAMS + ");"])
        # A shared parser is no format: the parsed-dictionary hook of a hand parser exists.
        self.assertIn("setPropertiesFromParsedAttr", header_of(op))

    def test_builder_body_calls_the_function_with_the_parameters(self):
        op = make_op(args=[operand("lhs", I32), operand("rhs", I32)], results=[result("result", ANY)],
                     builders=[Builder("Value lhs", "Value rhs", body=shared("buildPair"))])
        self.assertIn("void TestOp::build(::vexo::OpBuilder &builder, ::vexo::OperationState &state, "
                      "::vexo::Value lhs, ::vexo::Value rhs) {\n"
                      "  if (!lhs)\n    ::vexo::detail::reportFatalNullBuildValue(state, \"lhs\");\n"
                      "  if (!rhs)\n    ::vexo::detail::reportFatalNullBuildValue(state, \"rhs\");\n"
                      "  buildPair(builder, state, lhs, rhs);\n}",
                      source_of(op))
        self.assertEqual(declarations(op), [
            "void buildPair(::vexo::OpBuilder &builder, ::vexo::OperationState &state, ::vexo::Value lhs, "
            "::vexo::Value rhs);"])

    def test_header_declares_each_function_once_in_the_dialect_namespace(self):
        subsystem = Subsystem("TOps", DIALECT)
        for cls in ("AOp", "BOp"):
            subsystem.add(make_op(cls=cls, args=[operand("value", I32)], verify=shared("verifyValue")))
        header = emit_ops.generate_header(subsystem, "t.py")
        declaration = "::tarn::LogicalResult verifyValue(::vexo::Operation *op);"
        self.assertEqual(header.count(declaration), 1)
        self.assertLess(header.index("namespace vexo::t {"), header.index(declaration))
        self.assertLess(header.index(declaration), header.index("} // namespace vexo::t"))

    def test_definition_errors(self):
        cases = [
            ("unknown value", dict(verify=shared("f", "nothing")),
             "names 'nothing', which is no operand, result or attribute"),
            ("shared and hand-written", dict(verify=shared("f"), hand=["verify"]),
             "verify is both shared and hand-written"),
            ("parse without print", dict(parse=shared("p")), "parse=shared"),
            ("values for parse", dict(parse=shared("p", "base"), print=shared("q")),
             "parse=shared\\(...\\) takes no values"),
            ("not a shared call", dict(verify="verifyIt"), "verify= takes shared"),
        ]
        for name, kwargs, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(QytError, message):
                    chain_op(**kwargs)
        with self.assertRaisesRegex(QytError, "'spirv::f' is not a C\\+\\+ function name"):
            shared("spirv::f")
        with self.assertRaisesRegex(QytError, "takes no values"):
            chain_op(builders=[Builder("Value base", body=shared("b", "base"))])


class InferenceRuleTest(unittest.TestCase):
    def infer_body(self, **kwargs):
        kwargs.setdefault("args", [operand("lhs", ANY), operand("rhs", ANY)])
        op = make_op(results=[result("result", ANY)], traits=["InferTypeOpInterface"], **kwargs)
        return function_body(source_of(op), INFER)

    def test_operand_type_resizes_or_resets_the_list(self):
        body = self.infer_body(infer=infer_rule("operand_type", 1))
        self.assertIn("inferredReturnTypes.resize(1);\n"
                      "  if (operands.size() <= 1u || !operands[1])\n"
                      "    return ::tarn::failure();\n"
                      "  inferredReturnTypes[0] = operands[1].getType();\n"
                      "  return ::tarn::success();", body)
        reset = self.infer_body(infer=infer_rule("operand_type", 0, reset=True))
        self.assertIn("inferredReturnTypes.assign(1, ::vexo::Type());", reset)
        self.assertNotIn("resize", reset)

    def test_transforming_rules_fail_on_a_null_type(self):
        for rule, expression in [("element_type", "::vexo::getElementTypeOrSelf(operands[0].getType())"),
                                 ("bool_like", "::tarn::dyn_cast<::vexo::ShapedType>(type)")]:
            with self.subTest(rule):
                body = self.infer_body(infer=infer_rule(rule, 0))
                self.assertIn(expression, body)
                self.assertIn("if (!inferred)\n    return ::tarn::failure();", body)

    def test_fixed_types_by_their_text(self):
        for word, cpp in [("i1", "::vexo::IntegerType::get(context, 1)"), ("i64", "::vexo::IntegerType::get(context, 64)"),
                          ("f32", "::vexo::Float32Type::get(context)"), ("index", "::vexo::IndexType::get(context)")]:
            with self.subTest(word):
                body = self.infer_body(infer=infer_rule("fixed", word))
                self.assertIn(f"inferredReturnTypes[0] = {cpp};", body)
                self.assertNotIn("operands.size()", body)

    def test_dialect_rules_join_the_table(self):
        dialect = Dialect("t", "vexo::t", "TOps",
                          inference_rules={"inner": ("the inner type", "::vexo::t::innerOf($_self)")})
        op = make_op(args=[operand("value", ANY)], results=[result("result", ANY)], traits=["InferTypeOpInterface"],
                     infer=infer_rule("inner", 0))
        w = emit_ops.Writer()
        emit_ops.OpEmitter(op, dialect).define(w)
        self.assertIn("::vexo::Type inferred = ::vexo::t::innerOf(operands[0].getType());", w.text())
        # The same rule is unknown to a dialect that does not add it.
        with self.assertRaisesRegex(QytError, r"t.test \(TestOp\): unknown inference rule 'inner' \(known: bool_like, "
                                              r"element_type, fixed, operand_type\)"):
            source_of(op)

    def test_rule_errors_name_the_definition(self):
        cases = [
            (infer_rule("operand_type", 2), r"t.test \(TestOp\): inference rule 'operand_type' names operand 2, but "
                                            r"the operation has 2 operand groups"),
            (infer_rule("operand_type", "lhs"), "takes an operand index, not 'lhs'"),
            (infer_rule("fixed", "i0"), "'i0' names no type of the rule"),
            (infer_rule("same_type", 0), "unknown inference rule 'same_type'"),
        ]
        for rule, message in cases:
            with self.subTest(message):
                with self.assertRaisesRegex(QytError, message):
                    self.infer_body(infer=rule)
        with self.assertRaisesRegex(QytError, "infer= takes infer_rule"):
            make_op(results=[result("result", ANY)], infer="operand_type")

    def test_code_rules_remain(self):
        body = self.infer_body(infer=InferRule("return ::tarn::failure();"))
        self.assertIn("return ::tarn::failure();", body)


class TraitTableTest(unittest.TestCase):
    def test_short_and_qualified_names_of_known_traits(self):
        dialect = Dialect("t", "vexo::t", "TOps", traits={"Marker": "::vexo::OpTrait::t::Marker"})
        op = make_op(traits=["IsTerminator", "::vexo::OpTrait::IsCommutative", "Marker", "AlignmentAttrOpInterface",
                             HasParent("::vexo::t::ModuleOp")])
        traits = trait_list(op, dialect)
        self.assertEqual(traits[-5:], ["::vexo::OpTrait::IsTerminator", "::vexo::OpTrait::IsCommutative",
                                       "::vexo::OpTrait::t::Marker", "::vexo::AlignmentAttrOpInterface::Trait",
                                       "::vexo::OpTrait::HasParent<::vexo::t::ModuleOp>::Impl"])
        # The dialect's qualified name is known to the dialect alone.
        self.assertIn("::vexo::OpTrait::t::Marker", trait_list(make_op(traits=["::vexo::OpTrait::t::Marker"]), dialect))
        with self.assertRaisesRegex(QytError, "unknown trait '::vexo::OpTrait::t::Marker'"):
            trait_list(make_op(traits=["::vexo::OpTrait::t::Marker"]), DIALECT)

    def test_unknown_names_are_refused_with_the_definition(self):
        for name in ["::vexo::OpTrait::IsComutative", "::vexo::InferTypeOpInterface", "Pure", "isTerminator"]:
            with self.subTest(name):
                with self.assertRaisesRegex(QytError, rf"t.test \(TestOp\): unknown trait '{name}' .*add a new one"):
                    trait_list(make_op(traits=[name]), DIALECT)

    def test_implicit_terminator_follows_single_block(self):
        terminator = SingleBlockImplicitTerminator("::vexo::t::YieldOp")
        traits = trait_list(make_op(traits=["SingleBlock", terminator]), DIALECT)
        self.assertEqual(traits[-2:], ["::vexo::OpTrait::SingleBlock", terminator])
        for listed in ([terminator], [terminator, "SingleBlock"], ["SingleBlock", "IsTerminator", terminator]):
            with self.subTest(listed):
                with self.assertRaisesRegex(QytError, r"t.test \(TestOp\): .*YieldOp>::Impl must follow 'SingleBlock' directly"):
                    trait_list(make_op(traits=listed), DIALECT)

    def test_dialect_availability_interfaces_are_known(self):
        dialect = Dialect("t", "vexo::t", "TOps", availability_interfaces=["::vexo::t::QueryInterface::Trait"])
        self.assertIn("::vexo::t::QueryInterface::Trait",
                      trait_list(make_op(traits=["::vexo::t::QueryInterface::Trait"]), dialect))

    def test_dialect_trait_brings_its_header(self):
        dialect = Dialect("t", "vexo::t", "TOps",
                          traits={"Sampling": ("::vexo::t::SamplingInterface::Trait", "t/Sampling.h")})
        subsystem = Subsystem("TOps", dialect)
        subsystem.add(make_op(traits=["Sampling"]))
        subsystem.add(make_op(cls="OtherOp", traits=["::vexo::t::SamplingInterface::Trait"]))
        header = emit_ops.generate_header(subsystem, "t.py")
        self.assertEqual(header.count('#include "t/Sampling.h"'), 1)
        self.assertLess(header.index('#include "t/Sampling.h"'), header.index("class TestOp"))

    def test_dialect_traits_must_map_short_names_to_qualified_ones(self):
        with self.assertRaisesRegex(QytError, "must be a short name for a qualified C\\+\\+ name"):
            Dialect("t", "vexo::t", "TOps", traits={"Marker": "OpTrait::t::Marker"})


class BuilderTypeTest(unittest.TestCase):
    def test_short_framework_types_are_qualified(self):
        op = make_op(args=[operand("value", I32), optional_operand("extra", VECTOR)],
                     results=[result("result", ANY)],
                     builders=[Builder("Value value", "ArrayRef<NamedAttribute> attrs", ("Block *", "dest"),
                                       ("std::optional<StringRef>", "name", "std::nullopt"), "unsigned count",
                                       "::vexo::t::ModeAttr mode")])
        hand = BuilderSet(op).overloads[0]
        self.assertEqual([p[0] for p in hand.params],
                         ["::vexo::Value", "::tarn::ArrayRef<::vexo::NamedAttribute>", "::vexo::Block *",
                          "std::optional<::tarn::StringRef>", "unsigned", "::vexo::t::ModeAttr"])


if __name__ == "__main__":
    unittest.main()
