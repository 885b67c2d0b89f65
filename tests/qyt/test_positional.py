"""Operands known by position alone, and the place of an empty variable group."""

import unittest

from qyt_test_support import (ANY, I32, QytError, header_of, make_op, operand, result, source_of,
                              variadic_operand)
from qyt.ops import positional_operand


class PositionalOperandTest(unittest.TestCase):
    def make(self):
        return make_op(cls="PairOp", args=[operand("first", I32), positional_operand("second", I32)],
                       results=[result("result", I32)],
                       format="$first `,` $second attr-dict `:` type($second)")

    def test_no_accessor_on_the_class_or_the_adaptor(self):
        header = header_of(self.make())
        self.assertIn("::vexo::Value getFirst();", header)
        self.assertIn("ValueT getFirst()", header)
        self.assertNotIn("getSecond", header)

    def test_generated_members_reach_it_by_index(self):
        source = source_of(self.make())
        self.assertNotIn("getSecond", source)
        self.assertIn("printer << getOperation()->getOperand(1);", source)
        self.assertIn("printer.printType(getOperation()->getOperand(1).getType());", source)

    def test_builders_keep_its_name(self):
        header = header_of(self.make())
        self.assertIn("::vexo::Value first, ::vexo::Value second", header)

    def test_only_a_single_value_before_which_all_are_single(self):
        with self.assertRaisesRegex(QytError, "positional operand 'last' must be a single value"):
            make_op(cls="TailOp", args=[variadic_operand("rest", ANY), positional_operand("last", I32)],
                    format="$rest `,` $last attr-dict `:` type($rest) `,` type($last)")


class EmptyVariableGroupTest(unittest.TestCase):
    def test_starts_within_an_operand_list_shorter_than_the_single_groups(self):
        op = make_op(cls="PrintOp", args=[operand("format", ANY), variadic_operand("arguments", ANY)],
                     format="$format $arguments attr-dict `:` type($format) `,` type($arguments)")
        source = source_of(op)
        self.assertIn("return {index < count ? index : count, variableSize};", source)
        self.assertIn("return {index < operandCount ? index : operandCount, variableSize};", source)


if __name__ == "__main__":
    unittest.main()
