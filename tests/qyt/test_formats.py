"""The declarative format compiler: what it rejects, and the parser and
printer it writes."""

import unittest

from qyt_test_support import (ANY, DIALECT, emit_ops, BOOL, FLAT, I32, I32_ARRAY, I32_ATTR, MODE, STRING, VARIADIC_ANY, VECTOR, QytError,
                              all_types_match, attr, function_body, infer_fixed, make_op, operand,
                              optional_attr, optional_operand, positions, region, result, same_type, source_of, successor,
                              type_from, unconstrained_attr, variadic_operand)


def parse_body(op):
    return function_body(source_of(op), f"::tarn::ParseResult {op.cls}::parse(")


def print_body(op):
    return function_body(source_of(op), f"void {op.cls}::print(")


class RejectedFormatTest(unittest.TestCase):
    CASES = [
        ("does not cover operand 'b'", dict(args=[operand("a", ANY), operand("b", ANY)]),
         "$a attr-dict `:` type($a)"),
        ("has no attr-dict", dict(args=[operand("a", ANY)]), "$a `:` type($a)"),
        ("does not give the type of operand 'a'", dict(args=[operand("a", ANY)]), "$a attr-dict"),
        ("does not give the type of result 'r'", dict(results=[result("r", ANY)]), "attr-dict"),
        ("unknown name '\\$x'", dict(), "$x attr-dict"),
        ("'a' appears more than once", dict(args=[operand("a", ANY)]), "$a $a attr-dict `:` type($a)"),
        ("needs exactly one anchor", dict(args=[optional_operand("a", ANY)]), "(`,` $a)? attr-dict `:` type($a)"),
        ("single value and cannot stand in an optional group", dict(args=[operand("a", ANY)]),
         "(`,` $a^)? attr-dict `:` type($a)"),
        ("required attribute 'm' cannot stand in an optional group", dict(args=[attr("m", MODE)]),
         "(`,` $m^)? attr-dict"),
        ("has no optional form", dict(args=[optional_attr("m", MODE)]), "($m^)? attr-dict"),
        ("neither punctuation nor a keyword", dict(), "`%` attr-dict"),
        ("does not cover region 'body'", dict(regions=[region("body")]), "attr-dict"),
        ("does not cover successor 'dest'", dict(successors=[successor("dest")]), "attr-dict"),
        ("unknown element 'bogus'", dict(), "bogus attr-dict"),
        ("optional group is not closed", dict(args=[optional_operand("a", ANY)]), "(`,` $a^ attr-dict"),
        ("the type of 'a' appears more than once", dict(args=[operand("a", ANY)]),
         "$a attr-dict `:` type($a) type($a)"),
    ]

    def test_rejected_formats_name_the_problem(self):
        for message, kwargs, fmt in self.CASES:
            with self.subTest(fmt=fmt):
                with self.assertRaisesRegex(QytError, message):
                    make_op(cls="BadOp", name="t.bad", format=fmt, **kwargs)
                    source_of(make_op(cls="BadOp", name="t.bad", format=fmt, **kwargs))

    def test_error_names_the_operation(self):
        with self.assertRaisesRegex(QytError, r"^t\.bad \(BadOp\): format: does not cover operand 'a'"):
            source_of(make_op(cls="BadOp", name="t.bad", args=[operand("a", ANY)], format="attr-dict"))

    def test_attribute_left_to_the_dictionary_is_covered(self):
        op = make_op(args=[attr("name", STRING)], format="attr-dict")
        self.assertIn("parseOptionalAttrDict(result)", parse_body(op))


