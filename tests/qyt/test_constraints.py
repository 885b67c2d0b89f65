"""Constraint checkers: one per number, with the fixed message pieces."""

import unittest

from qyt_test_support import (ANY, DIALECT, I32, QytError, Subsystem, Writer, any_of, attr, integer, make_op,
                              operand, optional_attr, signless_integer, signless_integer_attr, source_of,
                              string_attr, unconstrained_attr, variadic_of, vector_of, Op, function_body, inline_constraint, result)
from qyt.ops.emit_ops import emit_checkers, generate_source


def checkers_of(*ops):
    w = Writer()
    emit_checkers(w, ops, "TOps")
    return w.text()


class CheckerTest(unittest.TestCase):
    def test_type_checker_message_pieces(self):
        op = make_op(args=[operand("x", I32)], format="$x attr-dict `:` type($x)")
        text = checkers_of(op)
        self.assertIn("static ::tarn::LogicalResult __vexo_qyt_local_type_constraint_TOps1(", text)
        self.assertIn("::vexo::Operation *op, ::vexo::Type type, ::tarn::StringRef valueKind, unsigned valueIndex", text)
        self.assertIn('return op->emitOpError(valueKind) << " #" << valueIndex << " must be Int32, but got " << type;',
                      text)

    def test_attribute_checker_has_both_overloads(self):
        op = make_op(args=[attr("n", signless_integer_attr(32).numbered(9))])
        text = checkers_of(op)
        self.assertEqual(text.count("__vexo_qyt_local_attr_constraint_TOps9("), 3)  # two overloads and one call
        self.assertIn("if (!attr || ", text)  # null passes
        self.assertIn("return emitError() << \"attribute '\" << attrName << "
                      "\"' failed to satisfy constraint: 32-bit signless integer attribute\";", text)
        self.assertIn("return op->emitOpError();", text)

    def test_inline_constraint_is_tested_in_place_with_the_checker_message(self):
        ballot = inline_constraint(vector_of(integer(32), [4], fixed_length=False))
        op = make_op(cls="BallotOp", results=[result("r", ballot)], format="attr-dict `:` type($r)")
        self.assertNotIn("__vexo_qyt_local_type_constraint", checkers_of(op))
        body = function_body(source_of(op), "::tarn::LogicalResult BallotOp::verifyInvariantsImpl(")
        self.assertIn('return emitOpError("result") << " #" << index << " must be vector of 32-bit integer values of '
                      'length 4 of ranks 1, but got " << valueType;', body)
        with self.assertRaisesRegex(QytError, "tested inline and has no checker"):
            ballot.checker_name("TOps")

    def test_only_used_checkers_in_ascending_number(self):
        a = make_op(cls="AOp", args=[operand("x", signless_integer(8).numbered(30))], format="$x attr-dict `:` type($x)")
        b = make_op(cls="BOp", args=[operand("y", signless_integer(16).numbered(12))], format="$y attr-dict `:` type($y)")
        text = checkers_of(a, b)
        self.assertLess(text.index("constraint_TOps12("), text.index("constraint_TOps30("))
        self.assertNotIn("constraint_TOps1(", text)

    def test_one_number_two_descriptions_is_an_error(self):
        a = make_op(cls="AOp", args=[operand("x", signless_integer(8).numbered(3))], format="$x attr-dict `:` type($x)")
        b = make_op(cls="BOp", args=[operand("y", signless_integer(16).numbered(3))], format="$y attr-dict `:` type($y)")
        with self.assertRaisesRegex(QytError, "type checker 3 has two descriptions: 'Int8' and 'Int16'"):
            checkers_of(a, b)

    def test_unconstrained_attribute_has_no_checker_and_is_only_required(self):
        op = make_op(args=[attr("value", unconstrained_attr()), attr("n", signless_integer_attr(32).numbered(9))])
        self.assertNotIn("constraint_TOps(", checkers_of(op))
        self.assertIn("constraint_TOps9(", checkers_of(op))
        source = source_of(op)
        self.assertIn("return emitOpError(\"requires attribute 'value'\");", source)
        self.assertEqual(source.count("__vexo_qyt_local_attr_constraint_TOps"), 2)  # n: invariants, inherent attrs

    def test_unnumbered_constraint_is_an_error(self):
        op = make_op(args=[operand("x", signless_integer(8))], format="$x attr-dict `:` type($x)")
        with self.assertRaisesRegex(QytError, "has no checker number"):
            checkers_of(op)

    def test_a_shared_checker_is_in_every_source_that_uses_it(self):
        first = Subsystem("FirstOps", DIALECT)
        second = Subsystem("SecondOps", DIALECT)
        first.add(Op("AOp", "t.a", args=[operand("x", ANY)], format="$x attr-dict `:` type($x)"))
        second.add(Op("BOp", "t.b", args=[operand("x", ANY)], format="$x attr-dict `:` type($x)"))
        for subsystem in (first, second):
            source = generate_source(subsystem, "defs.py", "Ops.h")
            self.assertIn("static ::tarn::LogicalResult __vexo_qyt_local_type_constraint_TOps2(", source)


class VocabularyTest(unittest.TestCase):
    def test_descriptions_compose(self):
        c = any_of(integer(8, 16, 32, 64), vector_of(integer(8, 16, 32, 64), [2, 3, 4, 8, 16]))
        self.assertEqual(c.description, "8/16/32/64-bit integer or fixed-length vector of 8/16/32/64-bit integer "
                                        "values of length 2/3/4/8/16 of ranks 1")
        self.assertEqual(vector_of(integer(32), [4], fixed_length=False).description,
                         "vector of 32-bit integer values of length 4 of ranks 1")

    def test_variadic_keeps_the_element_test(self):
        element = integer(8, 16)
        variadic = variadic_of(element, 7)
        self.assertEqual(variadic.description, "variadic of 8/16-bit integer")
        self.assertEqual(variadic.predicate, element.predicate)
        self.assertEqual(variadic.number, 7)

    def test_narrower_attribute_constraints(self):
        self.assertFalse(string_attr().narrower_than_storage)
        self.assertTrue(signless_integer_attr(32).narrower_than_storage)


if __name__ == "__main__":
    unittest.main()
