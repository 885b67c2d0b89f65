"""The description reader of spirv/defs/vocabulary.py: what it makes of a
description, and how it refuses words it does not know."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
for folder in (os.path.join(ROOT, "qyt"), os.path.join(ROOT, "spirv", "defs")):
    if folder not in sys.path:
        sys.path.insert(0, folder)

from qyt.errors import QytError  # noqa: E402
import vocabulary as V  # noqa: E402


class TypeDescriptionTest(unittest.TestCase):
    def test_alternatives_keep_their_order_and_text(self):
        c = V.type_checker(7, "bool or 8/16-bit integer or fixed-length vector of Int8 or Float16 values of length 2/4")
        self.assertEqual(c.number, 7)
        self.assertEqual(c.description,
                         "bool or 8/16-bit integer or fixed-length vector of Int8 or Float16 values of length 2/4")
        # Left to right: the bool test comes first, the vector test last.
        self.assertLess(c.predicate.index("width == 1;"), c.predicate.index("width == 8 "))
        self.assertLess(c.predicate.index("width == 16;"), c.predicate.index("VectorType"))
        self.assertIn("FixedVectorType", c.predicate)
        # No "of ranks 1": any rank above 0.
        self.assertIn("getRank() == 0", c.predicate)

    def test_a_single_word_keeps_what_it_can_build(self):
        self.assertIsNotNone(V.type_checker(27, "Int32").buildable)
        self.assertEqual(V.type_checker(1, "any SPIR-V pointer type").cpp_class, "::vexo::spirv::PointerType")

    def test_variadic_has_the_test_of_its_element(self):
        element = V.type_checker(20, "any non-token type")
        variadic = V.type_checker(19, "variadic of any non-token type")
        self.assertEqual(variadic.predicate, element.predicate)
        self.assertEqual(variadic.description, "variadic of any non-token type")

    def test_fixed_length_tensors_and_pairs_of_tensors(self):
        zero_point = V.type_checker(60, "rank 1 tensorArm of length 1 of 8/16-bit integer or Float16 values")
        self.assertEqual(zero_point.description, "rank 1 tensorArm of length 1 of 8/16-bit integer or Float16 values")
        self.assertIn("getShape()[0] != 1", zero_point.predicate)
        self.assertIn("width == 16;", zero_point.predicate)
        pair = V.type_checker(76, "Struct with any combination of 3D tensorArm of Float32 values values")
        self.assertIn("StructType", pair.predicate)
        self.assertIn("getNumElements() != 2", pair.predicate)
        self.assertIn("rank == 3", pair.predicate)

    def test_unknown_words_are_refused(self):
        cases = {
            "9-bit integer": "'9-bit integer' is not a word of the vocabulary",
            "bool or Int64": "'Int64' is not a word of the vocabulary",
            "vector of bool or Int7 values of length 2": "'Int7' is not a word of the vocabulary",
            "vector of bool values": "no container phrase",
            "vector of bool or Int8": "no ' values' closes",
            "7D tensorArm of bool values": "'7D tensorArm of bool values' is not a word",
            "rank 2 tensorArm of length 4 of Int32 values": "is not a word of the vocabulary",
            "rank 1 tensorArm of length 1 of Int7 values": "'Int7' is not a word of the vocabulary",
            "rank 1 tensorArm of length 4 of Int64 values": "'Int64' is not a word of the vocabulary",
        }
        for description, message in cases.items():
            with self.subTest(description=description):
                with self.assertRaises(QytError) as raised:
                    V.type_checker(1, description)
                self.assertIn(message, str(raised.exception))


    def test_a_rank_one_tensor_of_a_length_tests_rank_then_length_then_element(self):
        c = V.type_checker(83, "rank 1 tensorArm of length 1 of Int8 or Float16 values")
        self.assertEqual(c.description, "rank 1 tensorArm of length 1 of Int8 or Float16 values")
        rank = c.predicate.index("getShape().size() != 1")
        length = c.predicate.index("getShape()[0] != 1")
        self.assertLess(c.predicate.index("TensorArmType"), rank)
        self.assertLess(rank, length)
        self.assertLess(length, c.predicate.index("width == 8;"))
        self.assertLess(c.predicate.index("width == 8;"), c.predicate.index("isF16()"))


class AttrDescriptionTest(unittest.TestCase):
    def test_alternatives_narrow_any_attribute_in_their_order(self):
        c = V.attr_checker(42, "8-bit signless integer attribute or 32-bit float attribute or 16-bit bfloat attribute")
        self.assertEqual(c.storage, "::vexo::Attribute")
        self.assertTrue(c.narrower_than_storage)
        self.assertLess(c.extra.index("isSignlessInteger(8)"), c.extra.index("isF32()"))
        self.assertLess(c.extra.index("isF32()"), c.extra.index("isBF16()"))
        with self.assertRaises(QytError) as raised:
            V.attr_checker(42, "8-bit signless integer attribute or 16-bit bogus attribute")
        self.assertIn("'16-bit bogus attribute' is not a wording of the vocabulary", str(raised.exception))


    def test_value_clauses_compose(self):
        c = V.attr_checker(7, "32-bit signless integer attribute whose value is positive and whose value is a "
                              "power of two > 0")
        self.assertEqual(c.storage, "::vexo::IntegerAttr")
        self.assertIn("isSignlessInteger(32)", c.extra)
        self.assertIn("getSExtValue() > 0", c.extra)
        self.assertIn("isPowerOf2()", c.extra)

    def test_enumerations_by_name_and_in_words(self):
        self.assertEqual(V.attr_checker(2, "valid SPIR-V Scope").storage, "::vexo::spirv::ScopeAttr")
        self.assertEqual(V.attr_checker(37, "Tosa Ext NaN Propoagation Mode Type").storage,
                         "::vexo::spirv::TosaExtNaNPropagationModeTypeAttr")
        self.assertEqual(V.attr_checker(3, "").storage, "::vexo::spirv::LinkageAttributesAttr")

    def test_unknown_wordings_are_refused(self):
        cases = {
            "valid SPIR-V Bogus": "'Bogus' is no enumeration",
            "32-bit signless integer attribute whose value is odd": "is no value clause",
            "32-bit signless integer attribute and whose value is positive": "cannot read",
            "Tosa Ext NaN Propagation Mode Type": "is not a wording of the vocabulary",
        }
        for description, message in cases.items():
            with self.subTest(description=description):
                with self.assertRaises(QytError) as raised:
                    V.attr_checker(1, description)
                self.assertIn(message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
