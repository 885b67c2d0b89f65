"""Variadic groups split into ranges by a sizes attribute, and custom
directive arguments that refer to what an earlier element read."""

import unittest

from qyt_test_support import (ANY, BOOL, VARIADIC_ANY, QytError, any_attr, attr, function_body, header_of, make_op,
                              operand, positions, source_of, successor, variadic_operand)

SIZES = any_attr("i32 dense array attribute", "::vexo::DenseI32ArrayAttr").numbered(7)


def cases_op(format, with_defaults=False):
    """A selector, optional default operands, and case operands split by `sizes`."""
    defaults = [variadic_operand("defaults", VARIADIC_ANY)] if with_defaults else []
    return make_op(cls="CasesOp", segmented=True, format=format,
                   args=[operand("sel", ANY)] + defaults
                   + [variadic_operand("cases", VARIADIC_ANY, sized_by="sizes"), attr("sizes", SIZES)])


class SizedGroupTest(unittest.TestCase):
    def op(self):
        return cases_op("$sel `,` $defaults `,` $cases attr-dict `:` type($sel) `,` type($defaults) "
                        "`,` type($cases)", with_defaults=True)

    def test_sizes_are_checked_before_the_types_of_their_group(self):
        body = function_body(source_of(self.op()), "::tarn::LogicalResult CasesOp::verifyInvariantsImpl()")
        defaults, sizes, cases = positions(
            body, "getQYTOperands(1)",
            'verifyValueSizeAttr(getOperation(), "sizes", "cases", valueGroup2.size())', "getQYTOperands(2)")
        self.assertLess(defaults, cases)
        self.assertLess(cases, sizes)
        # The type checks of the split group run after its size check.
        self.assertLess(sizes, body.index("for (auto value : valueGroup2)"))
        self.assertEqual(body.count("verifyValueSizeAttr"), 1)

    def test_mutable_accessor_splits_the_group(self):
        op = self.op()
        self.assertIn("::vexo::MutableOperandRangeRange getCasesMutable();", header_of(op))
        self.assertIn("::vexo::MutableOperandRange getDefaultsMutable();", header_of(op))
        body = function_body(source_of(op), "::vexo::MutableOperandRangeRange CasesOp::getCasesMutable()")
        self.assertIn("::vexo::NamedAttribute(getSizesAttrName(), sizes)", body)
        # Without the sizes (an unverified op) the group has no ranges.
        self.assertIn("sizes = ::vexo::DenseI32ArrayAttr::get(getContext(), {});", body)

    def test_sizes_must_be_a_dense_array_attribute_of_a_variadic_group(self):
        with self.assertRaisesRegex(QytError, "split by 'sizes', which is no dense i32 array attribute"):
            make_op(args=[variadic_operand("a", VARIADIC_ANY, sized_by="sizes")])
        with self.assertRaisesRegex(QytError, "split by 'flag', which is no dense i32 array attribute"):
            make_op(args=[variadic_operand("a", VARIADIC_ANY, sized_by="flag"), operand("flag", BOOL)],
                    format="$a $flag attr-dict `:` type($a) type($flag)")


class CustomRefTest(unittest.TestCase):
    def test_ref_passes_what_was_read_without_reading_it_again(self):
        op = cases_op("$sel `:` type($sel) `,` custom<Cases>(ref(type($sel)), ref($sel), $cases, "
                             "type($cases), $sizes) attr-dict")
        body = function_body(source_of(op), "::tarn::ParseResult CasesOp::parse(")
        read, custom = positions(body, "parser.parseType(selRawType)",
                                 "parseCases(parser, selRawType, selRawOperand, casesOperands, casesTypes, sizesAttr)")
        self.assertLess(read, custom)
        self.assertEqual(body.count("parser.parseType(selRawType)"), 1)
        self.assertEqual(body.count("parser.parseOperand(selRawOperand)"), 1)
        # Only the operands that the directive reads itself take its location.
        self.assertEqual(body.count("selOperandsLoc = parser.getCurrentLocation();"), 1)
        printer = function_body(source_of(op), "void CasesOp::print(")
        self.assertIn("printCases(printer, getOperation(), getSel().getType(), getSel(), getCases(), "
                      "getCases().getTypes(), getSizesAttr());", printer)

    def test_ref_before_the_element_is_read_is_refused(self):
        cases = [
            (r"ref\(\$cases\) before 'cases' is read",
             "$sel `,` custom<Cases>(ref($cases), $sizes) $cases attr-dict `:` type($sel) `,` type($cases)"),
            (r"ref\(type\(\$sel\)\) before the type of 'sel' is read",
             "$sel `,` custom<Cases>(ref(type($sel)), $cases, type($cases), $sizes) attr-dict `:` type($sel)"),
            (r"ref\(\) does not nest",
             "$sel custom<Cases>(ref(ref($sel)), $cases, type($cases), $sizes) attr-dict `:` type($sel)"),
        ]
        for message, fmt in cases:
            with self.subTest(fmt=fmt):
                with self.assertRaisesRegex(QytError, message):
                    source_of(cases_op(fmt))


if __name__ == "__main__":
    unittest.main()