class ParserTest(unittest.TestCase):
    def test_elements_are_read_in_format_order_and_operands_resolved_at_the_end(self):
        op = make_op(cls="AddrOp", args=[attr("variable", FLAT)], results=[result("pointer", ANY)],
                     format="$variable attr-dict `:` type($pointer)")
        body = parse_body(op)
        order = positions(body, "parseAttribute(variableAttr, ::vexo::NoneType::get(parser.getContext()))",
                          "parseOptionalAttrDict(result)", "verifyInherentAttrs(result.name",
                          "parser.parseColon()", "parser.parseType(pointerRawType)",
                          "result.types.append(pointerTypes.begin(), pointerTypes.end())")
        self.assertEqual(order, sorted(order))
        self.assertIn("properties.variable = variableAttr;", body)
        self.assertIn("<< \"'\" << result.name.getStringRef() << \"' op \";", body)

    def test_operands_read_one_by_one_resolve_against_one_type_list(self):
        fmt = "$lhs `,` $rhs attr-dict `:` type(operands) `->` type(results)"
        args = dict(args=[operand("lhs", ANY), operand("rhs", ANY)], results=[result("res", ANY)], format=fmt)
        at_first = parse_body(make_op(cls="FirstOp", **args))
        at_name = parse_body(make_op(cls="NameOp", resolve_operands_at_name=True, **args))
        self.assertIn("parser.resolveOperands(allOperands, allOperandTypes, lhsOperandsLoc, result.operands)", at_first)
        self.assertIn("parser.resolveOperands(allOperands, allOperandTypes, parser.getNameLoc(), result.operands)",
                      at_name)

    def test_enum_attribute_uses_its_own_syntax(self):
        op = make_op(args=[attr("mode", MODE)], format="$mode attr-dict")
        self.assertIn("parseCustomAttributeWithFallback(modeAttr, ::vexo::Type{})", parse_body(op))
        self.assertIn("printer.printStrippedAttrOrType(getModeAttr());", print_body(op))

    def test_optional_group_opened_by_keyword(self):
        op = make_op(cls="ReduceOp", args=[operand("value", ANY), optional_operand("cluster_size", ANY)],
                     results=[result("res", ANY)],
                     format="$value (`cluster_size` `(` $cluster_size^ `)`)? attr-dict `:` type($value) "
                            "(`,` type($cluster_size)^)? `->` type($res)")
        body = parse_body(op)
        self.assertIn('if (::tarn::succeeded(parser.parseOptionalKeyword("cluster_size")))', body)
        self.assertIn("parser.parseOptionalOperand(operand)", body)
        self.assertIn("parser.parseOptionalType(type)", body)
        # An absent optional operand leaves a written type unresolved.
        order = positions(body, "parser.resolveOperands(valueOperands, valueTypes, valueOperandsLoc",
                          "if (!cluster_sizeOperands.empty())",
                          "parser.resolveOperands(cluster_sizeOperands, cluster_sizeTypes, cluster_sizeOperandsLoc")
        self.assertEqual(order, sorted(order))
        # A type written without its optional operand is dropped, not counted.
        self.assertIn("if (!cluster_sizeOperands.empty()) {\n"
                      "    if (parser.resolveOperands(cluster_sizeOperands", body)
        printed = print_body(op)
        self.assertIn("if (getClusterSize())", printed)

    def test_same_type_relation_resolves_against_the_parsed_type(self):
        predicate, relations = all_types_match("lhs", "rhs", "res")
        op = make_op(cls="AddOp", args=[operand("lhs", I32), operand("rhs", I32)], results=[result("res", I32)],
                     predicates=[predicate], relations=relations, format="operands attr-dict `:` type($res)")
        body = parse_body(op)
        self.assertIn("::vexo::Type lhsDerivedType = resRawType;", body)
        self.assertIn("::vexo::Type allOperandTypes[] = {lhsDerivedType, rhsDerivedType};", body)
        self.assertIn("allOperandLoc, result.operands", body)
        self.assertNotIn("must be", body)  # a plain same-type relation tests nothing

    def test_single_operand_list_with_its_own_type_is_counted(self):
        op = make_op(cls="ReduceOp", args=[operand("x", I32)], results=[result("res", I32)],
                     relations=[same_type("res", "x")],
                     format="operands attr-dict `:` type($x)")
        body = parse_body(op)
        self.assertIn("::vexo::Type allOperandTypes[] = {xRawType};", body)
        self.assertIn("allOperandLoc, result.operands", body)

    def test_single_operand_list_resolves_every_value_to_the_type(self):
        op = make_op(cls="NegOp", args=[operand("x", I32)], results=[result("res", I32)],
                     relations=[same_type("x", "res")],
                     format="operands attr-dict `:` type($res)")
        body = parse_body(op)
        self.assertIn("parser.resolveOperands(allOperands, xDerivedType, result.operands)", body)

    def test_single_written_operand_type_checks_the_operand_count(self):
        # The type written for the one operand is one type: two operands are
        # refused with the counts, not both resolved to it.
        op = make_op(cls="LoadOp", args=[operand("ptr", I32)], results=[result("res", ANY)],
                     relations=[type_from("res", "ptr", "$_self")],
                     format="operands attr-dict `:` type($ptr)")
        body = parse_body(op)
        self.assertIn("::vexo::Type allOperandTypes[] = {ptrRawType};", body)
        self.assertIn("allOperandLoc, result.operands", body)
        self.assertNotIn("parser.resolveOperands(allOperands, ptrRawType, result.operands)", body)

    def test_transform_relation_tests_the_source_type_at_the_name(self):
        op = make_op(cls="ExtractOp", args=[operand("vector", VECTOR)], results=[result("element", ANY)],
                     relations=[type_from("element", "vector",
                                          "::tarn::cast<::vexo::VectorType>($_self).getElementType()")],
                     format="$vector attr-dict `:` type($vector)")
        body = parse_body(op)
        test, add, resolve = positions(body, "parser.emitError(parser.getNameLoc())", "result.addTypes(elementDerivedType)",
                                       "parser.resolveOperands(vectorOperands")
        self.assertLess(test, add)
        self.assertLess(add, resolve)
        self.assertIn("\"'vector' must be fixed-length vector of 32-bit integer values of length 2/4 of ranks 1, but got \"",
                      body)

    def test_transform_relation_tests_after_a_trailing_dictionary(self):
        # A malformed dictionary after the type is the parser's error, not the type test's.
        op = make_op(cls="IsOddOp", args=[operand("vector", VECTOR)], results=[result("flag", ANY)],
                     relations=[type_from("flag", "vector", "$_self")],
                     format="$vector `:` type($vector) attr-dict")
        body = parse_body(op)
        read, dictionary, test = positions(body, "parser.parseType(vectorRawType)", "parser.parseOptionalAttrDict(",
                                           "parser.emitError(parser.getNameLoc())")
        self.assertLess(read, dictionary)
        self.assertLess(dictionary, test)

    def test_typed_type_read_only_where_the_definition_names_a_class(self):
        typed = make_op(cls="ToIntOp", args=[operand("x", ANY)], results=[result("r", ANY, "::vexo::IntegerType")],
                        format="$x attr-dict `:` type($x) `to` type($r)")
        body = parse_body(typed)
        self.assertIn("::vexo::IntegerType type;", body)
        self.assertIn("parser.parseType(xRawType)", body)
        self.assertIn("OneTypedResult<::vexo::IntegerType>::Impl", "".join(emit_ops.OpEmitter(typed, DIALECT).traits))

    def test_inferred_results_after_resolution(self):
        op = make_op(cls="EqOp", args=[operand("lhs", I32), operand("rhs", I32)], results=[result("res", ANY)],
                     relations=[same_type("rhs", "lhs")], infer=infer_fixed("::vexo::IntegerType::get(context, 1)"),
                     traits=["InferTypeOpInterface"], format="$lhs `,` $rhs `:` type($lhs) attr-dict")
        body = parse_body(op)
        resolve, infer = positions(body, "parser.resolveOperand(rhsRawOperand, rhsDerivedType, result.operands)",
                                   "inferReturnTypes(parser.getContext()")
        self.assertLess(resolve, infer)

    def test_buildable_type_needs_no_directive(self):
        op = make_op(cls="CondOp", args=[operand("cond", BOOL)], format="$cond attr-dict")
        body = parse_body(op)
        self.assertIn("::vexo::Type condDerivedType = ::vexo::IntegerType::get(parser.getContext(), 1);", body)

    def test_segment_sizes_from_parsed_counts(self):
        op = make_op(cls="BrOp", segmented=True,
                     args=[operand("cond", BOOL), variadic_operand("a", VARIADIC_ANY), variadic_operand("b", VARIADIC_ANY)],
                     successors=[successor("t"), successor("f")],
                     format="$cond `,` $t (`(` $a^ `:` type($a) `)`)? `,` $f (`(` $b^ `:` type($b) `)`)? attr-dict")
        body = parse_body(op)
        self.assertIn("operandSegmentSizes = {1, static_cast<int32_t>(aOperands.size()), "
                      "static_cast<int32_t>(bOperands.size())};", body)
        order = positions(body, "result.addSuccessors(tSuccessor);", "result.addSuccessors(fSuccessor);")
        self.assertEqual(order, sorted(order))


