"""Declaration order and name order in the generated members."""

import unittest

from qyt_test_support import (BOOL, FLAGS, FLAT, I32_ARRAY, I32_ATTR, MODE, STRING, attr, function_body,
                              header_of, make_op, operand, optional_attr, positions, source_of,
                              variadic_operand, VARIADIC_ANY, Availability)


def func_like():
    # Declaration order differs from name order, as for a function.
    return make_op(cls="FuncLikeOp", name="t.func",
                   args=[attr("function_type", I32_ATTR), optional_attr("arg_attrs", I32_ARRAY),
                         attr("sym_name", STRING), attr("function_control", FLAGS),
                         optional_attr("linkage", FLAT)],
                   hand=["parse"])


NAME_ORDER = ["arg_attrs", "function_control", "function_type", "linkage", "sym_name"]
DECLARATION_ORDER = ["function_type", "arg_attrs", "sym_name", "function_control", "linkage"]


class NameOrderTest(unittest.TestCase):
    def setUp(self):
        self.op = func_like()
        self.source = source_of(self.op)
        self.header = header_of(self.op)

    def test_attribute_name_table_is_sorted_by_bytes(self):
        self.assertEqual(self.op.attribute_name_table, NAME_ORDER)
        body = function_body(self.source, "::tarn::ArrayRef<::tarn::StringRef> FuncLikeOp::getAttributeNames()")
        positions_ = positions(body, *[f'"{n}"' for n in NAME_ORDER])
        self.assertEqual(positions_, sorted(positions_))

    def test_bytes_not_case_decide_name_order(self):
        op = make_op(cls="CaseOp", args=[attr("b", STRING), attr("B", STRING), attr("a_", STRING), attr("a", STRING)])
        self.assertEqual(op.attribute_name_table, ["B", "a", "a_", "b"])

    def test_properties_struct_fields_follow_name_order(self):
        struct = function_body(self.header, "struct FuncLikeOpProperties")
        fields = positions(struct, *[f" {n};" for n in NAME_ORDER])
        self.assertEqual(fields, sorted(fields))

    def test_members_that_walk_name_order(self):
        for member in ["FuncLikeOp::setPropertiesFromAttr(", "FuncLikeOp::getPropertiesAsAttr(",
                       "FuncLikeOp::populateInherentAttrs(::vexo::OperationName",
                       "FuncLikeOp::readPropertiesInPlace(",
                       "FuncLikeOp::writeProperties(", "FuncLikeOp::computePropertiesHash("]:
            body = function_body(self.source, member)
            found = positions(body, *[f"prop.{n}" for n in NAME_ORDER])
            self.assertEqual(found, sorted(found), member)

    def test_presence_checks_in_name_order_then_checkers_in_declaration_order(self):
        body = function_body(self.source, "::tarn::LogicalResult FuncLikeOp::verifyInvariantsImpl()")
        presence = positions(body, "requires attribute 'function_control'", "requires attribute 'function_type'",
                             "requires attribute 'sym_name'")
        self.assertEqual(presence, sorted(presence))
        checks = positions(body, *[f"{n}Attr, \"{n}\"" for n in DECLARATION_ORDER])
        self.assertEqual(checks, sorted(checks))
        self.assertLess(max(presence), min(checks))

    def test_optional_attributes_have_no_presence_check(self):
        body = function_body(self.source, "::tarn::LogicalResult FuncLikeOp::verifyInvariantsImpl()")
        self.assertNotIn("requires attribute 'arg_attrs'", body)
        self.assertNotIn("requires attribute 'linkage'", body)

    def test_bytecode_writes_required_and_optional_forms(self):
        body = function_body(self.source, "void FuncLikeOp::writeProperties(")
        self.assertIn("writer.writeOptionalAttribute(prop.arg_attrs);", body)
        self.assertIn("writer.writeAttribute(prop.function_control);", body)
        self.assertIn("writer.writeOptionalAttribute(prop.linkage);", body)
        body = function_body(self.source, "::tarn::LogicalResult FuncLikeOp::readPropertiesInPlace(")
        self.assertIn("reader.readOptionalAttribute(prop.arg_attrs)", body)
        self.assertIn("reader.readAttribute(prop.sym_name)", body)

    def test_parsed_dictionary_walks_declaration_order(self):
        body = function_body(self.source, "::tarn::LogicalResult FuncLikeOp::setPropertiesFromParsedAttr(")
        found = positions(body, *[f'"{n}")' for n in DECLARATION_ORDER])
        self.assertEqual(found, sorted(found))
        self.assertIn("expected key entry for function_type in DictionaryAttr to set Properties.", body)
        self.assertNotIn("expected key entry for arg_attrs", body)

    def test_verify_inherent_attrs_uses_table_positions(self):
        body = function_body(self.source, "::tarn::LogicalResult FuncLikeOp::verifyInherentAttrs(")
        for index, name in enumerate(NAME_ORDER):
            self.assertIn(f"getAttributeNameForIndex(opName, {index})", body)
        self.assertNotIn('attrs.get("', body)


class DeclarationOrderTest(unittest.TestCase):
    def test_typed_builder_parameters_follow_declaration_order(self):
        op = make_op(cls="MixOp", args=[attr("zeta", STRING), operand("value", BOOL), attr("alpha", STRING)],
                     format="$value attr-dict")
        header = header_of(op)
        self.assertIn("build(::vexo::OpBuilder &builder, ::vexo::OperationState &state, "
                      "::vexo::StringAttr zeta, ::vexo::Value value, ::vexo::StringAttr alpha);", header)

    def test_availability_merges_required_enums_in_declaration_order(self):
        op = make_op(cls="AtomicLikeOp",
                     args=[attr("scope", MODE), attr("unequal", FLAGS), attr("equal", FLAGS),
                           optional_attr("extra", MODE)],
                     availability=Availability(capabilities=[["Kernel", "Shader"]], min_version="V_1_1",
                                               max_version="V_1_3"))
        source = source_of(op)
        caps = function_body(source, "AtomicLikeOp::getCapabilities()")
        own, scope, unequal, equal = positions(caps, "own0[] = {::vexo::spirv::Capability::Kernel, "
                                                     "::vexo::spirv::Capability::Shader}",
                                               "getScopeAttr()", "getUnequalAttr()", "getEqualAttr()")
        self.assertLess(own, scope)
        self.assertLess(scope, unequal)
        self.assertLess(unequal, equal)
        self.assertNotIn("getExtraAttr", caps)  # optional enum attributes add nothing
        self.assertIn("for (unsigned i = 0; i != 32; ++i)", caps)  # bit enums bit by bit
        extensions = function_body(source, "AtomicLikeOp::getExtensions()")
        self.assertNotIn("getScopeAttr", extensions)  # the enumeration has no extensions
        self.assertIn("getEqualAttr", extensions)
        minimum = function_body(source, "AtomicLikeOp::getMinVersion()")
        self.assertIn("::vexo::spirv::Version::V_1_1", minimum)
        self.assertIn("::std::max(minimum, *version)", minimum)
        maximum = function_body(source, "AtomicLikeOp::getMaxVersion()")
        self.assertIn("return ::vexo::spirv::Version::V_1_3;", maximum)
        self.assertNotIn("Attr()", maximum)

    def test_operand_groups_checked_with_one_running_index(self):
        op = make_op(cls="GroupsOp", segmented=True,
                     args=[operand("cond", BOOL), variadic_operand("a", VARIADIC_ANY),
                           variadic_operand("b", VARIADIC_ANY)],
                     format="$cond `,` $a `,` $b attr-dict `:` type($a) `,` type($b)")
        body = function_body(source_of(op), "::tarn::LogicalResult GroupsOp::verifyInvariantsImpl()")
        self.assertEqual(body.count("unsigned index = 0;"), 1)
        self.assertEqual(body.count('"operand", index++'), 3)
        first, second, third = positions(body, "getQYTOperands(0)", "getQYTOperands(1)", "getQYTOperands(2)")
        self.assertLess(first, second)
        self.assertLess(second, third)


if __name__ == "__main__":
    unittest.main()