class PrinterTest(unittest.TestCase):
    def spaces(self, body):
        """The printed pieces, with ' ' where a blank is written."""
        out = []
        for line in body.splitlines():
            line = line.strip()
            if line == 'printer << " ";':
                out.append(" ")
            elif line.startswith("printer << \""):
                out.append(line[len('printer << "'):-2])
            elif line.startswith("::tarn::interleaveComma("):
                out.append("types")
            elif line.startswith("printer."):
                out.append(line.split("(")[0][len("printer."):])
            elif line.startswith("printer << "):
                out.append("value")
        return out

    def test_blank_before_every_element_but_the_dictionary(self):
        op = make_op(cls="AddrOp", args=[attr("variable", FLAT)], results=[result("pointer", ANY)],
                     format="$variable attr-dict `:` type($pointer)")
        self.assertEqual(self.spaces(print_body(op)),
                         [" ", "printAttributeWithoutType", "printOptionalAttrDict", " ", ":", " ", "printType"])
        self.assertIn('::tarn::StringRef elidedAttrs[] = {"variable"};', print_body(op))

    def test_no_blank_inside_brackets_or_before_comma(self):
        op = make_op(cls="BrOp", args=[variadic_operand("args", VARIADIC_ANY)], successors=[successor("dest")],
                     format="$dest (`(` $args^ `:` type($args) `)`)? attr-dict")
        self.assertEqual(self.spaces(print_body(op)),
                         [" ", "printSuccessor", "(", "printOperands", " ", ":", " ", "types", ")",
                          "printOptionalAttrDict"])

    def test_keyword_then_parenthesis(self):
        op = make_op(cls="ReduceOp", args=[operand("value", ANY), optional_operand("size", ANY)],
                     format="$value (`cluster_size` `(` $size^ `)`)? attr-dict `:` type($value) (`,` type($size)^)?")
        pieces = self.spaces(print_body(op))
        self.assertEqual(pieces[:6], [" ", "value", " ", "cluster_size", "(", "value"])
        self.assertIn(",", pieces)
        self.assertEqual(pieces[pieces.index(",") - 1], "printType")  # no blank before the comma

    def test_attribute_type_left_out_only_where_the_parser_supplies_it(self):
        cases = [(FLAT, "printAttributeWithoutType"), (I32_ATTR, "printAttributeWithoutType"),
                 (unconstrained_attr(), "printAttribute"), (MODE, "printStrippedAttrOrType")]
        for constraint, call in cases:
            with self.subTest(call=call):
                op = make_op(cls="ValueOp", args=[attr("value", constraint)], format="`[` $value `]` attr-dict")
                self.assertEqual(self.spaces(print_body(op))[:3], [" ", "[", call])

    def test_segment_sizes_are_elided(self):
        op = make_op(cls="BrOp", segmented=True, args=[operand("c", BOOL), variadic_operand("a", VARIADIC_ANY),
                                                        optional_attr("w", I32_ARRAY), variadic_operand("b", VARIADIC_ANY)],
                     format="$c `,` $a `,` $b attr-dict `:` type($a) `,` type($b)")
        self.assertIn('elidedAttrs[] = {"operandSegmentSizes"};', print_body(op))


if __name__ == "__main__":
    unittest.main()
